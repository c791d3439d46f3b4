#pragma once
// The monotonic clock, for paces and rates: never set back. A preloaded clock faker
// can still stop it; the desktop's waits use elapsed_time.hpp, past any faker.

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
