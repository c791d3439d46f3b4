#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "figure/arith/backend.hpp"
#include "figure/driver.hpp"
#include "support/backends.hpp"
#include "support/fake_services.hpp"

namespace talvo {
namespace {

using testing::ErrorRaised;
using testing::FakeServices;
using testing::ProgramEnded;
using testing::ScriptExhausted;

// The contracts refuse a service set or a backend that lacks an operation or gives
// it another type; the real ones are checked wherever the driver runs on them.
struct WithoutPoll : FakeServices {
  void poll_key() = delete;
};
struct ClockInDoubles : FakeServices {
  double seconds_since_midnight() { return 0; }
};
struct WithoutFaults : SoftArith {
  void take_faults() = delete;
};
static_assert(DriverServices<FakeServices>);
static_assert(!DriverServices<WithoutPoll>);
static_assert(!DriverServices<ClockInDoubles>);
static_assert(!TakesTurns<FakeServices>);
static_assert(ArithBackend<SoftArith>);
static_assert(!ArithBackend<WithoutFaults>);

// A platform that needs turns: one falls due at every `turn_every`-th reading.
struct TurnTakingServices : FakeServices {
  std::size_t turn_every = 1;
  std::size_t readings_taken = 0;
  bool due = false;

  Real seconds_since_midnight() {
    if (++readings_taken % turn_every == 0) due = true;
    return FakeServices::seconds_since_midnight();
  }
  bool turn_is_due() const { return due; }
  void take_turn() {
    log.emplace_back("turn");
    due = false;
  }
};
static_assert(TakesTurns<TurnTakingServices>);

// Runs until the program ends or the clock script runs out.
template <ArithBackend Arith, class Services>
void run_until_the_end(ProgramState& s, RandomState& random, Arith& arith, Services& services) {
  try {
    run_program(s, random, arith, services);
  } catch (const ProgramEnded&) {
  } catch (const ScriptExhausted&) {
  }
}

template <ArithBackend Arith>
class Driver : public ::testing::Test {
 protected:
  Arith arith;
  FakeServices services;
  ProgramState s;
  RandomState random;

