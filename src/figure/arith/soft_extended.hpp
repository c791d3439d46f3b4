#pragma once
// Extended arithmetic in portable C++: the same results, bit for bit, as the x87 unit
// under the model of arith_model.hpp. The common case (normal operands) is inline,
// always: a call would pass each value packed into two registers and unpack it
// again, which costs more than the operation. Zeros, denormals, infinities and NaNs
// take the out-of-line paths of soft_extended.cpp.

#include <cstdint>

#include "figure/arith/arith_model.hpp"
#include "figure/arith/soft_format.hpp"
#include "figure/arith/soft_ops.hpp"
#include "figure/arith/soft_round.hpp"
#include "figure/bit_cast.hpp"
#include "figure/real.hpp"

namespace talvo::soft {

// The cases the inline paths leave: some operand is not normal. `negate_b` makes
// the sum a difference.
Extended add_unusual(Extended a, Extended b, bool negate_b);
Extended mul_unusual(Extended a, Extended b);
Extended div_unusual(Extended a, Extended b);
// Zeros, denormals, infinities and NaNs of a narrower format, and to it.
template <class Format>
Extended widen_unusual(typename Format::Value a);
template <class Format>
typename Format::Value narrow_unusual(Extended a, FaultFlags& faults);

// Exact; the only fault is invalid for a signalling NaN, which is loaded quieted, as
// the x87 unit does.
template <class Format>
[[gnu::always_inline]] constexpr Extended widen(typename Format::Value a) {
  using Bits = typename Format::Bits;
  const auto bits = talvo::bit_cast<Bits>(a);
  const auto field = static_cast<std::int32_t>((bits >> Format::fraction_bits) & Format::max_field);
  if (field == 0 || field == static_cast<std::int32_t>(Format::max_field)) [[unlikely]] {
    return widen_unusual<Format>(a);
  }
  const std::uint64_t significand =
      (bits & Format::fraction_mask) | (Bits{1} << Format::fraction_bits);
  const auto sign = static_cast<std::uint32_t>(bits >> Format::sign_shift) & negative;
  return ExtendedFormat::pack(sign, field + Format::min_exp - 1,
                              significand << (64 - Format::precision), 0);
}

// One direct rounding to the narrower format. A value outside its normal range,
// and a zero, denormal, infinity or NaN, takes the out-of-line path.
template <class Format>
[[gnu::always_inline]] constexpr typename Format::Value narrow(Extended a, FaultFlags& faults) {
  faults |= a.faults;
  const Unpacked z = unpack(a);
  constexpr auto range = static_cast<std::uint32_t>(Format::max_exp - Format::min_exp);
  if (static_cast<std::uint32_t>(z.exp - Format::min_exp) > range) [[unlikely]] {
    return narrow_unusual<Format>(field_copy(a), faults);
  }
  return round_pack<Format>(z.sign, z.exp, u128(z.sig, 0), faults);
}

[[gnu::always_inline]] inline Extended from_real(Real a) { return widen<RealFormat>(a); }
[[gnu::always_inline]] inline Extended from_double(double a) { return widen<DoubleFormat>(a); }
Extended from_int32(std::int32_t a);

// Each rounds once to 64 bits, to nearest, ties to even; the result carries the faults.
[[gnu::always_inline]] inline Extended add(Extended a, Extended b) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (!is_normal(ua) || !is_normal(ub)) [[unlikely]]
    return add_unusual(field_copy(a), field_copy(b), false);
  return add_signed(ua, ub, a.faults | b.faults);
}

[[gnu::always_inline]] inline Extended sub(Extended a, Extended b) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (!is_normal(ua) || !is_normal(ub)) [[unlikely]]
    return add_unusual(field_copy(a), field_copy(b), true);
  return add_signed(ua, {ub.sign ^ negative, ub.exp, ub.sig}, a.faults | b.faults);
}

[[gnu::always_inline]] inline Extended mul(Extended a, Extended b) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (!is_normal(ua) || !is_normal(ub)) [[unlikely]]
    return mul_unusual(field_copy(a), field_copy(b));
  return multiply(ua, ub, a.faults | b.faults);
}

[[gnu::always_inline]] inline Extended div(Extended a, Extended b) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (!is_normal(ua) || !is_normal(ub)) [[unlikely]]
    return div_unusual(field_copy(a), field_copy(b));
  return divide(ua, ub, a.faults | b.faults);
}

// Each rounds once, directly, to the narrower format; faults (the value's own and
// any raised here) are or-ed into `faults`.
[[gnu::always_inline]] inline Real to_real(Extended a, FaultFlags& faults) {
  return narrow<RealFormat>(a, faults);
}
[[gnu::always_inline]] inline double to_double(Extended a, FaultFlags& faults) {
  return narrow<DoubleFormat>(a, faults);
}
// Rounds to nearest, ties to even; outside the 32-bit range, NaN or infinity:
// invalid, and the result is int32_of_invalid.
std::int32_t to_int32(Extended a, FaultFlags& faults);

// Exact strict comparison; false whenever either operand is a NaN.
constexpr bool less_than(Extended a, Extended b) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (is_nan(ua) || is_nan(ub)) return false;
  if (ua.sign != ub.sign) return ua.sign != 0 && !(is_zero(ua) && is_zero(ub));
  return ua.sign != 0 ? magnitude_below(ub, ua) : magnitude_below(ua, ub);
}

[[gnu::always_inline]] inline Extended operator+(Extended a, Extended b) { return add(a, b); }
[[gnu::always_inline]] inline Extended operator-(Extended a, Extended b) { return sub(a, b); }
[[gnu::always_inline]] inline Extended operator*(Extended a, Extended b) { return mul(a, b); }
[[gnu::always_inline]] inline Extended operator/(Extended a, Extended b) { return div(a, b); }

}  // namespace talvo::soft
