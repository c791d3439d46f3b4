#pragma once
// The browser's times: milliseconds since 1970 (Date.now(), and the page's own
// clock set to it).

#include <cmath>
#include <ctime>

#include "time/system_time.hpp"

namespace talvo {

// `ms` milliseconds since 1970, as the real-time clock reads them.
inline RealTime real_time_of_ms(double ms) {
  const double seconds = std::floor(ms / 1000);
  return {static_cast<std::time_t>(seconds), static_cast<long>((ms - seconds * 1000) * 1'000'000)};
}

}  // namespace talvo
