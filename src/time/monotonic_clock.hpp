#pragma once
// The C++ library's steady clock, for rates and for the platforms whose waits it
// serves: never set back. A preloaded clock faker can still stop it, which is why the
// desktop's waits are measured past it (time/desktop/system_time.cpp).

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
