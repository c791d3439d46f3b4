// The desktop's clocks, by POSIX calls.

#include "time/system_time.hpp"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "time/desktop/elapsed_time.hpp"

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

void SystemTime::sleep_ns(std::uint64_t ns) { wait_for_ready(nullptr, 0, ns); }

// Told by the kernel itself. A clock faker preloaded into the program (libfaketime,
// as the tests set the time of day) may stop, race or shift every clock the C
// library reads, the monotonic one included; a wait measured on such a clock would
// never end, or end at once. The time of day that times the figures is still read
// the ordinary way, so faking it works as ever.
std::uint64_t elapsed_ns() {
  timespec now{};
  syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace talvo
