#include "system/web/page_options.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "system/whole_number.hpp"

namespace talvo {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// As a browser decodes a query: '+' is a space, %XX that byte (a NUL included, so
// that it is refused rather than cut off), a '%' without two hex digits itself.
std::string decoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
    const int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
    if (low >= 0) {
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      bytes += text[i] == '+' ? ' ' : text[i];
    }
  }
  return bytes;
}

// Reads one value into `request`, or says why it cannot; `written` is the value as
// the address has it.
void read_value(std::string_view name, std::string_view written, PageRequest& request) {
  const std::string value = decoded(written);
  if (name == "time") {
    request.options.replay_time = parse_time_of_day(value);
    if (!request.options.replay_time) {
      request.refusal = "?time= takes a time of day HH:MM:SS.hh, for example 12:34:56.78, not " +
                        std::string(written);
    }
  } else if (name == "pace") {
    const std::optional<std::uint64_t> pace = whole_number(value);
    if (pace && *pace >= 1) {
      request.options.pace = pace;
    } else {
      request.refusal =
          "?pace= takes a whole number of points a second, at least 1, not " + std::string(written);
    }
  } else {
    request.keep_screen_on = value == "on";
    if (!request.keep_screen_on) {
      request.refusal = "?screen= takes on, to keep the screen on while talvo is shown, not " +
                        std::string(written);
    }
  }
}

constexpr std::array<std::string_view, 3> names = {"time", "pace", "screen"};

// The refusal for a name that is not one of those, or one given again; `written` is
// the name as the address has it.
std::string name_refusal(const std::string& name, std::string_view written,
                         const std::vector<std::string>& given) {
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    return "the address has ?" + std::string(written) +
           "=, which talvo does not know; it takes ?time=, ?pace= and ?screen=";
  }
  const bool again = std::find(given.begin(), given.end(), name) != given.end();
  return again ? "?" + name + "= is given more than once in the address" : std::string();
}

}  // namespace

PageRequest read_page_options(const std::vector<std::string_view>& parameters) {
  PageRequest request;
  std::vector<std::string> given;
  for (const std::string_view parameter : parameters) {
    if (parameter.empty()) continue;  // "?&pace=5" has an empty one, as browsers allow
    const std::size_t equals = std::min(parameter.find('='), parameter.size());
    const std::string_view written_name = parameter.substr(0, equals);
    const std::string name = decoded(written_name);
    request.refusal = name_refusal(name, written_name, given);
    if (request.refusal.empty()) {
      read_value(name, parameter.substr(std::min(equals + 1, parameter.size())), request);
      given.push_back(name);
    }
    if (!request.refusal.empty()) break;
  }
  return request;
}

}  // namespace talvo
