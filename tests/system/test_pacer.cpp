#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "system/pacer.hpp"

namespace talvo {
namespace {

constexpr std::uint64_t second_ns = 1'000'000'000;

// Draws batches that take `batch_ns` each, waiting whenever the pacer says so,
// until `end_ns`; gives the points drawn. The clock starts at an arbitrary hour.
struct PacedRun {
  Pacer pacer;
  std::uint64_t now_ns = 3600 * second_ns;
  std::uint64_t points = 0;

  std::uint64_t draw_until(std::uint64_t end_ns, std::uint64_t batch_ns = 0) {
    const std::uint64_t before = points;
    while (now_ns < end_ns) {
      points += pacer.batch();
      now_ns = std::max(now_ns + batch_ns, pacer.after_batch(now_ns + batch_ns));
    }
    return points - before;
  }
};

TEST(Pacer, DrawsTheRateEverySecondInBatchesOfAHundredthOrOnePoint) {
  struct Case {
    std::uint64_t rate, batch;
  };
  const Case cases[] = {{1, 1}, {7, 1}, {100, 1}, {999, 9}, {1'000'000, 10'000}};
  for (const Case& c : cases) {
    PacedRun run{Pacer(c.rate)};
    EXPECT_EQ(run.pacer.batch(), c.batch) << c.rate;
    const std::uint64_t start = run.now_ns;
    const std::uint64_t points = run.draw_until(start + 10 * second_ns);
    EXPECT_GE(points, 10 * c.rate) << c.rate;
    EXPECT_LE(points, 10 * c.rate + c.batch) << c.rate;
  }
}

TEST(Pacer, AfterAPauseGoesOnAtTheRateWithoutABurst) {
  PacedRun run{Pacer(1000)};
  run.draw_until(run.now_ns + second_ns);
  run.now_ns += 300 * second_ns;  // five minutes after midnight: no points
  const std::uint64_t points = run.draw_until(run.now_ns + second_ns);
  EXPECT_GE(points, 1000U);
  EXPECT_LE(points, 1000U + run.pacer.batch());
}

TEST(Pacer, NeverHoldsBackAMachineSlowerThanTheRate) {
  Pacer pacer(1'000'000);  // batches of 10,000 points, each taking 20 ms here
  std::uint64_t now = second_ns;
  for (int batch = 0; batch < 500; ++batch) {
    now += 20'000'000;
    EXPECT_LE(pacer.after_batch(now), now) << batch;
  }
}

TEST(Pacer, KeepsTheRateOfAnyNumberUpToTheFastest) {
  PacedRun run{Pacer(Pacer::fastest * 10)};
  EXPECT_EQ(run.pacer.batch(), Pacer::fastest / 100);
  EXPECT_LE(run.draw_until(run.now_ns + 3 * second_ns), 3 * Pacer::fastest + run.pacer.batch());
}

// Unpaced, no poll ends a batch; paced, every batch'th does, and the next batch
// waits for the pace.
TEST(PacedPolls, RestAfterEachBatchOnlyOnceAPaceIsSet) {
  PacedPolls polls;
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(polls.batch_done());
  EXPECT_EQ(polls.next_batch(0), std::nullopt);
  polls.set_pace(1000);  // batches of 10 points, a hundredth of a second each
  for (int i = 1; i < 10; ++i) ASSERT_FALSE(polls.batch_done()) << i;
  EXPECT_TRUE(polls.batch_done());
  EXPECT_EQ(polls.next_batch(0), 10'000'000U);
  for (int i = 1; i < 10; ++i) ASSERT_FALSE(polls.batch_done()) << i;
  EXPECT_TRUE(polls.batch_done());
}

}  // namespace
}  // namespace talvo
