/*
 * Holds the figure's recurrence and its random generator to known values, by bit pattern where the
 * sign of a zero matters. The orbit tests run once for each backend type: start_at_state puts the
 * generator one step before a wanted state, start_figure draws from it and sets the parameters and
 * first point, and map_step moves the same ProgramState on. Faults gather in the fixture's
 * arithmetic, so one take_faults at the end answers for a whole run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "figure/arith/backend.hpp"
#include "figure/orbit.hpp"
#include "support/backends.hpp"
#include "support/predecessor.hpp"
#include "support/reference_figures.hpp"

namespace talvo {
namespace {

using reference::PointBits;

// Bit patterns rather than values, so that +0 and -0 count as different.
PointBits bits_of(const ProgramState& s) {
  return {real_bits(s.x), real_bits(s.y), real_bits(s.w)};
}

using testing::predecessor;

template <ArithBackend Arith>
class Orbit : public ::testing::Test {
 protected:
  Arith arith;
  ProgramState s;
  RandomState random;

  // Starts a figure whose draw produces `state`.
  void start_at_state(std::uint32_t state) {
    random.value = predecessor(state);
    start_figure(s, random, arith);
    // Holds only if start_figure draws once; a second draw would leave the generator past `state`.
    ASSERT_EQ(random.value, state);
  }
};
TYPED_TEST_SUITE(Orbit, testing::Backends, testing::BackendName);

TYPED_TEST(Orbit, SeedsTheReferenceFiguresFromTheirClockReadings) {
  for (const reference::StartUp& start : reference::start_ups) {
    const std::string at = "at " + std::string(start.time);
    const Real reading = real_from_bits(start.reading_bits);
    // The table's text must spell the Real's exact value: a shortened decimal would parse to a
    // nearby double and compare unequal.
    EXPECT_EQ(static_cast<double>(reading),
              std::strtod(std::string(start.reading).c_str(), nullptr))
        << at;
    EXPECT_EQ(double_bits(static_cast<double>(reading)), start.widened_bits) << at;
    this->random = RandomState{};  // seeding keeps the low byte of what was there
    seed_random(this->random, static_cast<double>(reading));
    EXPECT_EQ(this->random.value, start.seeded_state) << at;
    // No new seed between figures: each draw goes on from the state the last one left, so the
    // table's order matters.
    for (std::size_t figure = 0; figure < start.figures.size(); ++figure) {
      start_figure(this->s, this->random, this->arith);
      const std::string name = at + ", figure " + std::to_string(figure + 1);
      EXPECT_EQ(this->random.value, start.figures[figure].state) << name;
      EXPECT_EQ(real_bits(this->s.a), start.figures[figure].a) << name;
      EXPECT_EQ(real_bits(this->s.c), start.figures[figure].c) << name;
    }
  }
  EXPECT_EQ(this->arith.take_faults(), 0);
}

TYPED_TEST(Orbit, ReproducesTheReferenceTrace) {
  this->start_at_state(reference::at_12_34_56_78.figures[0].state);
  EXPECT_EQ(real_bits(this->s.b), reference::first_b);
  for (std::size_t i = 0; i < reference::first_points.size(); ++i) {
    EXPECT_EQ(bits_of(this->s), reference::first_points[i]) << "point " << i;
    map_step(this->s, this->arith);
  }
  EXPECT_EQ(this->arith.take_faults(), 0);
}

TYPED_TEST(Orbit, ParameterFollowsTheDrawnState) {
  for (const reference::Parameters& c : reference::parameters) {
    this->start_at_state(c.state);
    EXPECT_EQ(this->s.a, c.a) << "state " << c.state;
    EXPECT_EQ(this->s.c, c.c) << "state " << c.state;
  }
}

TYPED_TEST(Orbit, ExtremeParametersGiveTheirKnownFirstPoints) {
  struct Case {
    std::uint32_t state;
    std::array<std::array<float, 2>, 4> points;
  };
  // The largest draw gives a = 1, the smallest a = 0.75. With x_old = 0 the second y is w itself:
  // 12.0976 for a = 1; for a = 0.75, a x = 9.0732 plus 0.4966 from the rational term, 9.5698.
  const std::array<Case, 2> cases = {{
      {16777215,
       {{{0.0F, 12.1F},
         {12.0975809F, 12.0975809F},
         {24.1927433F, 12.0951624F},
         {36.2854881F, 12.0927448F}}}},
      {0,
       {{{0.0F, 12.1F},
         {12.0975809F, 9.56979275F},
         {19.1376724F, 2.75431156F},
         {17.6056538F, -5.43504047F}}}},
  }};
  for (const Case& c : cases) {
    this->start_at_state(c.state);
    for (const auto& [x, y] : c.points) {
      EXPECT_EQ(this->s.x, x) << "state " << c.state;
      EXPECT_EQ(this->s.y, y) << "state " << c.state;
      map_step(this->s, this->arith);
    }
  }
}

TYPED_TEST(Orbit, EveryFigureStartsAfreshWhateverTheLastLeft) {
  this->start_at_state(reference::at_12_34_56_78.figures[0].state);
  for (int i = 0; i < 1000; ++i) map_step(this->s, this->arith);
  start_figure(this->s, this->random, this->arith);
  EXPECT_EQ(real_bits(this->s.x), 0U);
  EXPECT_EQ(real_bits(this->s.y), 0x4141999AU);
  EXPECT_EQ(real_bits(this->s.w), 0U);  // +0, not -0
}

// Unrounded, x would only approach about 60,500, as y shrinks by b each step. Rounding keeps y
// from shrinking, so x climbs on to 2^25, where Reals lie 4 apart: an advance b y below 2 is
// rounded away, y becomes 0 and x stays put.
TYPED_TEST(Orbit, ParameterOneComesToRestAtItsFixedPoint) {
  this->start_at_state(16777215);
  for (int i = 0; i < 8'099'654; ++i) map_step(this->s, this->arith);
  EXPECT_EQ(this->s.x, 33554432.0F);
  EXPECT_EQ(this->s.y, 0.0F);
  EXPECT_EQ(this->arith.take_faults(), 0);
}

TEST(Random, SeedingKeepsTheLowByteAndTakesBits32To63) {
  RandomState random;
  seed_random(random, 0.0);
  EXPECT_EQ(random.value, 0U);
  EXPECT_EQ(random_unit(random), 0.764141261577606201171875F);
  EXPECT_EQ(random.value, 0xC39EC3U);
  random.value = 0xABCDEF;
  seed_random(random, double_from_bits(0x40E61E1912345678));  // low half ignored
  // The high word's halves, 0x40E6 and 0x1E19, combine to 0x5EFF above the kept low byte 0xEF.
  EXPECT_EQ(random.value, 0x5EFFEFU);
}

TEST(Random, StepsFromZeroAsKnownAndHasFullPeriod) {
  RandomState random{0};
  for (std::uint32_t next : {12820163U, 6000250U, 1792853U, 11870404U, 806007U}) {
    advance_random(random);
    EXPECT_EQ(random.value, next);
  }
  random.value = 0;
  std::uint32_t steps = 0;
  // Tests after stepping, since the walk starts on the very state it waits for. A first return
  // after 2^24 steps means no state repeated on the way.
  do {
    advance_random(random);
    ++steps;
  } while (random.value != 0);
  EXPECT_EQ(steps, 1U << 24);
}

TEST(Random, UnitIsTheNewStateOver2To24AndNeverOne) {
  for (std::uint32_t state : {0U, 1U, 0xABCDEFU, 0xFFFFFFU}) {
    RandomState random{predecessor(state)};
    // Exact, as a state below 2^24 fits a Real's 24-bit significand.
    EXPECT_EQ(random_unit(random), static_cast<float>(state) * 0x1p-24F) << state;
  }
  RandomState random{predecessor(0xFFFFFF)};
  EXPECT_EQ(random_unit(random), 1.0F - 0x1p-24F);
}

}  // namespace
}  // namespace talvo
