/*
 * Checks how read_page_options turns the parameters of a page's address into a PageRequest, first
 * with input it takes and then with input it refuses. A request carries the options read and a
 * refusal text, which is empty when all was taken. The refusal cases compare the whole text, so a
 * change of wording in the reader must be made here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "system/web/page_options.hpp"

namespace talvo {
namespace {

TEST(PageOptions, TakesTheOptionsAsTheAddressWritesThem) {
  // Values are percent-decoded before they are read: %3A gives the colon of 12:34:56.78 and %6F
  // the o of "on". The empty parameter is passed over, not refused as unknown.
  const PageRequest request =
      read_page_options({"time=12%3A34:56.78", "", "pace=100", "screen=%6Fn"});
  EXPECT_EQ(request.refusal, "");
  EXPECT_TRUE(request.keep_screen_on);
  // An ASSERT, since the next line dereferences the optional.
  ASSERT_TRUE(request.options.replay_time);
  const TimeOfDay t = *request.options.replay_time;
  EXPECT_EQ(std::vector<int>({t.hour, t.minute, t.second, t.hundredths}),
            std::vector<int>({12, 34, 56, 78}));
  EXPECT_EQ(request.options.pace, 100U);

  const PageRequest none = read_page_options({});
  EXPECT_EQ(none.refusal, "");
  EXPECT_FALSE(none.options.replay_time);
  EXPECT_FALSE(none.options.pace);
  EXPECT_FALSE(none.keep_screen_on);
}

// As on the command line: the first fault is the one line said, values quoted as the
// address has them, a NUL not cutting a value short.
TEST(PageOptions, RefusesUnknownRepeatedAndBadParameters) {
  struct Case {
    std::vector<std::string_view> parameters;
    std::string refusal;
  };
  const std::string bad_time =
      "?time= takes a time of day HH:MM:SS.hh, for example 12:34:56.78, not ";
  const std::string bad_pace = "?pace= takes a whole number of points a second, at least 1, not ";
  const std::string bad_screen =
      "?screen= takes on, to keep the screen on while talvo is shown, not ";
  // A name without "=" counts as one with an empty value. Names are decoded before they are
  // compared, so p%61ce repeats pace. In the "flag" row the time passes without hundredths, or its
  // own refusal would come first.
  const Case cases[] = {
      {{"time=25:00:00.00"}, bad_time + "25:00:00.00"},
      {{"time="}, bad_time},
      {{"time"}, bad_time},
      {{"time=12:34:56.78%00junk"}, bad_time + "12:34:56.78%00junk"},
      {{"time=12:34:56.78+"}, bad_time + "12:34:56.78+"},
      {{"pace=0"}, bad_pace + "0"},
      {{"pace=-5"}, bad_pace + "-5"},
      {{"pace=10x"}, bad_pace + "10x"},
      {{"tim=12:34:56.78"},
       "the address has ?tim=, which talvo does not know; it takes ?time=, ?pace= and ?screen="},
      {{"time=01:02:03", "flag"},
       "the address has ?flag=, which talvo does not know; it takes ?time=, ?pace= and ?screen="},
      {{"time=01:02:03", "time=04:05:06"}, "?time= is given more than once in the address"},
      {{"pace=5", "p%61ce=6"}, "?pace= is given more than once in the address"},
      {{"pace=0", "tim=1"}, bad_pace + "0"},
      {{"screen=off"}, bad_screen + "off"},
      {{"screen"}, bad_screen},
      {{"screen=ON"}, bad_screen + "ON"},
      {{"screen=on", "screen=on"}, "?screen= is given more than once in the address"},
  };
  for (const Case& c : cases) {
    // The last parameter labels a failure, so each case needs at least one.
    EXPECT_EQ(read_page_options(c.parameters).refusal, c.refusal) << c.parameters.back();
  }
}

}  // namespace
}  // namespace talvo
