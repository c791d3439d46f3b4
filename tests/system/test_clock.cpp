#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <vector>

#include "figure/arith/backend.hpp"
#include "support/backends.hpp"
#include "system/clock.hpp"

namespace talvo {
namespace {

// 2026-03-29 00:00:00 UTC; the scripted zone is UTC+1 until 01:00 UTC, then UTC+2,
// and shows the second before the UTC day as a leap second, 00:59:60 local.
constexpr std::time_t utc_day = 1774742400;
constexpr std::time_t summer_from = utc_day + 3600;
constexpr std::time_t leap_second = utc_day - 1;

struct ScriptedZone {
  static std::tm local(std::time_t second) {
    const std::time_t shifted = second + (second < summer_from ? 3600 : 7200);
    std::tm t{};
    gmtime_r(&shifted, &t);
    if (second == leap_second) t.tm_sec = 60;
    return t;
  }
};

struct Moment {
  const char* local_time;
  std::time_t second;
  long hundredths;
  std::uint32_t reading_bits;
};

template <ArithBackend Arith>
class ClockReadings : public ::testing::Test {};
TYPED_TEST_SUITE(ClockReadings, testing::Backends, testing::BackendName);

// One clock through midnight and a daylight-saving change, in order, each moment
// published as a tick of the timer would publish it.
TYPED_TEST(ClockReadings, ReadsTheLocalTimeOfDayToTheHundredth) {
  const std::vector<Moment> moments{
      {"23:59:59.99", utc_day - 3600 - 1, 99, real_bits(86399.9921875F)},
      {"00:00:00.00", utc_day - 3600, 0, real_bits(0.0F)},
      {"00:00:00.01", utc_day - 3600, 1, real_bits(0.01F)},
      {"00:59:60.25", leap_second, 25, real_bits(3599.25F)},  // read as the minute's last second
      {"01:59:59.99", summer_from - 1, 99, real_bits(7199.99F)},
      {"03:00:00.00", summer_from, 0, real_bits(10800.0F)},
      {"12:34:56.78", summer_from + 34496, 78, 0x4730F0C8},
      {"12:34:56.79", summer_from + 34496, 79, real_bits(45296.7890625F)},
  };
  ClockTicks<ScriptedZone> ticks;
  Clock clock(ticks.word());
  TypeParam arith;
  for (const Moment& moment : moments) {
    ticks.tick({moment.second, moment.hundredths * 10'000'000 + 3'000'000});
    bool ticked = false;
    EXPECT_EQ(real_bits(clock.reading(arith, ticked)), moment.reading_bits) << moment.local_time;
  }
  EXPECT_EQ(arith.take_faults(), 0);
}

// Every tick is seen once, at the next reading, whether or not the hundredth moved;
// a replayed reading stands in for the first one only.
TYPED_TEST(ClockReadings, EachTickIsSeenOnceAndAReplayStandsInForTheFirstReading) {
  std::atomic<std::uint64_t> word = clock_tick::word(4529678, 1);
  Clock clock(word, 300.0F);
  TypeParam arith;
  int ticks_seen = 0;
  const auto read = [&] {
    bool ticked = false;
    const Real reading = clock.reading(arith, ticked);
    ticks_seen += ticked ? 1 : 0;
    return reading;
  };
  EXPECT_EQ(read(), 300.0F);
  EXPECT_EQ(read(), 45296.78125F);
  EXPECT_EQ(read(), 45296.78125F);
  EXPECT_EQ(ticks_seen, 2);
  word = clock_tick::word(4529678, 2);
  EXPECT_EQ(read(), 45296.78125F);
  EXPECT_EQ(ticks_seen, 3);
  word = clock_tick::word(4529679, 3);
  EXPECT_EQ(real_bits(read()), real_bits(45296.7890625F));
  EXPECT_EQ(ticks_seen, 4);
}

}  // namespace
}  // namespace talvo
