#pragma once
// Extended arithmetic in portable C++: the same results, bit for bit, as the x87 unit
// under the model of arith_model.hpp.

#include <cstdint>

#include "arith_model.hpp"
#include "real.hpp"

namespace talvo::soft {

struct Extended {
  std::uint64_t sig;       // significand, integer bit explicit (bit 63)
  std::uint16_t sign_exp;  // sign in bit 15, biased exponent in bits 0-14
  FaultFlags faults;       // faults raised in forming this value, its operands' included
};

constexpr Extended from_bits(std::uint16_t sign_exp, std::uint64_t sig) {
  return Extended{sig, sign_exp, 0};
}

// Loading is exact and never faults.
Extended from_real(Real a);
Extended from_double(double a);
Extended from_int32(std::int32_t a);

// Each rounds once to 64 bits, to nearest, ties to even; the result carries the faults.
Extended add(Extended a, Extended b);
Extended sub(Extended a, Extended b);
Extended mul(Extended a, Extended b);
Extended div(Extended a, Extended b);

// Each rounds once, directly, to the narrower format; faults (the value's own and
// any raised here) are or-ed into `faults`.
Real to_real(Extended a, FaultFlags& faults);
double to_double(Extended a, FaultFlags& faults);
// Rounds to nearest, ties to even; outside the 32-bit range, NaN or infinity:
// invalid, and the result is INT32_MIN as the x87 unit gives.
std::int32_t to_int32(Extended a, FaultFlags& faults);

// Exact strict comparison; false whenever either operand is a NaN.
bool less_than(Extended a, Extended b);

inline Extended operator+(Extended a, Extended b) { return add(a, b); }
inline Extended operator-(Extended a, Extended b) { return sub(a, b); }
inline Extended operator*(Extended a, Extended b) { return mul(a, b); }
inline Extended operator/(Extended a, Extended b) { return div(a, b); }

}  // namespace talvo::soft
