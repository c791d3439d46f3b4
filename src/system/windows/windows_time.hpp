#pragma once
// Windows' time: the real-time clock, the local time zone and a sleep, for the clock's
// timer.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

namespace talvo {

struct WindowsTime {
  // The system time to the tenth of a microsecond, as seconds and nanoseconds since
  // 1970.
  static std::timespec now() {
    FILETIME time{};
    GetSystemTimePreciseAsFileTime(&time);
    constexpr std::uint64_t ticks_per_second = 10'000'000;
    constexpr std::uint64_t seconds_from_1601_to_1970 = 11'644'473'600;
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) -
                                seconds_from_1601_to_1970 * ticks_per_second;
    std::timespec t{};
    t.tv_sec = static_cast<std::time_t>(ticks / ticks_per_second);
    t.tv_nsec = static_cast<long>(ticks % ticks_per_second * 100);
    return t;
  }
  // Thread-safe, unlike std::localtime: the clock's timer calls it.
  static std::tm local(std::time_t second) {
    std::tm t{};
    localtime_s(&t, &second);
    return t;
  }
  static void sleep_ns(std::uint64_t ns) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
};

}  // namespace talvo
