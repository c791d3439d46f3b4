/*
 * Checks reading a time of day from text and getting it back from the hundredths of a second since
 * midnight. The parser gives an empty optional for text it refuses, so the accepted cases assert a
 * value before they look at its fields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "figure/time_of_day.hpp"

namespace talvo {
namespace {

TEST(TimeOfDay, ReadsTwoDigitFieldsWithinTheDay) {
  struct Case {
    const char* text;
    int hour, minute, second, hundredths;
  };
  // The hundredths may be left out and then count as 0.
  const Case cases[] = {
      {"12:34:56.78", 12, 34, 56, 78},
      {"00:00:00.00", 0, 0, 0, 0},
      {"23:59:59.99", 23, 59, 59, 99},
      {"07:08:09", 7, 8, 9, 0},
  };
  for (const Case& c : cases) {
    const std::optional<TimeOfDay> t = parse_time_of_day(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->hour, c.hour) << c.text;
    EXPECT_EQ(t->minute, c.minute) << c.text;
    EXPECT_EQ(t->second, c.second) << c.text;
    EXPECT_EQ(t->hundredths, c.hundredths) << c.text;
  }
}

TEST(TimeOfDay, RefusesAnythingElse) {
  // Ranges, digit counts, separators, signs and outer spaces are each broken in some case.
  for (const char* text : {"24:00:00.00", "25:00:00.00", "12:60:00", "12:00:60", "12:60", "abc", "",
                           "1:23:45.67", "12:34:56.7", "12:34:56.789", "12:34:56,78", "-1:00:00",
                           "+1:00:00", "12-34-56", " 12:34:56", "12:34:56 "}) {
    EXPECT_FALSE(parse_time_of_day(text)) << '"' << text << '"';
  }
}

// The clock's hundredths of the day back as the time a user would type to replay them.
TEST(TimeOfDay, ComesBackFromTheHundredthsOfTheDay) {
  for (const char* text : {"00:00:00.00", "12:34:56.78", "23:59:59.99", "09:06:08.00"}) {
    const TimeOfDay t = *parse_time_of_day(text);
    // For 12:34:56.78 this is ((12 * 60 + 34) * 60 + 56) * 100 + 78 = 4529678.
    const TimeOfDay back =
        time_of_day_of(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths);
    EXPECT_EQ(std::vector<int>({back.hour, back.minute, back.second, back.hundredths}),
              std::vector<int>({t.hour, t.minute, t.second, t.hundredths}))
        << text;
  }
}

}  // namespace
}  // namespace talvo
