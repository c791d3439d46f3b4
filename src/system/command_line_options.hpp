#pragma once
// Options that the program and its companion tools read alike, so that the same
// words on their command lines mean the same thing.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "figure/arith/arith.hpp"
#include "figure/time_of_day.hpp"

namespace talvo {

// Accepts a whole number of at least `least`, written in plain decimal digits.
inline CLI::Validator at_least(std::uint64_t least) {
  return CLI::Validator(
      [least](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc{} || stop != end || value < least) {
          return fmt::format("takes a whole number of at least {}, not {}", least, text);
        }
        return {};
      },
      "");
}

// --time HH:MM:SS.hh (or HH:MM:SS), a time of day to start from; sets `time`.
inline CLI::Option* add_time_option(CLI::App& app, std::optional<TimeOfDay>& time,
                                    const std::string& description) {
  const auto check = [](std::string& text) -> std::string {
    if (parse_time_of_day(text)) return {};
    return fmt::format("takes a time of day HH:MM:SS.hh, for example 12:34:56.78, not {}", text);
  };
  return app
      .add_option_function<std::string>(
          "--time", [&time](const std::string& text) { time = parse_time_of_day(text); },
          description)
      ->type_name("HH:MM:SS.hh")
      ->check(CLI::Validator(check, ""));
}

// --arith x87|soft: the backend, which otherwise stays `kind` (an ArithKind, or an
// optional one); x87 is refused on a machine without the unit.
template <class Kind>
CLI::Option* add_arith_option(CLI::App& app, Kind& kind) {
  const auto check = [](std::string& text) -> std::string {
    if (text == "soft" || (text == "x87" && x87_available)) return {};
    return text == "x87" ? "this machine has no x87 unit" : "takes x87 or soft, not " + text;
  };
  return app
      .add_option_function<std::string>(
          "--arith",
          [&kind](const std::string& text) {
            kind = text == "x87" ? ArithKind::x87 : ArithKind::soft;
          },
          fmt::format("arithmetic backend: x87 or soft, with the same results (default: {}, "
                      "the faster here; NO87 makes it soft)",
                      arith_name(default_arith)))
      ->type_name("x87|soft")
      ->check(CLI::Validator(check, ""));
}

}  // namespace talvo
