#pragma once
// The clock's reading for a time of day: seconds since midnight to the hundredth,
// as the nearest Real. Pure, so that tools can compute the same reading.

#include <cstdint>

#include "figure/real.hpp"
#include "figure/time_of_day.hpp"

namespace talvo {

// hour 0-23, minute and second 0-59, hundredths 0-99. The total is an exact integer
// (at most 8,639,999); the one division is done in the backend's extended precision
// and rounded once to a Real.
template <class Arith>
Real clock_reading(int hour, int minute, int second, int hundredths, Arith& m) {
  const std::int32_t total = ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
  return m.to_real(m.load(total) / m.load(std::int32_t{100}));
}

template <class Arith>
Real clock_reading(const TimeOfDay& t, Arith& m) {
  return clock_reading(t.hour, t.minute, t.second, t.hundredths, m);
}

}  // namespace talvo
