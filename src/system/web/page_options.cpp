#include "system/web/page_options.hpp"

#include <charconv>

namespace talvo {
namespace {

std::optional<std::uint64_t> whole_number_from_1(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || value < 1) return std::nullopt;
  return value;
}

// Reads one name=value pair into `request`; unknown names are passed over.
void read_parameter(std::string_view name, std::string_view value, PageRequest& request) {
  if (name == "time") {
    request.options.replay_time = parse_time_of_day(value);
    if (!request.options.replay_time) {
      request.refusal = "?time= takes a time of day HH:MM:SS.hh, for example 12:34:56.78, not " +
                        std::string(value);
    }
  } else if (name == "pace") {
    request.options.pace = whole_number_from_1(value);
    if (!request.options.pace) {
      request.refusal =
          "?pace= takes a whole number of points a second, at least 1, not " + std::string(value);
    }
  }
}

}  // namespace

PageRequest read_page_options(const std::vector<std::string_view>& parameters) {
  PageRequest request;
  for (const std::string_view parameter : parameters) {
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    read_parameter(parameter.substr(0, equals), parameter.substr(equals + 1), request);
    if (!request.refusal.empty()) break;
  }
  return request;
}

}  // namespace talvo
