// The cases of the software arithmetic that the inline paths leave: zeros,
// denormals, infinities and NaNs, and the conversions to and from integers.

#include "figure/arith/soft_extended.hpp"

#include <bit>
#include <cstdint>

#include "figure/bit_cast.hpp"

namespace talvo::soft {
namespace {

constexpr Extended pack_fields(Unpacked z, FaultFlags faults) {
  return ExtendedFormat::pack(z.sign, z.exp, z.sig, faults);
}

constexpr Extended zero(std::uint32_t sign, FaultFlags faults) {
  return pack_fields({sign, 0, 0}, faults);
}

constexpr Extended infinity(std::uint32_t sign, FaultFlags faults) {
  return pack_fields({sign, extended_max_exponent, integer_bit}, faults);
}

constexpr Extended default_nan(FaultFlags faults) {
  return Extended{default_nan_sig, default_nan_sign_exp,
                  static_cast<FaultFlags>(faults | fault_invalid)};
}

constexpr bool is_signaling(Unpacked a) { return is_nan(a) && (a.sig & quiet_bit) == 0; }

// The value sig * 2^(exp - bias - 63) with its integer bit brought to bit 63; `sig`
// is not zero.
constexpr Unpacked normalized(std::uint32_t sign, std::int32_t exp, std::uint64_t sig) {
  const int shift = std::countl_zero(sig);
  return {sign, exp - shift, sig << shift};
}

// A denormal operand, scaled as exponent 1 though its field is 0, gets its integer
// bit at bit 63 and an exponent of 0 or less; other operands are left as they are.
constexpr Unpacked normalize(Unpacked a) { return a.exp != 0 ? a : normalized(a.sign, 1, a.sig); }

constexpr NanOperand nan_operand(Unpacked a) { return {is_signaling(a), a.sig, a.sign != 0}; }

// The NaN operand passed on; the other operand may be no NaN at all.
constexpr Extended chosen_nan(Extended a, Extended b) {
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (!is_nan(ub)) return a;
  if (!is_nan(ua)) return b;
  return first_nan_passed_on(nan_operand(ua), nan_operand(ub)) ? a : b;
}

// Some operand is a NaN: it comes back quieted; a signalling one is invalid.
constexpr Extended propagate_nan(Extended a, Extended b) {
  const bool signaling = is_signaling(unpack(a)) || is_signaling(unpack(b));
  const Extended z = chosen_nan(a, b);
  const auto faults =
      static_cast<FaultFlags>(a.faults | b.faults | (signaling ? fault_invalid : 0));
  return Extended{z.sig | quiet_bit, z.sign_exp, faults};
}

}  // namespace

Extended add_unusual(Extended a, Extended b, bool negate_b) {
  const FaultFlags faults = a.faults | b.faults;
  const Unpacked ua = unpack(a);
  Unpacked ub = unpack(b);
  if (is_nan(ua) || is_nan(ub)) return propagate_nan(a, b);
  ub.sign ^= negate_b ? negative : 0;
  if (is_infinity(ua)) {
    return is_infinity(ub) && ua.sign != ub.sign ? default_nan(faults) : pack_fields(ua, faults);
  }
  if (is_infinity(ub)) return pack_fields(ub, faults);
  if (is_zero(ub)) return is_zero(ua) ? zero(ua.sign & ub.sign, faults) : pack_fields(ua, faults);
  if (is_zero(ua)) return pack_fields(ub, faults);
  return add_signed(normalize(ua), normalize(ub), faults);
}

Extended mul_unusual(Extended a, Extended b) {
  const FaultFlags faults = a.faults | b.faults;
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (is_nan(ua) || is_nan(ub)) return propagate_nan(a, b);
  const std::uint32_t sign = ua.sign ^ ub.sign;
  if (is_infinity(ua) || is_infinity(ub)) {
    return is_zero(ua) || is_zero(ub) ? default_nan(faults) : infinity(sign, faults);
  }
  if (is_zero(ua) || is_zero(ub)) return zero(sign, faults);
  return multiply(normalize(ua), normalize(ub), faults);
}

Extended div_unusual(Extended a, Extended b) {
  const FaultFlags faults = a.faults | b.faults;
  const Unpacked ua = unpack(a), ub = unpack(b);
  if (is_nan(ua) || is_nan(ub)) return propagate_nan(a, b);
  const std::uint32_t sign = ua.sign ^ ub.sign;
  if (is_infinity(ua)) return is_infinity(ub) ? default_nan(faults) : infinity(sign, faults);
  if (is_infinity(ub)) return zero(sign, faults);
  if (is_zero(ub)) {
    return is_zero(ua) ? default_nan(faults) : infinity(sign, faults | fault_division_by_zero);
  }
  if (is_zero(ua)) return zero(sign, faults);
  return divide(normalize(ua), normalize(ub), faults);
}

template <class Format>
Extended widen_unusual(typename Format::Value a) {
  const auto bits = talvo::bit_cast<typename Format::Bits>(a);
  const auto sign = static_cast<std::uint32_t>(bits >> Format::sign_shift) & negative;
  const std::uint64_t sig = std::uint64_t{bits & Format::fraction_mask} << (64 - Format::precision);
  if (((bits >> Format::fraction_bits) & Format::max_field) == 0) {
    return sig == 0 ? zero(sign, 0) : pack_fields(normalized(sign, Format::min_exp, sig), 0);
  }
  const Unpacked z{sign, extended_max_exponent, integer_bit | sig};
  if (!is_nan(z)) return pack_fields(z, 0);
  return pack_fields({sign, z.exp, z.sig | quiet_bit}, is_signaling(z) ? fault_invalid : 0);
}

template <class Format>
typename Format::Value narrow_unusual(Extended a, FaultFlags& faults) {
  const Unpacked z = unpack(a);
  if (is_nan(z)) {
    if (is_signaling(z)) faults |= fault_invalid;
    return Format::pack(z.sign, Format::infinity_field, z.sig | quiet_bit, faults);
  }
  if (is_infinity(z)) return Format::pack(z.sign, Format::infinity_field, integer_bit, faults);
  if (is_zero(z)) return Format::pack(z.sign, 0, 0, faults);
  const Unpacked n = normalize(z);
  return round_pack<Format>(n.sign, n.exp, u128(n.sig, 0), faults);
}

template Extended widen_unusual<RealFormat>(Real a);
template Extended widen_unusual<DoubleFormat>(double a);
template Real narrow_unusual<RealFormat>(Extended a, FaultFlags& faults);
template double narrow_unusual<DoubleFormat>(Extended a, FaultFlags& faults);

Extended from_int32(std::int32_t a) {
  if (a == 0) return zero(0, 0);
  const std::uint32_t sign = a < 0 ? negative : 0;
  const auto bits = static_cast<std::uint32_t>(a);
  const std::uint64_t magnitude = sign != 0 ? 0U - bits : bits;
  return pack_fields(normalized(sign, extended_exponent_bias + 63, magnitude), 0);
}

// The integer part ends up in the high half of a fixed-point value, the fraction in
// the low half (with a sticky bit), and is rounded as a significand is.
std::int32_t to_int32(Extended a, FaultFlags& faults) {
  constexpr std::uint64_t largest_magnitude = std::uint64_t{1} << 31;
  const auto invalid = [&faults] {
    faults |= fault_invalid;
    return int32_of_invalid;
  };
  faults |= a.faults;
  const Unpacked z = unpack(a);
  const std::int32_t power = z.exp - extended_exponent_bias;
  if (z.exp == extended_max_exponent || power > 31) return invalid();
  const std::uint64_t magnitude =
      round_significand<64>(shift_right_jam(u128(z.sig, 0), 63 - power));
  if (magnitude > largest_magnitude - (z.sign != 0 ? 0 : 1)) return invalid();
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(z.sign != 0 ? -value : value);
}

}  // namespace talvo::soft
