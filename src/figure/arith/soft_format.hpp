#pragma once
// The software extended value and the formats its results are rounded to: the
// 80-bit layout itself, single precision and double precision.

#include <cstdint>

#include "figure/arith/arith_model.hpp"
#include "figure/arith/soft_bits.hpp"
#include "figure/bit_cast.hpp"
#include "figure/real.hpp"

namespace talvo::soft {

struct Extended {
  std::uint64_t sig;       // significand, integer bit explicit (bit 63)
  std::uint16_t sign_exp;  // sign in bit 15, biased exponent in bits 0-14
  FaultFlags faults;       // faults raised in forming this value, its operands' included
};

constexpr Extended from_bits(std::uint16_t sign_exp, std::uint64_t sig) {
  return Extended{sig, sign_exp, 0};
}

// The same value rebuilt field by field. An out-of-line path is handed this rather
// than the value itself, so that on the fast path the compiler keeps the fields
// apart in registers instead of packing them for a call that does not happen.
constexpr Extended field_copy(Extended a) { return Extended{a.sig, a.sign_exp, a.faults}; }

inline constexpr std::uint32_t negative = 0x8000;
inline constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

// An extended value taken apart: its value is sig * 2^(exp - bias - 63). The sign
// stays where the 80-bit layout keeps it (0 or `negative`), so that taking apart
// and putting together cost no shifts. A denormal operand is normalised on the way
// in, so exp may then be zero or negative.
struct Unpacked {
  std::uint32_t sign;
  std::int32_t exp;
  std::uint64_t sig;
};

constexpr Unpacked unpack(Extended a) {
  return {a.sign_exp & negative, a.sign_exp & extended_max_exponent, a.sig};
}

constexpr Unpacked select(bool c, Unpacked x, Unpacked y) {
  return {c ? x.sign : y.sign, c ? x.exp : y.exp, select(c, x.sig, y.sig)};
}

// Neither zero, denormal, infinite nor NaN: the case every fast path takes.
constexpr bool is_normal(Unpacked a) {
  return static_cast<std::uint32_t>(a.exp - 1) < extended_max_exponent - 1U;
}
constexpr bool is_nan(Unpacked a) {
  return a.exp == extended_max_exponent && (a.sig & ~integer_bit) != 0;
}
constexpr bool is_infinity(Unpacked a) {
  return a.exp == extended_max_exponent && a.sig == integer_bit;
}
constexpr bool is_zero(Unpacked a) { return a.exp == 0 && a.sig == 0; }

// |a| < |b|, for finite values or infinities, denormals normalised or not.
constexpr bool magnitude_below(Unpacked a, Unpacked b) {
  return a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig);
}

// The formats results are rounded to, each with its precision and its range of
// normal exponents written as biased extended exponents. `pack` takes the format's
// own exponent field and a significand whose integer bit is bit 63 (clear for a
// denormal or zero, whose field is 0).
struct ExtendedFormat {
  using Value = Extended;
  static constexpr int precision = extended_significand_bits;
  static constexpr std::int32_t min_exp = 1;
  static constexpr std::int32_t max_exp = extended_max_exponent - 1;
  static constexpr std::int32_t infinity_field = extended_max_exponent;

  static constexpr Extended pack(std::uint32_t sign, std::int32_t field, std::uint64_t sig,
                                 FaultFlags faults) {
    return Extended{sig, static_cast<std::uint16_t>(sign | static_cast<std::uint32_t>(field)),
                    faults};
  }
};

// An IEEE 754 binary format narrower than extended, held in the unsigned integer
// `Bits`: `precision` significant bits and `exponent_bits` of biased exponent.
template <class Value_, class Bits_, int precision_, int exponent_bits>
struct NarrowFormat {
  using Value = Value_;
  using Bits = Bits_;
  static constexpr int precision = precision_;
  static constexpr int fraction_bits = precision - 1;
  static constexpr int sign_shift = 8 * sizeof(Bits) - 16;  // from bit 15 to the top bit
  static constexpr std::int32_t bias = (1 << (exponent_bits - 1)) - 1;
  static constexpr Bits max_field = (Bits{1} << exponent_bits) - 1;
  static constexpr Bits fraction_mask = (Bits{1} << fraction_bits) - 1;
  static constexpr std::int32_t min_exp = extended_exponent_bias - bias + 1;
  static constexpr std::int32_t max_exp = extended_exponent_bias + bias;
  static constexpr auto infinity_field = static_cast<std::int32_t>(max_field);

  static constexpr Value pack(std::uint32_t sign, std::int32_t field, std::uint64_t sig,
                              FaultFlags) {
    const auto fraction = static_cast<Bits>(sig >> (64 - precision)) & fraction_mask;
    return talvo::bit_cast<Value>(static_cast<Bits>(
        (Bits{sign} << sign_shift) | (static_cast<Bits>(field) << fraction_bits) | fraction));
  }
};

using RealFormat = NarrowFormat<Real, std::uint32_t, 24, 8>;
using DoubleFormat = NarrowFormat<double, std::uint64_t, 53, 11>;

}  // namespace talvo::soft
