#pragma once
// The clock's reading for a time of day: seconds since midnight to the hundredth,
// as the nearest Real. Pure, so that tools can compute the same reading.

#include <cstdint>

#include "figure/arith/backend.hpp"
#include "figure/real.hpp"
#include "figure/time_of_day.hpp"

namespace talvo {

// Hundredths since midnight, 0 to 8,639,999. The one division is done in the
// backend's extended precision and rounded once to a Real.
template <ArithBackend Arith>
Real clock_reading(std::int32_t hundredths_of_day, Arith& arith) {
  return arith.to_real(arith.load(hundredths_of_day) / arith.load(std::int32_t{100}));
}

// hour 0-23, minute and second 0-59, hundredths 0-99; the total is an exact integer.
template <ArithBackend Arith>
Real clock_reading(int hour, int minute, int second, int hundredths, Arith& arith) {
  return clock_reading(hundredths_of_day({hour, minute, second, hundredths}), arith);
}

template <ArithBackend Arith>
Real clock_reading(const TimeOfDay& t, Arith& arith) {
  return clock_reading(t.hour, t.minute, t.second, t.hundredths, arith);
}

}  // namespace talvo
