#pragma once
// The arithmetic of normalised, finite, non-zero operands: exact results with room
// for the bits below the last place, handed to the one rounding.

#include <cstdint>

#include "figure/arith/arith_model.hpp"
#include "figure/arith/soft_bits.hpp"
#include "figure/arith/soft_format.hpp"
#include "figure/arith/soft_round.hpp"

namespace talvo::soft {

// Each operand significand sits at bits 126-63, one bit of headroom above for a
// carry and 63 below for the bits of the smaller operand shifted out.
constexpr U128 with_headroom(std::uint64_t sig) { return u128(sig >> 1, sig << 63); }

// The smaller operand aligned to the larger: exact up to 63 places, a sticky bit
// beyond.
constexpr U128 aligned(std::uint64_t sig, std::int32_t dist) {
  if (dist > 63) [[unlikely]]
    return shift_right_jam(with_headroom(sig), dist);
  return u128((sig >> 1) >> dist, sig << (63 - dist));
}

// |a| + |b|, with the sign both share; the sum's top bit is bit 127 or bit 126.
[[gnu::always_inline]] constexpr Extended add_magnitudes(Unpacked a, Unpacked b,
                                                         FaultFlags faults) {
  const bool swap = a.exp < b.exp;
  const Unpacked larger = select(swap, b, a), smaller = select(swap, a, b);
  const U128 sum = with_headroom(larger.sig) + aligned(smaller.sig, larger.exp - smaller.exp);
  const bool carry = (sum >> 127) != 0;
  return round_pack<ExtendedFormat>(a.sign, larger.exp + (carry ? 1 : 0),
                                    select(carry, sum, sum << 1), faults);
}

// The signs differ: the larger magnitude less the smaller, with the larger's sign.
// Exact cancellation gives +0. A difference that cancels many bits comes from
// exponents at most one apart, so nothing was shifted out below it.
[[gnu::always_inline]] constexpr Extended sub_magnitudes(Unpacked a, Unpacked b,
                                                         FaultFlags faults) {
  const bool swap = magnitude_below(a, b);
  const Unpacked larger = select(swap, b, a), smaller = select(swap, a, b);
  const U128 difference =
      with_headroom(larger.sig) - aligned(smaller.sig, larger.exp - smaller.exp);
  if (difference == 0) [[unlikely]]
    return ExtendedFormat::pack(0, 0, 0, faults);
  return normalize_round_pack<ExtendedFormat>(larger.sign, larger.exp + 1, difference, faults);
}

// Both operands carry the sign they enter the sum with.
[[gnu::always_inline]] constexpr Extended add_signed(Unpacked a, Unpacked b, FaultFlags faults) {
  return a.sign == b.sign ? add_magnitudes(a, b, faults) : sub_magnitudes(a, b, faults);
}

// The 128-bit product is exact; its top bit is bit 127 or bit 126.
[[gnu::always_inline]] constexpr Extended multiply(Unpacked a, Unpacked b, FaultFlags faults) {
  const U128 product = static_cast<U128>(a.sig) * b.sig;
  const bool top = (product >> 127) != 0;
  const std::int32_t exp = a.exp + b.exp - extended_exponent_bias + (top ? 1 : 0);
  return round_pack<ExtendedFormat>(a.sign ^ b.sign, exp, select(top, product, product << 1),
                                    faults);
}

// The bits below a quotient from the remainder: enough for rounding to tell below,
// at and above the half-way point, and whether anything was left over at all.
// Computed without branches, as the remainder falls either side of half-way.
constexpr std::uint64_t bits_below_quotient(std::uint64_t remainder, std::uint64_t divisor) {
  const std::uint64_t rest = divisor - remainder;
  const std::uint64_t at_least_half = remainder >= rest ? 1 : 0;
  const std::uint64_t sticky = remainder != rest && remainder != 0 ? 1 : 0;
  return (at_least_half << 63) | sticky;
}

// The dividend is placed so that the 64-bit quotient has its top bit set: shifted
// right by one place when a's significand is not below b's.
[[gnu::always_inline]] constexpr Extended divide(Unpacked a, Unpacked b, FaultFlags faults) {
  const std::uint64_t shift = a.sig < b.sig ? 0 : 1;
  const U128 dividend = u128(a.sig >> shift, (a.sig & shift) << 63);
  const auto quotient = static_cast<std::uint64_t>(dividend / b.sig);
  const std::uint64_t remainder = low_half(dividend) - quotient * b.sig;
  const std::int32_t exp =
      a.exp - b.exp + extended_exponent_bias - 1 + static_cast<std::int32_t>(shift);
  return round_pack<ExtendedFormat>(a.sign ^ b.sign, exp,
                                    u128(quotient, bits_below_quotient(remainder, b.sig)), faults);
}

}  // namespace talvo::soft
