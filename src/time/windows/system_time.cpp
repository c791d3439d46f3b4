// Windows' clocks, by the Win32 API and the C library.

#include "time/system_time.hpp"

#include <windows.h>

#include <chrono>
#include <thread>

#include "time/monotonic_clock.hpp"

namespace talvo {

// The system time to the tenth of a microsecond, as seconds and nanoseconds since
// 1970.
RealTime SystemTime::now() {
  FILETIME time{};
  GetSystemTimePreciseAsFileTime(&time);
  constexpr std::uint64_t ticks_per_second = 10'000'000;
  constexpr std::uint64_t seconds_from_1601_to_1970 = 11'644'473'600;
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) -
                              seconds_from_1601_to_1970 * ticks_per_second;
  return {static_cast<std::time_t>(ticks / ticks_per_second),
          static_cast<long>(ticks % ticks_per_second * 100)};
}

std::tm SystemTime::local(std::time_t second) {
  std::tm t{};
  localtime_s(&t, &second);
  return t;
}

void SystemTime::sleep_ns(std::uint64_t ns) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

std::uint64_t elapsed_ns() { return monotonic_ns(); }

}  // namespace talvo
