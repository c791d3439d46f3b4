#include <gtest/gtest.h>

#include "display/layout.hpp"
#include "display/refresh_pacer.hpp"

namespace talvo {
namespace {

TEST(Layout, LargestCentred4By3Rectangle) {
  const struct {
    int width, height;
    ScreenRect rect;
  } cases[] = {
      {1920, 1080, {240, 0, 1440, 1080}},
      {1024, 768, {0, 0, 1024, 768}},
      {800, 600, {0, 0, 800, 600}},
      {2560, 1600, {213, 0, 2133, 1600}},
      {1280, 1024, {0, 32, 1280, 960}},
      {1366, 768, {171, 0, 1024, 768}},
      {1001, 751, {0, 0, 1001, 750}},
      {641, 481, {0, 0, 641, 480}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picture_rect(c.width, c.height), c.rect) << c.width << "x" << c.height;
  }
}

constexpr std::uint64_t ms = 1'000'000;
constexpr std::uint64_t period = 16'666'666;

TEST(RefreshPacer, FirstAtOnceThenOncePerInterval) {
  RefreshPacer pacer(period);
  EXPECT_TRUE(pacer.due(0));
  pacer.presented(0, 0);
  EXPECT_FALSE(pacer.due(period - 1));
  EXPECT_TRUE(pacer.due(period));
}

// Presenting takes about 5% of the time, but never refreshes faster than the
// display nor less often than four times a second.
TEST(RefreshPacer, IntervalFollowsTheCostOfPresenting) {
  const struct {
    std::uint64_t cost, interval_low, interval_high;
  } cases[] = {
      {ms / 10, period, period},
      {2 * ms, 40 * ms - 100, 40 * ms},
      {100 * ms, 250 * ms, 250 * ms},
  };
  for (const auto& c : cases) {
    RefreshPacer pacer(period);
    std::uint64_t now = 0;
    for (int i = 0; i < 100; ++i, now += pacer.interval_ns()) pacer.presented(now, c.cost);
    EXPECT_GE(pacer.interval_ns(), c.interval_low) << c.cost;
    EXPECT_LE(pacer.interval_ns(), c.interval_high) << c.cost;
    EXPECT_FALSE(pacer.due(now - 1));
    EXPECT_TRUE(pacer.due(now));
  }
}

TEST(RefreshPacer, OneSlowPresentDoesNotStallThePicture) {
  RefreshPacer pacer(period);
  for (int i = 0; i < 100; ++i) pacer.presented(0, ms / 10);
  pacer.presented(0, 200 * ms);
  EXPECT_LE(pacer.interval_ns(), RefreshPacer::longest_interval_ns);
  for (int i = 0; i < 20; ++i) pacer.presented(0, ms / 10);
  EXPECT_EQ(pacer.interval_ns(), period);
}

}  // namespace
}  // namespace talvo
