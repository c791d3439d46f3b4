#pragma once
// Elapsed time for the platform's waits, told by the kernel itself. A clock faker
// preloaded into the program (libfaketime, as the tests set the time of day) may
// stop, race or shift every clock the C library reads, the monotonic one included;
// a wait measured on such a clock would never end, or end at once. The time of day
// that times the figures is still read the ordinary way, so faking it works as ever.

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace talvo {

// Nanoseconds of the kernel's monotonic clock, past any preloaded faker; a system
// call, so for waits and not for the point loop.
inline std::uint64_t elapsed_ns() {
  timespec now{};
  syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
         static_cast<std::uint64_t>(now.tv_nsec);
}

// A relative timeout for ppoll, which no faker scales or stretches.
inline timespec timeout_of(std::uint64_t ns) {
  return {static_cast<time_t>(ns / 1'000'000'000U), static_cast<long>(ns % 1'000'000'000U)};
}

}  // namespace talvo
