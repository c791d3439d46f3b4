#pragma once
// The software extended value and the formats its results are rounded to: the
// 80-bit layout itself, single precision and double precision.

#include <bit>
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

inline constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

// An extended value taken apart: its value is sig * 2^(exp - bias - 63). A denormal
// operand is normalised on the way in, so exp may then be zero or negative.
struct Unpacked {
  bool sign;
  std::int32_t exp;
  std::uint64_t sig;
};

constexpr Unpacked unpack(Extended a) {
  return {(a.sign_exp >> 15) != 0, a.sign_exp & extended_max_exponent, a.sig};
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

// Every format below is packed from a rounded significand with its integer bit at
// bit 63 and a biased extended exponent between min_exp and max_exp + 1 (infinity).
// A denormal or zero result comes with exp == min_exp and the integer bit clear;
// a rounding that carries into the integer bit makes it the smallest normal.
struct ExtendedFormat {
  using Value = Extended;
  static constexpr int precision = extended_significand_bits;
  static constexpr std::int32_t min_exp = 1;
  static constexpr std::int32_t max_exp = extended_max_exponent - 1;

  static constexpr Extended pack(bool sign, std::int32_t exp, std::uint64_t sig,
                                 FaultFlags faults) {
    const auto field = static_cast<std::uint16_t>(exp - min_exp + static_cast<int>(sig >> 63));
    return Extended{sig, static_cast<std::uint16_t>((sign ? 0x8000 : 0) | field), faults};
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
  static constexpr int sign_shift = 8 * sizeof(Bits) - 1;
  static constexpr std::int32_t bias = (1 << (exponent_bits - 1)) - 1;
  static constexpr Bits max_field = (Bits{1} << exponent_bits) - 1;
  static constexpr Bits fraction_mask = (Bits{1} << fraction_bits) - 1;
  static constexpr std::int32_t min_exp = extended_exponent_bias - bias + 1;
  static constexpr std::int32_t max_exp = extended_exponent_bias + bias;

  static constexpr Bits sign_bit(bool sign) { return sign ? Bits{1} << sign_shift : 0; }

  // The integer bit, added in, lifts the exponent field from exp - min_exp.
  static constexpr Value pack(bool sign, std::int32_t exp, std::uint64_t sig, FaultFlags) {
    const auto field = static_cast<Bits>(exp - min_exp);
    const auto significand = static_cast<Bits>(sig >> (64 - precision));
    return std::bit_cast<Value>(
        static_cast<Bits>(sign_bit(sign) | ((field << fraction_bits) + significand)));
  }
};

using RealFormat = NarrowFormat<Real, std::uint32_t, 24, 8>;
using DoubleFormat = NarrowFormat<double, std::uint64_t, 53, 11>;

}  // namespace talvo::soft
