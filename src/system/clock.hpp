#pragma once
// The real clock behind seconds_since_midnight: the local time of day to the
// hundredth, read twice per point, so a reading costs a few nanoseconds.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>

#include "figure/clock_reading.hpp"
#include "figure/real.hpp"

namespace talvo {

// The operating system's time: the coarse real-time clock (a few nanoseconds, good
// to a few milliseconds) and the local time zone.
struct SystemTime {
  static std::timespec now() {
    std::timespec t{};
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
  }
  static std::tm local(std::time_t second) {
    std::tm t{};
    localtime_r(&second, &t);
    return t;
  }
};

// Converts only when the hundredths change, and asks the time zone only when the
// second changes, so midnight and daylight-saving changes are seen at once.
template <class TimeSource = SystemTime>
class Clock {
 public:
  explicit Clock(TimeSource source = {}) : source_(source) {}

  template <class Arith>
  Real reading(Arith& m) {
    const std::timespec now = source_.now();
    const int hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    const std::int64_t stamp = std::int64_t{now.tv_sec} * 100 + hundredths;
    if (stamp != last_stamp_) {
      last_stamp_ = stamp;
      last_reading_ = convert(now.tv_sec, hundredths, m);
    }
    return last_reading_;
  }

 private:
  template <class Arith>
  Real convert(std::time_t second, int hundredths, Arith& m) {
    if (second != local_second_) {
      local_second_ = second;
      local_ = source_.local(second);
    }
    // A leap second (60) would read past the end of the day.
    return clock_reading(local_.tm_hour, local_.tm_min, std::min(local_.tm_sec, 59), hundredths, m);
  }

  TimeSource source_;
  std::int64_t last_stamp_ = std::numeric_limits<std::int64_t>::min();
  Real last_reading_ = 0.0F;
  std::time_t local_second_ = std::numeric_limits<std::time_t>::min();
  std::tm local_{};
};

}  // namespace talvo
