#pragma once
// The one rounding of the software arithmetic: every result, extended, single or
// double, is rounded and packed here.

#include <bit>
#include <cstdint>

#include "figure/arith/arith_model.hpp"
#include "figure/arith/soft_bits.hpp"
#include "figure/arith/soft_format.hpp"

namespace talvo::soft {

// The top `precision` bits of `sig`, rounded to nearest with ties to even and the
// bits below cleared; 0 when rounding carries out of bit 63. Adding one less than
// half of the last place, plus the last place's own bit, carries into it exactly
// when the value lies above half-way, or at half-way from an odd last place.
// With a 64-bit precision the low half holds the bits below the last place; a
// narrower one keeps its last place inside the high half, and the low half only
// says whether anything is left below.
template <int precision>
constexpr std::uint64_t round_significand(U128 sig) {
  if constexpr (precision == 64) {
    const std::uint64_t last_bit = high_half(sig) & 1;
    return high_half(sig + ((std::uint64_t{1} << 63) - 1 + last_bit));
  } else {
    constexpr int last_place = 64 - precision;
    constexpr std::uint64_t below_last = (std::uint64_t{1} << last_place) - 1;
    const std::uint64_t high = high_half(sig) | (low_half(sig) != 0 ? 1 : 0);
    const std::uint64_t last_bit = (high >> last_place) & 1;
    return (high + (below_last >> 1) + last_bit) & ~below_last;
  }
}

template <class Format>
constexpr typename Format::Value overflow(std::uint32_t sign, FaultFlags& faults) {
  faults |= fault_overflow;
  return Format::pack(sign, Format::infinity_field, integer_bit, faults);
}

// Rounds `sig` (integer bit at bit 127, exact but for a sticky bit 0) to the
// format's precision and packs it; `exp` is the biased extended exponent of bit
// 127. A value below the format's normal range is first shifted to the exponent of
// its denormals, so that it is rounded once at its own last place: tininess is
// judged after rounding, and an underflow is no fault. A value that rounds beyond
// the range is infinity and an overflow.
template <class Format>
[[gnu::always_inline]] constexpr typename Format::Value round_pack(std::uint32_t sign,
                                                                   std::int32_t exp, U128 sig,
                                                                   FaultFlags& faults) {
  constexpr std::int32_t field_offset = Format::min_exp - 1;
  constexpr auto range = static_cast<std::uint32_t>(Format::max_exp - Format::min_exp);
  if (static_cast<std::uint32_t>(exp - Format::min_exp) > range) [[unlikely]] {
    if (exp > Format::max_exp) return overflow<Format>(sign, faults);
    const std::uint64_t z =
        round_significand<Format::precision>(shift_right_jam(sig, Format::min_exp - exp));
    return Format::pack(sign, static_cast<std::int32_t>(z >> 63), z, faults);
  }
  std::uint64_t z = round_significand<Format::precision>(sig);
  if (z == 0) [[unlikely]] {
    if (++exp > Format::max_exp) return overflow<Format>(sign, faults);
    z = integer_bit;
  }
  return Format::pack(sign, exp - field_offset, z, faults);
}

// The same for a significand not yet normalised; `sig` is not zero, and `exp` is
// the exponent bit 127 would have.
template <class Format>
[[gnu::always_inline]] constexpr typename Format::Value normalize_round_pack(std::uint32_t sign,
                                                                             std::int32_t exp,
                                                                             U128 sig,
                                                                             FaultFlags& faults) {
  if (high_half(sig) == 0) [[unlikely]] {
    sig <<= 64;
    exp -= 64;
  }
  const int shift = std::countl_zero(high_half(sig));
  return round_pack<Format>(sign, exp - shift, sig << (shift & 63), faults);
}

}  // namespace talvo::soft
