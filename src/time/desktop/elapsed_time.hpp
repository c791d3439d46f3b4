#pragma once
// The desktop's waits, timed by the kernel on the clock elapsed_ns() reads.

#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "time/system_time.hpp"

namespace talvo {

// Waits up to `timeout_ns` (none: no limit) for one of `watched` to be ready, timed by
// the kernel: a faker scales the C library's poll timeouts by its speed, and a fast
// clock cuts a short one down to nothing, so that every wait would spin. The number
// ready, 0 when the time ran out, -1 on an error (EINTR among them). With no
// descriptor, a sleep on the clock that elapsed_ns() reads.
inline int wait_for_ready(pollfd* watched, nfds_t count, std::optional<std::uint64_t> timeout_ns) {
  if (!timeout_ns) return poll(watched, count, -1);
  timespec timeout{static_cast<time_t>(*timeout_ns / 1'000'000'000U),
                   static_cast<long>(*timeout_ns % 1'000'000'000U)};
  return static_cast<int>(syscall(SYS_ppoll, watched, count, &timeout, nullptr, 0));
}

constexpr std::uint64_t ns_of_ms(int ms) { return static_cast<std::uint64_t>(ms) * 1'000'000U; }

}  // namespace talvo
