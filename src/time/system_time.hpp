#pragma once
// The platform's clocks, beneath the display and the system: the real-time clock and
// the local time zone, which time the figures, and the elapsed time the waits are
// measured on. Every platform gives these in a folder of its own (time/<platform>/),
// and each build links its platform's.

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "figure/time_of_day.hpp"

namespace talvo {

// A reading of the real-time clock: whole seconds since 1970, and nanoseconds past.
struct RealTime {
  std::time_t seconds = 0;
  long nanoseconds = 0;
};

struct SystemTime {
  // The real-time clock now; the clock's timer calls it every few milliseconds.
  static RealTime now();
  // The local time of `second`; thread-safe, as the clock's timer calls it.
  static std::tm local(std::time_t second);
  // Sleeps `ns` on the clock the waits are measured on, however fast a faked clock
  // runs; the clock's timer sleeps so between its ticks.
  static void sleep_ns(std::uint64_t ns);
};

// Nanoseconds since an arbitrary start on a clock that is never set back, for the
// platform's waits; a system call on some platforms, so not for the point loop.
std::uint64_t elapsed_ns();

// The time of day `local` shows, `nanoseconds` into its second, to the hundredth. A
// leap second (60) is read as the minute's last, so that no reading lies past the
// end of the day.
inline TimeOfDay time_of_day_at(const std::tm& local, long nanoseconds) {
  return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
          static_cast<int>(nanoseconds / 10'000'000)};
}

// The local time of day now, read once.
inline TimeOfDay time_of_day_now() {
  const RealTime now = SystemTime::now();
  return time_of_day_at(SystemTime::local(now.seconds), now.nanoseconds);
}

}  // namespace talvo
