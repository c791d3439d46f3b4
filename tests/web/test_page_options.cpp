#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "system/web/page_options.hpp"

namespace talvo {
namespace {

TEST(PageOptions, TakesTimeAndPaceAndPassesOverOthers) {
  const PageRequest request =
      read_page_options({"utm_source=mail", "time=12:34:56.78", "pace=100", "flag"});
  EXPECT_EQ(request.refusal, "");
  ASSERT_TRUE(request.options.replay_time);
  const TimeOfDay t = *request.options.replay_time;
  EXPECT_EQ(std::vector<int>({t.hour, t.minute, t.second, t.hundredths}),
            std::vector<int>({12, 34, 56, 78}));
  EXPECT_EQ(request.options.pace, 100U);

  const PageRequest none = read_page_options({});
  EXPECT_EQ(none.refusal, "");
  EXPECT_FALSE(none.options.replay_time);
  EXPECT_FALSE(none.options.pace);
}

TEST(PageOptions, RefusesBadValuesInOneLineNamingThem) {
  struct Case {
    std::string_view parameter, refusal;
  };
  const Case cases[] = {
      {"time=25:00:00.00",
       "?time= takes a time of day HH:MM:SS.hh, for example 12:34:56.78, "
       "not 25:00:00.00"},
      {"time=", "?time= takes a time of day HH:MM:SS.hh, for example 12:34:56.78, not "},
      {"pace=0", "?pace= takes a whole number of points a second, at least 1, not 0"},
      {"pace=-5", "?pace= takes a whole number of points a second, at least 1, not -5"},
      {"pace=10x", "?pace= takes a whole number of points a second, at least 1, not 10x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_page_options({"time=01:02:03", c.parameter}).refusal, c.refusal) << c.parameter;
  }
}

}  // namespace
}  // namespace talvo
