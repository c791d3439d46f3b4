#pragma once
// Every rule of the extended arithmetic model in one place.
//
// All reals are evaluated as 80-bit extended values: a 64-bit significand with an
// explicit integer bit, a 15-bit exponent biased by 16383. Each operation rounds
// once to 64 significant bits, to nearest with ties to even; tininess is detected
// after rounding. Overflow, invalid operations and division by zero are faults;
// underflow, inexact results and denormal operands pass silently.
//
// Only canonical encodings ever arrive: every operand is loaded from a single, a
// double or a 32-bit integer, or is the result of an operation, so the integer bit is
// set exactly when the exponent field is not zero. Pseudo-denormals, unnormals and
// pseudo-infinities cannot occur and are not handled.

#include <cstdint>
#include <limits>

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

// The result of an invalid operation: the negative quiet NaN with the smallest
// payload (sign set, exponent all ones, integer and quiet bits alone).
inline constexpr std::uint16_t default_nan_sign_exp = 0xFFFF;
inline constexpr std::uint64_t default_nan_sig = 0xC000'0000'0000'0000;

// Of two NaN operands, the one passed on (quieted): a quiet one before a signalling
// one, else the one with the larger significand, else the positive one. True when
// that is the first.
struct NanOperand {
  bool signalling;
  std::uint64_t sig;
  bool negative;
};
constexpr bool first_nan_passed_on(NanOperand a, NanOperand b) {
  if (a.signalling != b.signalling) return b.signalling;
  if (a.sig != b.sig) return a.sig > b.sig;
  return !a.negative;
}

// A conversion to a 32-bit integer of a NaN, an infinity or a value that rounds
// outside the range is invalid and gives the lowest integer.
inline constexpr std::int32_t int32_of_invalid = std::numeric_limits<std::int32_t>::min();

// The x87 control word: precision 64 bits, round to nearest, affine infinity. The
// fault conditions are left masked: they are found by testing the status flags after
// each expression rather than by trapping, which gives the same results and keeps
// the error path out of signal handlers.
inline constexpr std::uint16_t x87_control_word = 0x137F;

// The x87 status word and the SSE unit's MXCSR keep these exception flags in the
// same low bits, so one reading serves both.
inline constexpr std::uint32_t unit_flag_invalid = 0x01;
inline constexpr std::uint32_t unit_flag_zero_divide = 0x04;
inline constexpr std::uint32_t unit_flag_overflow = 0x08;
inline constexpr std::uint32_t unit_exception_flags = 0x3F;

constexpr FaultFlags faults_of_unit_flags(std::uint32_t flags) {
  return static_cast<FaultFlags>(
      ((flags & unit_flag_invalid) != 0 ? fault_invalid : 0) |
      ((flags & unit_flag_zero_divide) != 0 ? fault_division_by_zero : 0) |
      ((flags & unit_flag_overflow) != 0 ? fault_overflow : 0));
}

}  // namespace talvo
