#pragma once
// A time of day to the hundredth, as written on a command line: the clock reading
// that a user asks the figures to start from.

#include <optional>
#include <string_view>

namespace talvo {

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Hundredths since midnight, from 0 to 8,639,999.
constexpr int hundredths_of_day(const TimeOfDay& t) {
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

// The time of day `hundredths` after midnight, from 0 to 8,639,999.
constexpr TimeOfDay time_of_day_of(int hundredths) {
  const int seconds = hundredths / 100;
  return {seconds / 3600, seconds / 60 % 60, seconds % 60, hundredths % 100};
}

// HH:MM:SS or HH:MM:SS.hh, every field two digits and within the day; nothing else.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

}  // namespace talvo
