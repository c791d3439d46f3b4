#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "support/backends.hpp"
#include "system/clock.hpp"

namespace talvo {
namespace {

// 2026-03-29 00:00:00 UTC; the scripted zone is UTC+1 until 01:00 UTC, then UTC+2.
constexpr std::time_t utc_day = 1774742400;
constexpr std::time_t summer_from = utc_day + 3600;

struct ScriptedTime {
  const std::timespec* now_at;

  std::timespec now() const { return *now_at; }
  static std::tm local(std::time_t second) {
    const std::time_t shifted = second + (second < summer_from ? 3600 : 7200);
    std::tm t{};
    gmtime_r(&shifted, &t);
    return t;
  }
};

struct Moment {
  const char* local_time;
  std::time_t second;
  long hundredths;
  std::uint32_t reading_bits;
};

template <class Arith>
class ClockReadings : public ::testing::Test {};
TYPED_TEST_SUITE(ClockReadings, testing::Backends, testing::BackendName);

// One clock through midnight and a daylight-saving change, in order.
TYPED_TEST(ClockReadings, ReadsTheLocalTimeOfDayToTheHundredth) {
  const std::vector<Moment> moments{
      {"23:59:59.99", utc_day - 3600 - 1, 99, real_bits(86399.9921875F)},
      {"00:00:00.00", utc_day - 3600, 0, real_bits(0.0F)},
      {"00:00:00.01", utc_day - 3600, 1, real_bits(0.01F)},
      {"01:59:59.99", summer_from - 1, 99, real_bits(7199.99F)},
      {"03:00:00.00", summer_from, 0, real_bits(10800.0F)},
      {"12:34:56.78", summer_from + 34496, 78, 0x4730F0C8},
      {"12:34:56.79", summer_from + 34496, 79, real_bits(45296.7890625F)},
  };
  std::timespec now{};
  Clock<ScriptedTime> clock(ScriptedTime{&now});
  TypeParam m;
  for (const Moment& moment : moments) {
    now = {moment.second, moment.hundredths * 10'000'000 + 3'000'000};
    EXPECT_EQ(real_bits(clock.reading(m)), moment.reading_bits) << moment.local_time;
  }
  EXPECT_EQ(m.take_faults(), 0);
}

}  // namespace
}  // namespace talvo
