// Figures timed by the time of day: five minutes each, and nothing drawn in the first
// five minutes after midnight. The clock stands still between the test's moves.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "expected_figure.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

constexpr Rect whole_screen{0, 0, 1024, 768};

std::future<FramePixels> figure_of(TimeOfDay start, int figure) {
  return std::async(std::launch::async, visited_pixels, start, figure, points_to_settle);
}

TEST(FigureTime, TheNextFigureBeginsOnceFiveMinutesHavePassed) {
  auto first_figure = figure_of({12, 34, 56}, 1);
  auto second_figure = figure_of({12, 34, 56}, 2);
  TalvoSession session({.time_of_day = "12:34:56"});
  ASSERT_TRUE(session.picture_appears());
  const FramePixels first = first_figure.get(), second = second_figure.get();
  ASSERT_GT((second & ~first).count(), second.count() / 2) << "the two figures look alike";

  EXPECT_EQ(wait_for_figure(session, first, whole_screen), "");
  session.clock().set("12:39:56");  // exactly five minutes on: not yet
  std::this_thread::sleep_for(FakeClock::settle_time);
  EXPECT_EQ(how_unlike(lit_frame_pixels(session.screen().screenshot(), whole_screen), first), "");
  session.clock().set("12:39:57");
  EXPECT_EQ(wait_for_figure(session, second, whole_screen), "");
}

TEST(FigureTime, AfterMidnightNothingIsDrawnAndKeysWaitTillFiveMinutesPast) {
  auto last_figure = figure_of({23, 59, 59}, 1);
  TalvoSession session({.time_of_day = "23:59:59"});
  ASSERT_TRUE(session.picture_appears());
  EXPECT_EQ(wait_for_figure(session, last_figure.get(), whole_screen), "");

  session.clock().set("00:04:59");
  const auto blank = [](const Picture& shot) { return count_lit(shot) == 0; };
  EXPECT_TRUE(blank(session.picture_when(blank))) << "the figure was not cleared at midnight";
  session.screen().press("a");
  EXPECT_EQ(describe(session.talvo().wait_for_exit(FakeClock::settle_time)), "running");
  EXPECT_TRUE(blank(session.screen().screenshot()));

  session.clock().set("00:05:00");
  EXPECT_EQ(session.end(), "exit 0") << "the key typed at 00:04:59 did not end it";
}

// Every clock is faked, the monotonic one included: a clock that stands still or races
// must change the figures' timing and nothing else. A paced run waits the most.
TEST(FakedClock, StoodStillOrRacingThePictureGrowsAndAKeyEndsIt) {
  for (const int speed : {0, 10}) {
    TalvoSession session({.arguments = {"--pace", "20000"}});
    if (speed != 0) session.clock().run_from("12:34:56", speed);
    ASSERT_TRUE(session.picture_appears()) << speed;
    const std::size_t lit_first = count_lit(session.screen().screenshot());
    const auto grown = [&](const Picture& shot) { return count_lit(shot) > lit_first + 100; };
    EXPECT_TRUE(grown(session.picture_when(grown))) << "the picture stood still at x" << speed;
    session.screen().press("a");
    EXPECT_EQ(session.end(), "exit 0") << speed;
  }
}

}  // namespace
}  // namespace e2e
