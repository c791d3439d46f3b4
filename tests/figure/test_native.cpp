#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include "figure/arith/arith.hpp"
#include "figure/arith/unit_settings.hpp"
#include "figure/driver.hpp"
#include "figure/orbit.hpp"

namespace talvo {
namespace {

// The fields a step reads and writes, as bit patterns.
struct StepBits {
  std::uint32_t x_old, x, x2, w, y;
  friend constexpr bool operator==(StepBits, StepBits) = default;
  friend std::ostream& operator<<(std::ostream& out, StepBits p) {
    return out << std::hex << std::uppercase << "x_old 0x" << p.x_old << " x 0x" << p.x << " x2 0x"
               << p.x2 << " w 0x" << p.w << " y 0x" << p.y << std::dec;
  }
};

StepBits bits_of(const ProgramState& s) {
  return {real_bits(s.x_old), real_bits(s.x), real_bits(s.x2), real_bits(s.w), real_bits(s.y)};
}

// A state to step once, given by the bit patterns of the Reals the step reads.
struct StateCase {
  std::string name;
  std::uint32_t a, b, c, x, y, w;
  bool taken_exactly;  // some assignment must be left to the exact operations
  FaultFlags faults;   // what the step raises

  ProgramState state() const {
    ProgramState s;
    s.a = real_from_bits(a);
    s.b = real_from_bits(b);
    s.c = real_from_bits(c);
    s.x = real_from_bits(x);
    s.y = real_from_bits(y);
    s.w = real_from_bits(w);
    return s;
  }
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uint32_t one = 0x3F800000, two = 0x40000000, minus_two = 0xC0000000;
constexpr std::uint32_t three_quarters = 0x3F400000, half = 0x3F000000;
constexpr std::uint32_t zero = 0x00000000, minus_zero = 0x80000000;
constexpr std::uint32_t largest = 0x7F7FFFFF, minus_largest = 0xFF7FFFFF;

#if TALVO_HAVE_X87
// Out of line, so that the step is computed between the clearing of the unit's flags
// (which also clears those the native step left in the SSE unit) and their reading.
[[gnu::noinline]] FaultFlags step_on_x87(ProgramState& s) {
  X87Arith x87;
  exact_map_step(s, x87);
  return x87.take_faults();
}
#endif

class NativeStep : public ::testing::TestWithParam<StateCase> {};

// The native step gives every field and fault of the exact software step, and uses
// the exact operations where the case says it must.
TEST_P(NativeStep, GivesTheExactStepBitForBit) {
  const StateCase& c = GetParam();
  SoftArith exact_arith, native_arith;
  ProgramState exact = c.state(), native = c.state();
  exact_map_step(exact, exact_arith);
  native_map_step(native, native_arith);
  EXPECT_EQ(bits_of(native), bits_of(exact));
  EXPECT_EQ(native_arith.take_faults(), c.faults);
  EXPECT_EQ(exact_arith.take_faults(), c.faults);
  EXPECT_EQ(native_arith.exact_assignments() != 0, c.taken_exactly);
#if TALVO_HAVE_X87
  ProgramState on_x87 = c.state();
  EXPECT_EQ(step_on_x87(on_x87), c.faults);
  EXPECT_EQ(bits_of(on_x87), bits_of(exact));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    States, NativeStep,
    ::testing::Values(
        // The reference figure's second step: every assignment native.
        StateCase{"ordinary", 0x3F58A871, 0x3F7FF2E5, 0x3E9D5E3C, 0x41418FB1, 0x4128B300,
                  0x4128B300, false, 0},
        // b y + w = 1 + 2^-24, half-way between two Reals: left to the exact tie.
        StateCase{"x_at_a_tie", three_quarters, one, half, zero, one, 0x33800000, true, 0},
        // 2^-10 2^-140 = 2^-150, half-way between 0 and the least denormal.
        StateCase{"x_underflows_to_a_tie", three_quarters, 0x3A800000, half, zero, 0x00000200, zero,
                  true, 0},
        // From the a = 0.75 orbit, spiralling in: a x is half-way between two Reals,
        // and the tiny rational term decides.
        StateCase{"w_tipped_by_the_rational_term", three_quarters, 0x3F7FF2E5, half, 0x2DA21ACD,
                  0xAD733556, 0x2D732834, true, 0},
        // x = 673/512 and a = 24929/16384 make a x = 2 + 2^-23, half-way; with c = 0
        // the sum adds nothing and the native rounding of a x is the exact one.
        StateCase{"w_at_a_tie_with_c_zero", 0x3FC2C200, one, zero, zero, 0x3FA84000, zero, false,
                  0},
        // 1.5 2^-75 squared is 1.125 2^-149: a denormal square.
        StateCase{"square_is_denormal", three_quarters, one, half, zero, 0x1A400000, zero, false,
                  0},
        // (2^-75)^2 = 2^-150 ties to +0, without a multiplication; a bit more, or
        // -2^-75, takes the least denormal or +0 as the exact square does (the first
        // leaves w, a x tipped by that denormal, to the exact operations).
        StateCase{"square_ties_to_zero", three_quarters, one, half, zero, 0x1A000000, zero, false,
                  0},
        StateCase{"square_just_above_the_tie", three_quarters, one, half, zero, 0x1A000001, zero,
                  true, 0},
        StateCase{"negative_square_ties_to_zero", three_quarters, one, half, zero, 0x9A000000, zero,
                  false, 0},
        StateCase{"x_is_minus_zero", three_quarters, 0x3F7FF2E5, half, zero, minus_zero, minus_zero,
                  false, 0},
        // 2 - 2 cancels to +0; w = a (+0) + 0 and y = w - (-0) are +0 too.
        StateCase{"x_cancels_to_plus_zero", three_quarters, one, half, minus_zero, two, minus_two,
                  false, 0},
        // With c = -0 (no figure's, but the step takes any state) w = -0 + -0.
        StateCase{"w_is_minus_zero", one, 0x3F7FF2E5, minus_zero, zero, minus_zero, minus_zero,
                  false, 0},
        // w = a x = the largest Real, and so is y = w - 0: finite, and native.
        StateCase{"y_is_the_largest", largest, one, zero, zero, zero, one, false, 0},
        // Each assignment in turn overflows: the fault of the exact step, and its
        // infinities and NaNs in the fields that follow (0 x infinity is invalid).
        StateCase{"x_overflows", three_quarters, one, half, zero, largest, largest, true,
                  fault_overflow | fault_invalid},
        StateCase{"x2_overflows", three_quarters, one, half, zero, 0x5F800000, zero, true,
                  fault_overflow | fault_invalid},
        StateCase{"w_overflows", 0x62800000, one, zero, zero, 0x5D800000, zero, true,
                  fault_overflow},
        StateCase{"y_overflows", largest, one, zero, minus_largest, one, zero, true,
                  fault_overflow}),
    [](const auto& test_case) { return test_case.param.name; });

// The figure time test's comparisons: start + 300 < reading, and reading < 300.
struct ComparisonCase {
  Real a, b, c;  // a + b < c; a < c when b is absent
  bool with_sum;
  bool less;
};

void PrintTo(const ComparisonCase& c, std::ostream* out) {
  *out << std::hexfloat << c.a << (c.with_sum ? " + " : "") << c.b << " < " << c.c;
}

class NativeComparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(NativeComparison, GivesTheExactOutcomeAndFaults) {
  const ComparisonCase& c = GetParam();
  SoftArith native, exact;
  const auto E = [&exact](Real v) { return exact.load(v); };
  const bool natively =
      c.with_sum ? sum_less_than(native, c.a, c.b, c.c) : less_than(native, c.a, c.c);
  const bool exactly =
      c.with_sum ? exact.less_than(E(c.a) + E(c.b), E(c.c)) : exact.less_than(E(c.a), E(c.c));
  EXPECT_EQ(natively, c.less);
  EXPECT_EQ(exactly, c.less);
  EXPECT_EQ(native.take_faults(), exact.take_faults());
}

// A library built for fast math flushes denormals for the thread that loads it, and
// the native step then leaves the model; kept settings give the exact bits again.
TEST(UnitSettings, KeptSettingsUndoFlushedDenormals) {
  // x := b y + w is the denormal w itself.
  const StateCase tiny{"denormal w", three_quarters, 0x3F7FF2E5, half, zero,
                       zero,         0x00000010,     false,      0};
  const auto native_and_exact = [&tiny] {
    SoftArith native_arith, exact_arith;
    ProgramState native = tiny.state(), exact = tiny.state();
    native_map_step(native, native_arith);
    exact_map_step(exact, exact_arith);
    return std::pair(bits_of(native), bits_of(exact));
  };
  if constexpr (unit::denormals_flushed != 0) {
    unit::write(unit::read() | unit::denormals_flushed);
    EXPECT_FALSE(unit::settings_are_right());
    const auto [flushed, exact] = native_and_exact();
    EXPECT_NE(flushed, exact) << "flushing changed nothing: the fixture shows no fault";
  }
  unit::keep_settings();
  EXPECT_TRUE(unit::settings_are_right());
  const auto [native, exact] = native_and_exact();
  EXPECT_EQ(native, exact);
}

const Real quiet_nan = real_from_bits(0x7FC00000), signalling_nan = real_from_bits(0x7FA00000);
const Real infinity = real_from_bits(0x7F800000);

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeComparison,
    ::testing::Values(
        // The limit reached exactly is not passed; a hundredth later it is.
        ComparisonCase{1000.0F, 300.0F, 1300.0F, true, false},
        ComparisonCase{1000.0F, 300.0F, 1300.01F, true, true},
        ComparisonCase{0.01F, 300.0F, 300.01F, true, true},
        // Sums that double rounds to 300, and that extended keeps apart from it or not.
        ComparisonCase{-0x1p-50F, 300.0F, 300.0F, true, true},
        ComparisonCase{0x1p-50F, 300.0F, 300.0F, true, false},
        ComparisonCase{-0x1p-149F, 300.0F, 300.0F, true, false},
        // A sum of zero is not below -0, and is below the least denormal.
        ComparisonCase{-300.0F, 300.0F, -0.0F, true, false},
        ComparisonCase{-300.0F, 300.0F, 0x1p-149F, true, true},
        ComparisonCase{1000.0F, 300.0F, infinity, true, true},
        ComparisonCase{1000.0F, 300.0F, quiet_nan, true, false},
        ComparisonCase{1000.0F, 300.0F, signalling_nan, true, false},
        ComparisonCase{299.99F, 0.0F, 300.0F, false, true},
        ComparisonCase{300.0F, 0.0F, 300.0F, false, false},
        ComparisonCase{-0.0F, 0.0F, 0.0F, false, false},
        ComparisonCase{quiet_nan, 0.0F, 300.0F, false, false},
        ComparisonCase{signalling_nan, 0.0F, 300.0F, false, false}));

// A pixel's column and row are taken natively only where every value within the
// bound of each rounds to the same integer, well inside the 32-bit range; either
// coordinate refuses the pair.
TEST(NativePixelPosition, DecidesOnlyWhereTheBoundCannotTipTheRounding) {
  struct Case {
    double position;
    bool decided;
  };
  const double infinity_d = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {319.25, true},           {319.5, false},   // a tie
      {319.5 + 0x1p-24, false},                   // within 319.5 * 2^-31 of the tie
      {319.5 + 0x1p-20, true},                    // beyond it
      {0.5 - 0x1p-54, false},                     // the bound shrinks with the magnitude...
      {0.5 - 0x1p-30, true},                      // ...but is never below it
      {0x1p29, true},           {0x1p30, false},  // outside the range the integers may take
      {-0x1p30, false},         {std::nan(""), false}, {infinity_d, false},
  };
  const native::PixelPairTest test;
  for (const Case& c : cases) {
    for (const native::DoublePair pair :
         {native::DoublePair{c.position, 0.0}, native::DoublePair{0.0, c.position}}) {
      EXPECT_EQ(test.decides_int32(pair, test.nearest_integers(pair)), c.decided) << c.position;
    }
  }
}

}  // namespace
}  // namespace talvo
