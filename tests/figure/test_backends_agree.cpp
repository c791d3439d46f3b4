#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/orbit.hpp"
#include "support/predecessor.hpp"
#include "support/reference_figures.hpp"

namespace talvo {
namespace {

struct OrbitCase {
  std::string name;
  std::uint32_t state;  // the figure's draw
  bool spirals_in;      // into the denormals, where native rounding often cannot decide
};

void PrintTo(const OrbitCase& c, std::ostream* out) {
  *out << c.name << " (state 0x" << std::hex << std::uppercase << c.state << ')';
}

// Long enough to reach the far excursions of parameters near 1, the orbits that
// spiral into the denormals and, for a = 1, the rest at (2^25, 0) after 8,099,654
// steps; the sanitizer build takes fewer.
constexpr long steps = TALVO_ORBIT_STEPS;

std::string point_in_hex(const ProgramState& s) {
  char text[48];
  std::snprintf(text, sizeof text, "x 0x%08X y 0x%08X w 0x%08X", real_bits(s.x), real_bits(s.y),
                real_bits(s.w));
  return text;
}

// Steps the figure on two backends side by side, each with its own way of stepping,
// and fails at the first point where they differ.
class BackendsAgree : public ::testing::TestWithParam<OrbitCase> {
 protected:
  template <ArithBackend ArithP, class StepP, ArithBackend ArithQ, class StepQ>
  void expect_same_orbit(ArithP& p_arith, StepP step_p, ArithQ& q_arith, StepQ step_q) {
    ProgramState p = start(p_arith), q = start(q_arith);
    for (long i = 0; i < steps; ++i) {
      step_p(p, p_arith);
      step_q(q, q_arith);
      if (real_bits(p.x) != real_bits(q.x) || real_bits(p.y) != real_bits(q.y) ||
          real_bits(p.w) != real_bits(q.w)) {
        FAIL() << "step " << i + 1 << ": " << point_in_hex(p) << " against " << point_in_hex(q);
      }
    }
    EXPECT_EQ(p_arith.take_faults(), 0);
    EXPECT_EQ(q_arith.take_faults(), 0);
  }

  template <ArithBackend Arith>
  ProgramState start(Arith& arith) {
    ProgramState s;
    RandomState random{testing::predecessor(GetParam().state)};
    start_figure(s, random, arith);
    EXPECT_EQ(random.value, GetParam().state);
    return s;
  }

  // The software step as the program runs it: native where that is exact.
  static constexpr auto program_step = [](ProgramState& s, SoftArith& arith) {
    map_step(s, arith);
  };
};

TEST_P(BackendsAgree, NativeSoftwareStepIsTheExactOne) {
  SoftArith native, exact;
  expect_same_orbit(native, program_step, exact,
                    [](ProgramState& s, SoftArith& arith) { exact_map_step(s, arith); });
  RecordProperty("exact_assignments", std::to_string(native.exact_assignments()));
  if (GetParam().spirals_in) {
    EXPECT_GT(native.exact_assignments(), 0U);
  }
}

#if TALVO_HAVE_X87
TEST_P(BackendsAgree, SoftwareStepMatchesTheX87Unit) {
  SoftArith soft;
  X87Arith x87;
  expect_same_orbit(soft, program_step, x87,
                    [](ProgramState& s, X87Arith& arith) { map_step(s, arith); });
}
#endif

// The extreme parameters; a = 0.75 and 0.875, whose orbits spiral into the denormals
// and send tens of thousands of assignments down the exact path; the first figures of
// the readings 12:34:56.78 and 0, and the generator's next draws after them.
INSTANTIATE_TEST_SUITE_P(
    Orbits, BackendsAgree,
    ::testing::Values(
        OrbitCase{"a_is_one", 0xFFFFFF, false}, OrbitCase{"a_just_below_one", 0xFFFFFD, false},
        OrbitCase{"a_is_three_quarters", 0x000000, true},
        OrbitCase{"a_is_seven_eighths", 0x800000, true},
        OrbitCase{"reading_12_34_56_78", reference::at_12_34_56_78.figures[0].state, false},
        OrbitCase{"its_second_figure", reference::at_12_34_56_78.figures[1].state, false},
        OrbitCase{"its_third_figure", reference::at_12_34_56_78.figures[2].state, false},
        OrbitCase{"reading_midnight", reference::at_midnight.figures[0].state, false},
        OrbitCase{"midnight_draw_2", 0x5B8E7A, false},
        OrbitCase{"midnight_draw_3", 0x1B5B55, false},
        OrbitCase{"midnight_draw_4", 0xB520C4, false},
        OrbitCase{"midnight_draw_5", 0x0C4C77, false}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace talvo
