#pragma once
// The one rounding of the software arithmetic: every result, extended, single or
// double, is rounded and packed here.

#include <cstdint>

#include "arith_model.hpp"
#include "soft_bits.hpp"
#include "soft_format.hpp"

namespace talvo::soft {

// Rounds `sig` (integer bit at bit 127, exact but for a sticky bit 0) to the
// format's precision, to nearest with ties to even, and packs it; `exp` is the
// biased extended exponent of bit 127. A value below the format's normal range is
// first shifted to the exponent of its denormals, so that it is rounded once at
// its own last place: tininess is judged after rounding, and an underflow is no
// fault. A value that rounds beyond the range is infinity and an overflow.
template <class Format>
constexpr typename Format::Value round_pack(bool sign, std::int32_t exp, U128 sig,
                                            FaultFlags& faults) {
  constexpr int last_place = 128 - Format::precision;
  constexpr U128 half = U128{1} << (last_place - 1);
  constexpr U128 below_last = (U128{1} << last_place) - 1;
  if (exp < Format::min_exp) [[unlikely]] {
    sig = shift_right_jam(sig, Format::min_exp - exp);
    exp = Format::min_exp;
  }
  const bool tie = (sig & below_last) == half;
  const bool carries_out = sig > ~half;
  U128 z = (sig + half) & ~below_last;
  if (tie) z &= ~(below_last + 1);
  if (carries_out) {
    z = U128{1} << 127;
    ++exp;
  }
  if (exp > Format::max_exp) [[unlikely]] {
    faults |= fault_overflow;
    return Format::pack(sign, Format::max_exp + 1, integer_bit, faults);
  }
  return Format::pack(sign, exp, high_half(z), faults);
}

// The same for a significand not yet normalised; `sig` is not zero, and `exp` is
// the exponent bit 127 would have.
template <class Format>
constexpr typename Format::Value normalize_round_pack(bool sign, std::int32_t exp, U128 sig,
                                                      FaultFlags& faults) {
  const int shift = count_leading_zeros(sig);
  return round_pack<Format>(sign, exp - shift, sig << shift, faults);
}

}  // namespace talvo::soft
