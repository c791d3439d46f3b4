/*
 * Runs the figure program's generator, figure start and map step on one arithmetic backend and
 * compares the results with reference data as bit patterns. check_reference_trace picks the
 * backend once and hands it to four checks in turn. A ProgramState is set up either by
 * start_figure, fed from a RandomState, or by start_orbit, fed with given parameters; map_step
 * then advances it in place. check_backend_choice stands apart: it compares the selection
 * functions with what the properties of long double imply, and computes no figure.
 */
#include "trace_check.hpp"

#include <array>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/figure.hpp"
#include "figure/orbit.hpp"
#include "support/predecessor.hpp"
#include "support/reference_figures.hpp"

namespace talvo::portable {
namespace {

// Both figures are needed: IEEE quadruple precision shares the maximum exponent 16384 but has 113
// significant bits, while a long double that is only a double has 53 bits and 1024.
constexpr bool long_double_is_x87_format = std::numeric_limits<long double>::digits == 64 &&
                                           std::numeric_limits<long double>::max_exponent == 16384;

using reference::first_points;

using testing::predecessor;

// A figure started as if the generator had just drawn `state`.
template <ArithBackend Arith>
ProgramState figure_of_state(std::uint32_t state, Arith& arith) {
  // start_figure advances the generator before using it, so the generator is set one step behind
  // and arrives at `state` itself.
  RandomState random{predecessor(state)};
  ProgramState s;
  start_figure(s, random, arith);
  return s;
}

template <ArithBackend Arith>
void check_first_figure(Arith& arith, Report& report) {
  ProgramState s = figure_of_state(reference::at_12_34_56_78.figures[0].state, arith);
  report.expect_bits("first figure b", real_bits(s.b), reference::first_b);
  // Each point is compared before the step, so entry 0 is the starting point that start_figure
  // leaves, and entry i is reached after i steps.
  for (std::size_t i = 0; i < first_points.size(); ++i) {
    const std::string point = "point " + std::to_string(i);
    report.expect_bits(point + " x", real_bits(s.x), first_points[i].x);
    report.expect_bits(point + " y", real_bits(s.y), first_points[i].y);
    report.expect_bits(point + " w", real_bits(s.w), first_points[i].w);
    map_step(s, arith);
  }
}

// The seed from the clock reading and each known figure's parameters.
template <ArithBackend Arith>
void check_start_up(const reference::StartUp& start, Arith& arith, Report& report) {
  // The stages are compared in the order in which they feed each other, reading, seed, then
  // figures, so the first mismatch reported shows where the trace departs.
  const std::string at = "at " + std::string(start.time) + ": ";
  const Real reading = real_from_bits(start.reading_bits);
  report.expect_bits(at + "reading widened", double_bits(static_cast<double>(reading)),
                     start.widened_bits);
  RandomState random;
  seed_random(random, static_cast<double>(reading));
  report.expect_bits(at + "seeded state", random.value, start.seeded_state);

  ProgramState s;
  // One generator runs through all the figures: each start continues from the state the one before
  // left, so the entries must stay in the order in which they are drawn.
  for (std::size_t figure = 0; figure < start.figures.size(); ++figure) {
    start_figure(s, random, arith);
    const std::string name = at + "figure " + std::to_string(figure + 1);
    report.expect_bits(name + " state", random.value, start.figures[figure].state);
    report.expect_bits(name + " a", real_bits(s.a), start.figures[figure].a);
    report.expect_bits(name + " c", real_bits(s.c), start.figures[figure].c);
  }
}

// Each entry gets a generator of its own, so unlike the figures of a start-up these do not depend
// on each other or on their order.
template <ArithBackend Arith>
void check_parameters(Arith& arith, Report& report) {
  for (const reference::Parameters& p : reference::parameters) {
    const ProgramState s = figure_of_state(p.state, arith);
    const std::string name = "state " + std::to_string(p.state);
    report.expect_bits(name + " a", real_bits(s.a), real_bits(p.a));
    report.expect_bits(name + " c", real_bits(s.c), real_bits(p.c));
  }
}

// Figures chosen by their parameters, to their last known point.
template <ArithBackend Arith>
void check_chosen_figures(Arith& arith, Report& report) {
  for (const reference::ChosenFigure& chosen : reference::chosen_figures) {
    ProgramState s;
    start_orbit(s, Figure{.a = chosen.a, .b = chosen.b, .x0 = chosen.x0, .y0 = chosen.y0}, arith);
    // The starting point counts as point 0, so a last point of 3 would take three steps. Only the
    // end is compared, since every step builds on the rounded result of the one before.
    for (std::uint64_t i = 0; i < reference::chosen_figure_last_point; ++i) map_step(s, arith);
    const std::string name = "a " + std::to_string(chosen.a) + " point " +
                             std::to_string(reference::chosen_figure_last_point);
    report.expect_bits(name + " x", real_bits(s.x), chosen.last.x);
    report.expect_bits(name + " y", real_bits(s.y), chosen.last.y);
    report.expect_bits(name + " w", real_bits(s.w), chosen.last.w);
  }
}

}  // namespace

void check_backend_choice(Report& report) {
  // Software is the faster wherever native operations stand in for its steps.
  const ArithKind native =
      long_double_is_x87_format && !SoftArith::native_stand_ins ? ArithKind::x87 : ArithKind::soft;
  std::cout << "long double: " << std::numeric_limits<long double>::digits
            << " significant bits; automatic backend: " << arith_name(choose_arith(false)) << '\n';
  report.expect(x87_available == long_double_is_x87_format,
                [] { return std::string("x87 backend built without the x87 format or left out"); });
  report.expect(choose_arith(false) == native, [] {
    return "automatic choice is " + std::string(arith_name(choose_arith(false)));
  });
  report.expect(choose_arith(true) == ArithKind::soft,
                [] { return std::string("software requested, yet not chosen"); });
  for (const ArithKind requested : {ArithKind::x87, ArithKind::soft}) {
    const std::string_view ran = with_arith(requested, [](auto& arith) { return arith.name; });
    // A request for x87 on a build without it is expected to fall back to software rather than
    // fail; a request for software must be met everywhere.
    const ArithKind expected = x87_available ? requested : ArithKind::soft;
    report.expect(ran == arith_name(expected), [&] {
      return "asked for " + std::string(arith_name(requested)) + ", ran " + std::string(ran);
    });
  }
}

void check_reference_trace(Report& report) {
  with_arith(choose_arith(false), [&report](auto& arith) {
    for (const reference::StartUp& start : reference::start_ups)
      check_start_up(start, arith, report);
    check_first_figure(arith, report);
    check_parameters(arith, report);
    check_chosen_figures(arith, report);
    // The four checks share this backend object, so one look at its faults after the last of them
    // covers the whole trace, though it cannot tell which check raised one.
    report.expect(arith.take_faults() == 0,
                  [] { return std::string("faults raised on the trace"); });
  });
}

}  // namespace talvo::portable
