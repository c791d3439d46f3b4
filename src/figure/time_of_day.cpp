/*
 * Turns a fixed-width time text into its fields, checking length and separators first, then each
 * pair against its own limit.
 */
#include "figure/time_of_day.hpp"

#include <charconv>
#include <cstddef>

namespace talvo {
namespace {

// The two decimal digits at `at`, if they make a number up to `most`.
std::optional<int> two_digits(std::string_view text, std::size_t at, int most) {
  int value = 0;
  const char* first = text.data() + at;
  const auto [stop, error] = std::from_chars(first, first + 2, value);
  // from_chars reads "7x" as 7 without an error; only the stop position shows the second character
  // went unread.
  if (error != std::errc{} || stop != first + 2 || value < 0 || value > most) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TimeOfDay> parse_time_of_day(std::string_view text) {
  const bool hundredths = text.size() == 11 && text[8] == '.';
  // The length test comes first, keeping the indexes here and in two_digits inside the text.
  if ((text.size() != 8 && !hundredths) || text[2] != ':' || text[5] != ':') return std::nullopt;
  const auto hour = two_digits(text, 0, 23), minute = two_digits(text, 3, 59),
             second = two_digits(text, 6, 59), hundredth = hundredths ? two_digits(text, 9, 99) : 0;
  if (!hour || !minute || !second || !hundredth) return std::nullopt;
  return TimeOfDay{*hour, *minute, *second, *hundredth};
}

}  // namespace talvo
