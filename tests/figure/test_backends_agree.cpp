#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "figure/arith/arith.hpp"
#include "figure/orbit.hpp"
#include "support/predecessor.hpp"
#include "support/reference_figures.hpp"

namespace talvo {
namespace {

#if TALVO_HAVE_X87

struct OrbitCase {
  std::string name;
  std::uint32_t state;  // the figure's draw
};

void PrintTo(const OrbitCase& c, std::ostream* out) {
  *out << c.name << " (state 0x" << std::hex << std::uppercase << c.state << ')';
}

// Steps long enough to reach the far excursions of parameters near 1 and, for a = 1,
// the orbit's rest at (2^25, 0) after 8,099,654 steps.
constexpr long steps = 10'000'000;

class BackendsAgree : public ::testing::TestWithParam<OrbitCase> {};

TEST_P(BackendsAgree, OnEveryPointOfALongOrbit) {
  X87Arith x87;
  SoftArith soft;
  ProgramState on_x87, in_software;
  const std::uint32_t preceding = testing::predecessor(GetParam().state);
  RandomState random_x87{preceding}, random_soft{preceding};
  start_figure(on_x87, random_x87, x87);
  start_figure(in_software, random_soft, soft);
  ASSERT_EQ(random_x87.value, GetParam().state);
  for (long i = 0; i < steps; ++i) {
    map_step(on_x87, x87);
    map_step(in_software, soft);
    if (real_bits(on_x87.x) != real_bits(in_software.x) ||
        real_bits(on_x87.y) != real_bits(in_software.y) ||
        real_bits(on_x87.w) != real_bits(in_software.w)) {
      FAIL() << std::hex << std::uppercase << "step " << std::dec << i + 1 << ": x87 x 0x"
             << real_bits(on_x87.x) << " y 0x" << real_bits(on_x87.y) << ", soft x 0x"
             << real_bits(in_software.x) << " y 0x" << real_bits(in_software.y);
    }
  }
  EXPECT_EQ(x87.take_faults(), 0);
  EXPECT_EQ(soft.take_faults(), 0);
}

// The extreme parameters, and the first figures of the readings 12:34:56.78 and 0.
INSTANTIATE_TEST_SUITE_P(
    Orbits, BackendsAgree,
    ::testing::Values(OrbitCase{"a_is_one", 0xFFFFFF}, OrbitCase{"a_just_below_one", 0xFFFFFD},
                      OrbitCase{"a_is_three_quarters", 0x000000},
                      OrbitCase{"reading_12_34_56_78", reference::at_12_34_56_78.figures[0].state},
                      OrbitCase{"reading_midnight", reference::at_midnight.figures[0].state}),
    [](const auto& test_case) { return test_case.param.name; });

#endif

}  // namespace
}  // namespace talvo
