#pragma once
// Every rule of the extended arithmetic model in one place.
//
// All reals are evaluated as 80-bit extended values: a 64-bit significand with an
// explicit integer bit, a 15-bit exponent biased by 16383. Each operation rounds
// once to 64 significant bits, to nearest with ties to even; tininess is detected
// after rounding. Overflow, invalid operations and division by zero are faults;
// underflow, inexact results and denormal operands pass silently.

#include <cstdint>

#include "figure/run_time_error.hpp"

namespace talvo {

inline constexpr int extended_significand_bits = 64;
inline constexpr int extended_exponent_bias = 16383;
inline constexpr std::uint16_t extended_max_exponent = 0x7FFF;

// Fault conditions as the customary exception-flag byte (the test vectors use it too).
using FaultFlags = std::uint8_t;
inline constexpr FaultFlags fault_overflow = 0x04;
inline constexpr FaultFlags fault_division_by_zero = 0x08;
inline constexpr FaultFlags fault_invalid = 0x10;
inline constexpr FaultFlags all_faults = fault_overflow | fault_division_by_zero | fault_invalid;

// Overflow and invalid operations are error 6, division by zero error 11.
constexpr RunTimeError fault_error(FaultFlags faults) {
  return (faults & fault_division_by_zero) != 0 ? RunTimeError::division_by_zero
                                                : RunTimeError::overflow;
}

// The x87 control word: precision 64 bits, round to nearest, affine infinity. The
// fault conditions are left masked: they are found by testing the status flags after
// each expression rather than by trapping, which gives the same results and keeps
// the error path out of signal handlers.
inline constexpr std::uint16_t x87_control_word = 0x137F;

}  // namespace talvo
