#pragma once
// The monotonic clock, for waits, paces and rates: never set back, never faked.

#include <chrono>
#include <cstdint>

namespace talvo {

// Nanoseconds since an arbitrary start, on every platform's steady clock.
inline std::uint64_t monotonic_ns() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_start).count());
}

}  // namespace talvo
