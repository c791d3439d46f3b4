#pragma once
// The operating system's time: the real-time clock and the local time zone.

#include <time.h>

#include <algorithm>
#include <ctime>

#include "figure/time_of_day.hpp"

namespace talvo {

struct SystemTime {
  static std::timespec now() {
    std::timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
  }
  // Thread-safe, unlike std::localtime: the clock's timer calls it.
  static std::tm local(std::time_t second) {
    std::tm t{};
    localtime_r(&second, &t);
    return t;
  }
};

// The local time of day now, to the hundredth, read once.
inline TimeOfDay time_of_day_now() {
  const std::timespec now = SystemTime::now();
  const std::tm local = SystemTime::local(now.tv_sec);
  return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
          static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace talvo
