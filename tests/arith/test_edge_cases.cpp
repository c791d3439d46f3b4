// The corner cases of the arithmetic that the program relies on, on every backend.
// Operands pass through volatile memory so that none is folded at compile time.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "support/backends.hpp"
#include "support/operations.hpp"

namespace talvo::testing {
namespace {

// Each test runs once for each value of backend_kinds(). The parameter is only a run-time kind;
// with_arith turns it into an arithmetic object, and the test bodies are generic lambdas because
// that object's type differs by backend.
class EdgeCases : public ::testing::TestWithParam<ArithKind> {};

// Operands and result stay in the backend's extended type, so chaining two calls rounds nothing to
// Real in between. Any character other than +, - and * divides.
template <class Extended>
Extended apply(char op, Extended x, Extended y) {
  switch (op) {
    case '+':
      return x + y;
    case '-':
      return x - y;
    case '*':
      return x * y;
    default:
      return x / y;
  }
}

// (a op b) op c of loaded Reals, assigned to a Real.
struct Assignment {
  std::string_view expression;
  Real a;
  char first;
  Real b;
  char second;
  Real c;
  // The bits of the Real result, so that a denormal or the sign of a zero is compared exactly.
  std::uint32_t expected;
  FaultFlags faults;
};

// In the first case 1 + 2^-24 is half-way between 1 and the next Real, 1 + 2^-23. Extended
// precision keeps the added 2^-60, so the single rounding goes up to 0x3F800001; rounding after
// each operation would give 1. The doubled largest Real still fits the extended type and overflows
// only in to_real.
TEST_P(EdgeCases, AnAssignmentRoundsTheExtendedValueOnce) {
  const std::array<Assignment, 6> cases = {{
      {"(1 + 2^-24) + 2^-60, above the midpoint", 1.0F, '+', 0x1p-24F, '+', 0x1p-60F, 0x3F800001,
       0},
      {"(1 + 2^-24) - 1, exact", 1.0F, '+', 0x1p-24F, '-', 1.0F, 0x33800000, 0},
      {"(1 + 2^-24) + 0, a tie to even", 1.0F, '+', 0x1p-24F, '+', 0.0F, 0x3F800000, 0},
      {"largest Real * 2", std::numeric_limits<Real>::max(), '*', 2.0F, '+', 0.0F, 0x7F800000,
       fault_overflow},
      {"1e-30 * 1e-20, to zero", 1e-30F, '*', 1e-20F, '+', 0.0F, 0x00000000, 0},
      {"2^-70 * 2^-70, denormal", 0x1p-70F, '*', 0x1p-70F, '+', 0.0F, 0x00000200, 0},
  }};
  with_arith(GetParam(), [&](auto& arith) {
    for (const Assignment& c : cases) {
      // Drops whatever an earlier case left behind, so the check below sees the faults of this
      // case alone.
      arith.take_faults();
      const auto ab = apply(c.first, arith.load(hold(c.a)), arith.load(hold(c.b)));
      const Real z = arith.to_real(apply(c.second, ab, arith.load(hold(c.c))));
      EXPECT_EQ(real_bits(z), c.expected) << c.expression;
      EXPECT_EQ(arith.take_faults(), c.faults) << c.expression;
    }
  });
}

TEST_P(EdgeCases, ToInt32RoundsTiesToEvenAndFaultsOutsideTheRange) {
  struct Case {
    double value;
    std::int32_t expected;
    FaultFlags faults;
  };
  // This is both the proper result for -2^31 and the result for a value out of range, so only the
  // fault flag tells the two apart.
  constexpr std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
  // The range is tested after rounding. 2^31 - 0.5 is a tie that goes to the even 2^31, which is
  // out of range, while -2^31 - 0.5 goes to the even -2^31, which fits.
  const std::array<Case, 8> cases = {{{2.5, 2, 0},
                                      {3.5, 4, 0},
                                      {-2.5, -2, 0},
                                      {-0x1p31, smallest, 0},
                                      {-0x1p31 - 0.5, smallest, 0},
                                      {0x1p31 - 0.5, smallest, fault_invalid},
                                      {0x1p31, smallest, fault_invalid},
                                      {-0x1p31 - 1.0, smallest, fault_invalid}}};
  with_arith(GetParam(), [&](auto& arith) {
    for (const Case& c : cases) {
      arith.take_faults();
      EXPECT_EQ(arith.to_int32(arith.load(hold(c.value))), c.expected) << c.value;
      EXPECT_EQ(arith.take_faults(), c.faults) << c.value;
    }
  });
}

TEST_P(EdgeCases, LessThanIsStrict) {
  struct Case {
    Real a, b;
    bool less;
  };
  // Zeros of either sign are equal, and the last pair are neighbouring Reals, the smallest
  // difference there is at 1.5.
  const std::array<Case, 4> cases = {{{1.5F, 1.5F, false},
                                      {-0.0F, 0.0F, false},
                                      {0.0F, -0.0F, false},
                                      {1.5F, 1.5F + 0x1p-23F, true}}};
  with_arith(GetParam(), [&](auto& arith) {
    for (const Case& c : cases) {
      EXPECT_EQ(arith.less_than(arith.load(hold(c.a)), arith.load(hold(c.b))), c.less)
          << c.a << " < " << c.b;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Backends, EdgeCases, ::testing::ValuesIn(backend_kinds()),
                         [](const ::testing::TestParamInfo<ArithKind>& kind) {
                           return std::string(arith_name(kind.param));
                         });

}  // namespace
}  // namespace talvo::testing