  void run() { run_until_the_end(s, random, arith, services); }
  // The log from the first figure's start on, skipping the start-up.
  std::vector<std::string> log_after_start_up() const {
    const auto& log = services.log;
    return {log.begin() + 20, log.end()};
  }
};
TYPED_TEST_SUITE(Driver, testing::Backends, testing::BackendName);

TYPED_TEST(Driver, StartsUpThenPlotsStepsAndEndsOnAKey) {
  this->services.readings = {45296.78125F};
  this->services.repeat_last = 10;
  this->services.key_at_polls = {2};
  this->run();

  std::vector<std::string> expected = {"mode 8", "clear", "read 45296.78"};
  const int colours[16] = {0, 8, 7, 15, 4, 12, 6, 14, 10, 2, 11, 3, 9, 1, 5, 13};
  for (int attribute = 0; attribute < 16; ++attribute) {
    expected.push_back(fmt::format("palette {} {}", attribute, colours[attribute]));
  }
  expected.insert(expected.end(),
                  {"window -30 -15 30 15", "clear", "read 45296.78", "read 45296.78",
                   "read 45296.78", "plot 0 12.1 1", "poll", "read 45296.78", "read 45296.78",
                   "plot 12.097581 10.543701 2", "poll", "end"});
  EXPECT_EQ(this->services.log, expected);
  // The key ended the program after its point was plotted and the map stepped.
  EXPECT_EQ(this->s.point_count, 2U);
  EXPECT_EQ(real_bits(this->s.x), 0x41A8AEAFU);
  EXPECT_EQ(this->random.value, 0x62A1C3U);
}

TYPED_TEST(Driver, AReadingEqualToTheLimitDoesNotEndAFigure) {
  this->services.readings = {0x1p20F,       1000.0F,       1300.0F, 1300.0F,
                             1300.0078125F, 1300.0078125F, 2000.0F};
  this->run();
  EXPECT_EQ(
      this->log_after_start_up(),
      (std::vector<std::string>{"clear", "read 1000", "read 1300", "read 1300", "plot 0 12.1 1",
                                "poll", "read 1300.0078", "read 1300.0078", "clear", "read 2000"}));
}

// A tick may come between a pass's two readings, so that only one of them changes.
TYPED_TEST(Driver, FiguresStartedJustBeforeTheLastFiveMinutesEndAtTheirLimitOrAtMidnight) {
  struct Case {
    Real start_time;
    Real last_point_readings[2];
    Real ending_readings[2];
  };
  const Case cases[] = {
      // 23:54:59.98 ends at 23:59:59.99
      {86099.9765625F, {86399.9765625F, 86399.9765625F}, {86399.9921875F, 86399.9921875F}},
      {86099.9765625F, {86399.9765625F, 86399.9921875F}, {86399.9921875F, 86399.9921875F}},
      // 23:54:59.99 runs to midnight
      {86099.9921875F, {86399.9921875F, 86399.9921875F}, {0.0F, 0.0F}},
      {86099.9921875F, {86399.9921875F, 86399.9921875F}, {86399.9921875F, 0.0F}},
  };
  for (const Case& c : cases) {
    this->services = FakeServices{};
    this->s = ProgramState{};
    this->services.readings = {1.0F,
                               c.start_time,
                               c.last_point_readings[0],
                               c.last_point_readings[1],
                               c.ending_readings[0],
                               c.ending_readings[1]};
    this->run();
    const auto log = this->log_after_start_up();
    ASSERT_EQ(log.size(), 9U) << c.start_time << " " << c.ending_readings[1];
    EXPECT_EQ(log[4], "plot 0 12.1 1");
    EXPECT_EQ(log[8], "clear");
  }
}

TYPED_TEST(Driver, KeepsTheScreenBlankAndKeysWaitingUntilFiveMinutesPastMidnight) {
  this->services.readings = {0.0F};
  for (Real r : {0.0F, 0.01F, 150.0F, 299.989990234375F}) {
    this->services.readings.insert(this->services.readings.end(), {r, r, r});
  }
  this->services.readings.insert(this->services.readings.end(), {300.0F, 300.0F, 300.0F});
  this->services.key_at_polls = {1};
  this->run();

  EXPECT_EQ(this->services.count("plot"), 1U);
  EXPECT_EQ(this->services.count("poll"), 1U);
  EXPECT_EQ(this->services.count("clear"), 1U + 5U);
  EXPECT_EQ(this->services.log.back(), "end");
  // One draw for each of the five passes of the figure loop.
  RandomState expected{0};
  for (int i = 0; i < 5; ++i) advance_random(expected);
  EXPECT_EQ(this->random.value, expected.value);
}

TYPED_TEST(Driver, CountsPointsAcrossFigures) {
  this->services.readings = {5000.0F, 5000.0F};
  this->services.readings.insert(this->services.readings.end(), 2000, 5000.0F);
  this->services.readings.insert(this->services.readings.end(), 5, 9000.0F);
  this->services.key_at_polls = {1001};
  this->run();

  EXPECT_EQ(this->s.point_count, 1001U);
  const auto& log = this->services.log;
  const auto last_plot = std::find_if(log.rbegin(), log.rend(),
                                      [](const std::string& e) { return e.starts_with("plot"); });
  EXPECT_EQ(*last_plot, "plot 0 12.1 9");  // first point of the second figure
  EXPECT_EQ(this->services.count("plot 0 12.1"), 2U);
}

// Turns come between two passes, or between figures, and the driver's calls and
// results are those of a run without them.
TYPED_TEST(Driver, TakesTurnsBetweenPassesUnseen) {
  const auto script = [](FakeServices& scripted) {
    scripted.readings = {5000.0F, 5000.0F};
    scripted.readings.insert(scripted.readings.end(), 200, 5000.0F);
    scripted.readings.insert(scripted.readings.end(), {9000.0F, 9000.0F, 100.0F, 100.0F, 100.0F});
    scripted.readings.insert(scripted.readings.end(), 100, 9000.0F);
    scripted.key_at_polls = {130};
  };
  script(this->services);
  this->run();
  for (const std::size_t turn_every : {1, 2, 3, 64}) {
    TurnTakingServices turns;
    script(turns);
    turns.turn_every = turn_every;
    ProgramState state;
    RandomState random_state;
    TypeParam run_arith;
    run_until_the_end(state, random_state, run_arith, turns);

    std::vector<std::string> unseen;
    for (std::size_t i = 0; i < turns.log.size(); ++i) {
      if (turns.log[i] != "turn") {
        unseen.push_back(turns.log[i]);
        continue;
      }
      const bool after_a_pass = turns.log[i - 1] == "poll";
      const bool before_a_figure = turns.log[i + 1] == "clear";
      EXPECT_TRUE(after_a_pass || before_a_figure) << turn_every << " at " << i;
    }
    EXPECT_EQ(unseen, this->services.log) << turn_every;
    EXPECT_GE(turns.count("turn"), 120 / turn_every) << turn_every;
    EXPECT_EQ(state.point_count, this->s.point_count);
    EXPECT_EQ(real_bits(state.x), real_bits(this->s.x));
    EXPECT_EQ(random_state.value, this->random.value);
  }
}

// In the minutes after midnight no point is drawn, yet the platform has its turns.
TYPED_TEST(Driver, TakesTurnsWhileTheScreenStaysBlank) {
  TurnTakingServices turns;
  turns.readings = {100.0F};
  turns.repeat_last = 30;
  run_until_the_end(this->s, this->random, this->arith, turns);
  EXPECT_EQ(turns.count("plot"), 0U);
  EXPECT_GE(turns.count("turn"), 5U);
}

// A point this far out overflows the step, and a real plot of it faults too.
TYPED_TEST(Driver, FaultsEndTheProgramBeforeThePollThePlotsFirst) {
  for (const bool plot_faults : {false, true}) {
    this->services = {};
    this->services.plot_faults = plot_faults;
    this->s.b = 1.0F;
    this->s.y = FLT_MAX;
    this->s.w = FLT_MAX;
    try {
      draw_point(this->s, this->arith, this->services);
      FAIL() << "the overflow was not raised";
    } catch (const ErrorRaised& raised) {
      EXPECT_EQ(raised.error, RunTimeError::overflow);
      EXPECT_EQ(raised.where, plot_faults ? place::plot_point : place::map_step);
    }
    EXPECT_EQ(this->services.count("poll"), 0U);
    EXPECT_EQ(this->arith.take_faults() == 0, !plot_faults) << "the step's fault was not taken";
  }
}

// Each of the step's assignments overflowing by itself, from finite values: whichever
// it is, the program ends with the overflow at the step.
TYPED_TEST(Driver, AnOverflowAtAnyAssignmentOfTheStepEndsTheProgram) {
  struct Case {
    const char* overflowing;
    ProgramState s;
  };
  const Case cases[] = {
      {"x", {.b = 1.0F, .y = FLT_MAX, .w = FLT_MAX}},
      {"x2", {.a = 0.9F, .b = 1.0F, .c = 0.2F, .y = 2e19F}},
      {"w", {.a = 1e30F, .b = 1.0F, .y = 1e10F}},
      {"y", {.a = FLT_MAX, .x = -FLT_MAX, .w = 1.0F}},
  };
  for (const Case& c : cases) {
    this->services = {};
    this->s = c.s;
    try {
      draw_point(this->s, this->arith, this->services);
      ADD_FAILURE() << "the overflow of " << c.overflowing << " was not raised";
    } catch (const ErrorRaised& raised) {
      EXPECT_EQ(raised.error, RunTimeError::overflow) << c.overflowing;
      EXPECT_EQ(raised.where, place::map_step) << c.overflowing;
    }
  }
}

}  // namespace
}  // namespace talvo
