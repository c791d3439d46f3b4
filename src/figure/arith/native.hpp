#pragma once
// Native single and double arithmetic standing in for the software extended
// operations where it provably gives the same bits. An expression is evaluated in
// double with a bound on how far that result and the extended one can lie from the
// exact value; it is taken only when every value within the bound rounds to the same
// finite result. Otherwise the caller evaluates it exactly: that is where the faults
// (an overflow, a non-finite operand) are found, so none is ever missed.
//
// Assumes what the build guarantees: the native operations round to nearest, ties to
// even, keep denormals, and are neither contracted (-ffp-contract=off) nor reordered.
// The unit's settings are kept so by unit_settings.hpp; the build's flags, here.

#if defined(__FAST_MATH__)
#error "fast math reorders and flushes what these operations prove exact"
#endif

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "figure/real.hpp"

namespace talvo::native {

// Each float and double operation rounds once to its own type, as on SSE and aarch64;
// on the i386 x87 unit (FLT_EVAL_METHOD 2) they are kept wider, and the software
// backend then evaluates everything exactly.
inline constexpr bool rounds_once = FLT_EVAL_METHOD == 0;

// The bound, relative to a magnitude the caller gives for its expression, at least
// that of the result and of every intermediate whose rounding error reaches it: eight
// times double's unit roundoff 2^-53. Up to four roundings in double, each off by at
// most 2^-53 of that magnitude, and as many in extended, by 2^-64 each, leave the two
// results less than 2^-51 of it apart; the rest covers rounding the bound and its ends.
inline constexpr double error_bound = 0x1p-50;

constexpr bool is_finite(Real z) {
  constexpr std::uint32_t exponent = 0x7F800000;
  return (real_bits(z) & exponent) != exponent;
}

// The same test on the float itself, by a quiet compare, for a value that goes on to
// further operations: one whose bits are tested may be kept in an integer register by
// GCC, and moved back to the vector unit for each of them.
[[gnu::always_inline]] inline bool is_finite_value(Real z) {
  return std::islessequal(std::fabs(z), std::numeric_limits<Real>::max());
}

[[gnu::always_inline]] inline std::optional<Real> if_finite(Real z) {
  if (!is_finite_value(z)) [[unlikely]]
    return std::nullopt;
  return z;
}

// The finite Real to which every value within error_bound * magnitude of z rounds,
// -0 and +0 told apart; rounding is monotonic, so both ends of the interval decide,
// and then z rounds so too: the result waits only for z, not for the check. The upper
// end is negated twice so that with no error -0 stays -0 (-0 + 0 is +0).
[[gnu::always_inline]] inline std::optional<Real> real_near(double z, double magnitude) {
  const auto nearest = static_cast<Real>(z);
  const double error = magnitude * error_bound;
  const auto low = static_cast<Real>(z - error), high = static_cast<Real>(-(-z - error));
  if (real_bits(low) != real_bits(high) || !is_finite(low)) [[unlikely]]
    return std::nullopt;
  return nearest;
}

// A pixel's column and row side by side: each operation on the pair is one
// instruction where the machine has pairs of doubles (SSE2, NEON), two elsewhere.
using DoublePair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));

constexpr DoublePair both_of(double z) { return DoublePair{z, z}; }

[[gnu::always_inline]] inline DoublePair select(PairMask where, DoublePair yes, DoublePair no) {
  return reinterpret_cast<DoublePair>((where & reinterpret_cast<PairMask>(yes)) |
                                      (~where & reinterpret_cast<PairMask>(no)));
}

[[gnu::always_inline]] inline bool all_of(PairMask where) {
#if defined(__SSE2__)
  return __builtin_ia32_movmskpd(reinterpret_cast<DoublePair>(where)) == 3;
#else
  return (where[0] & where[1]) != 0;
#endif
}

// The pixel test on a pair. Its constants are kept in memory beside the caller's own
// data: GCC 12 would otherwise build each from one double on every pass.
struct PixelPairTest {
  PairMask all_but_sign{INT64_MAX, INT64_MAX};
  DoublePair shifter = both_of(0x1.8p52);
  // error_bound, and 2^-31 more: a magnitude's 2^-31 reaches 0.5 before the
  // magnitude reaches 2^30, so a decided pair lies well inside the 32-bit range.
  DoublePair bound = both_of(error_bound + 0x1p-31);
  DoublePair half = both_of(0.5);

  [[gnu::always_inline]] DoublePair magnitude(DoublePair z) const {
    return reinterpret_cast<DoublePair>(reinterpret_cast<PairMask>(z) & all_but_sign);
  }
  // Each z rounded to an integer, ties to even, for |z| below 2^51: adding 1.5 * 2^52
  // leaves no bit below the units, and subtracting it again is exact. Larger values,
  // infinities and NaNs come back as values of at least 2^51 in magnitude, or NaN.
  [[gnu::always_inline]] DoublePair nearest_integers(DoublePair z) const {
    return (z + shifter) - shifter;
  }
  // Whether every value within the bound of each z rounds to its `nearest` integer:
  // the difference is exact, and a sum that reaches 0.5 does not round below it. An
  // infinity or a NaN fails.
  [[gnu::always_inline]] bool decides_int32(DoublePair z, DoublePair nearest) const {
    return all_of(magnitude(z - nearest) + magnitude(z) * bound < half);
  }
};

// a + b < c, the sum unrounded, where every value within the bound of the double sum
// lies on the same side of c; NaNs are left to the exact comparison.
[[gnu::always_inline]] inline std::optional<bool> sum_less_than(Real a, Real b, Real c) {
  const double sum = static_cast<double>(a) + static_cast<double>(b);
  const double error = std::fabs(sum) * error_bound;
  if (sum + error < static_cast<double>(c)) return true;
  if (static_cast<double>(c) <= sum - error) return false;
  return std::nullopt;
}

// a < b, exact in single precision but for NaNs, whose loading may be a fault.
[[gnu::always_inline]] inline std::optional<bool> less_than(Real a, Real b) {
  if (std::isnan(a) || std::isnan(b)) [[unlikely]]
    return std::nullopt;
  return a < b;
}

}  // namespace talvo::native
