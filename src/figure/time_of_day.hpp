#pragma once
// A time of day to the hundredth, as written on a command line: the clock reading
// that a user asks the figures to start from.

#include <optional>
#include <string_view>

namespace talvo {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// HH:MM:SS or HH:MM:SS.hh, every field two digits and within the day; nothing else.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

}  // namespace talvo
