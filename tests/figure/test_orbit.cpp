#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "figure/orbit.hpp"
#include "reference_trace.hpp"
#include "support/backends.hpp"
#include "support/predecessor.hpp"

namespace talvo {
namespace {

using reference::PointBits;

PointBits bits_of(const ProgramState& s) {
  return {real_bits(s.x), real_bits(s.y), real_bits(s.w)};
}

using testing::predecessor;

template <class Arith>
class Orbit : public ::testing::Test {
 protected:
  Arith m;
  ProgramState s;
  RandomState random;

  // Starts a figure whose draw produces `state`.
  void start_at_state(std::uint32_t state) {
    random.value = predecessor(state);
    start_figure(s, random, m);
    ASSERT_EQ(random.value, state);
  }
};
TYPED_TEST_SUITE(Orbit, testing::Backends, testing::BackendName);

TYPED_TEST(Orbit, ReproducesTheReferenceTraceFromTheClockReading) {
  const Real reading = real_from_bits(reference::reading_bits);
  ASSERT_EQ(reading, 45296.78125F);
  ASSERT_EQ(double_bits(static_cast<double>(reading)), reference::widened_reading_bits);
  seed_random(this->random, static_cast<double>(reading));
  ASSERT_EQ(this->random.value, reference::seeded_state);

  for (std::size_t figure = 0; figure < reference::figures.size(); ++figure) {
    start_figure(this->s, this->random, this->m);
    EXPECT_EQ(this->random.value, reference::figures[figure].state) << "figure " << figure + 1;
    EXPECT_EQ(real_bits(this->s.a), reference::figures[figure].a) << "figure " << figure + 1;
    if (figure != 0) continue;
    EXPECT_EQ(real_bits(this->s.b), reference::first_b);
    EXPECT_EQ(real_bits(this->s.c), reference::first_c);
    for (std::size_t i = 0; i < reference::first_points.size(); ++i) {
      EXPECT_EQ(bits_of(this->s), reference::first_points[i]) << "point " << i;
      map_step(this->s, this->m);
    }
  }
  EXPECT_EQ(this->m.take_faults(), 0);
}

TYPED_TEST(Orbit, MidnightSeedsStateZeroAndItsKnownFirstFigure) {
  seed_random(this->random, 0.0);
  start_figure(this->s, this->random, this->m);
  EXPECT_EQ(real_bits(this->s.a), 0x3F70E7B1U);
  EXPECT_EQ(real_bits(this->s.c), 0x3DF184F0U);
}

TYPED_TEST(Orbit, ParameterFollowsTheDrawnState) {
  struct Case {
    std::uint32_t state;
    float a;
    float c;
  };
  const std::array<Case, 7> cases = {{{0, 0.75F, 0.5F},
                                      {1, 0.75F, 0.5F},
                                      {2, 0.75F, 0.5F},
                                      {3, 0.75F + 0x1p-24F, 0.5F - 0x1p-23F},
                                      {16777213, 1.0F - 0x1p-24F, 0x1p-23F},
                                      {16777214, 1.0F, 0.0F},
                                      {16777215, 1.0F, 0.0F}}};
  for (const Case& c : cases) {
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
      map_step(this->s, this->m);
    }
  }
}

TYPED_TEST(Orbit, EveryFigureStartsAfreshWhateverTheLastLeft) {
  this->start_at_state(0x62A1C3);
  for (int i = 0; i < 1000; ++i) map_step(this->s, this->m);
  start_figure(this->s, this->random, this->m);
  EXPECT_EQ(real_bits(this->s.x), 0U);
  EXPECT_EQ(real_bits(this->s.y), 0x4141999AU);
  EXPECT_EQ(real_bits(this->s.w), 0U);  // +0, not -0
}

TYPED_TEST(Orbit, ParameterOneComesToRestAtItsFixedPoint) {
  this->start_at_state(16777215);
  for (int i = 0; i < 8'099'654; ++i) map_step(this->s, this->m);
  EXPECT_EQ(this->s.x, 33554432.0F);
  EXPECT_EQ(this->s.y, 0.0F);
  EXPECT_EQ(this->m.take_faults(), 0);
}

TEST(Random, SeedingKeepsTheLowByteAndTakesBits32To63) {
  RandomState random;
  seed_random(random, 0.0);
  EXPECT_EQ(random.value, 0U);
  EXPECT_EQ(random_unit(random), 0.764141261577606201171875F);
  EXPECT_EQ(random.value, 0xC39EC3U);
  random.value = 0xABCDEF;
  seed_random(random, double_from_bits(0x40E61E1912345678));  // low half ignored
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
  do {
    advance_random(random);
    ++steps;
  } while (random.value != 0);
  EXPECT_EQ(steps, 1U << 24);
}

TEST(Random, UnitIsTheNewStateOver2To24AndNeverOne) {
  for (std::uint32_t state : {0U, 1U, 0xABCDEFU, 0xFFFFFFU}) {
    RandomState random{predecessor(state)};
    EXPECT_EQ(random_unit(random), static_cast<float>(state) * 0x1p-24F) << state;
  }
  RandomState random{predecessor(0xFFFFFF)};
  EXPECT_EQ(random_unit(random), 1.0F - 0x1p-24F);
}

}  // namespace
}  // namespace talvo
