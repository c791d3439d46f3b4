#pragma once
// Options that the program and its companion tools read alike, so that the same
// words on their command lines mean the same thing.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "figure/arith/arith.hpp"
#include "figure/time_of_day.hpp"
#include "system/whole_number.hpp"

namespace talvo {

// An option whose text `parse` reads into `value`, refused in the words `takes`.
template <class Value, class Parse>
CLI::Option* add_parsed_option(CLI::App& app, const std::string& name, Value& value, Parse parse,
                               const std::string& takes, const std::string& description) {
  const auto check = [parse, takes](std::string& text) -> std::string {
    if (parse(text)) return {};
    return fmt::format("takes {}, not {}", takes, text);
  };
  return app
      .add_option_function<std::string>(
          name, [&value, parse](const std::string& text) { value = Value(*parse(text)); },
          description)
      ->check(CLI::Validator(check, ""));
}

// Accepts a whole number of at least `least`, written in plain decimal digits.
inline CLI::Validator at_least(std::uint64_t least) {
  return CLI::Validator(
      [least](std::string& text) -> std::string {
        const std::optional<std::uint64_t> value = whole_number(text);
        if (!value || *value < least) {
          return fmt::format("takes a whole number of at least {}, not {}", least, text);
        }
        return {};
      },
      "");
}

// --time HH:MM:SS.hh (or HH:MM:SS), a time of day to start from; sets `time`.
inline CLI::Option* add_time_option(CLI::App& app, std::optional<TimeOfDay>& time,
                                    const std::string& description) {
  return add_parsed_option(app, "--time", time, parse_time_of_day,
                           "a time of day HH:MM:SS.hh, for example 12:34:56.78", description)
      ->type_name("HH:MM:SS.hh");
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
