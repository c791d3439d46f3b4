// The browser's clocks, and Node.js's, as the page's C library knows them.

#include "time/system_time.hpp"

#include <time.h>

#include <chrono>
#include <thread>

#include "time/monotonic_clock.hpp"

namespace talvo {

RealTime SystemTime::now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return {t.tv_sec, t.tv_nsec};
}

std::tm SystemTime::local(std::time_t second) {
  std::tm t{};
  localtime_r(&second, &t);
  return t;
}

void SystemTime::sleep_ns(std::uint64_t ns) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

std::uint64_t elapsed_ns() { return monotonic_ns(); }

}  // namespace talvo
