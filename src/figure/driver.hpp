#pragma once
// The program's spine: start-up, then figures for ever, each a run of points until
// five minutes have passed or midnight has come, until a key ends the program.
//
// The driver reaches the screen, the clock and the keys only through `Services`
// (DriverServices), chosen at compile time, and computes on `Arith` (ArithBackend).

#include <cstdint>
#include <limits>

#include "figure/arith/arith_model.hpp"
#include "figure/arith/backend.hpp"
#include "figure/arith/native.hpp"
#include "figure/colouring.hpp"
#include "figure/orbit.hpp"
#include "figure/program_state.hpp"
#include "figure/random.hpp"
#include "figure/run_time_error.hpp"
#include "figure/services.hpp"

// Marks a function whose loop keeps a ProgramState in registers: GCC would pack
// neighbouring fields into vectors there and send some through memory on every
// step. Clang needs no telling.
#if defined(__GNUC__) && !defined(__clang__)
#define TALVO_STATE_IN_REGISTERS [[gnu::optimize("no-tree-slp-vectorize")]]
#else
#define TALVO_STATE_IN_REGISTERS
#endif

namespace talvo {

namespace driver_constant {
inline constexpr Real figure_seconds = 300.0F;
}  // namespace driver_constant

// Ends the program with the run-time error of any fault raised since the last check.
template <ArithBackend Arith, DriverServices Services>
void check_faults(Arith& arith, Services& services, ErrorPlace where) {
  if (const FaultFlags faults = arith.take_faults(); faults != 0) {
    services.raise_error(fault_error(faults), where);
  }
}

template <DriverServices Services>
void start_program(RandomState& random, Services& services) {
  services.set_screen_mode(graphics_screen_mode);
  services.clear_screen();
  seed_random(random, static_cast<double>(services.seconds_since_midnight()));
  for (std::int16_t attribute = 0; attribute < 16; ++attribute) {
    services.set_palette_entry(attribute, palette_permutation[static_cast<std::size_t>(attribute)]);
  }
  // Every figure of the program is seen through the same view.
  constexpr View view = figure_default::view;
  services.set_world_window(view.x1, view.y1, view.x2, view.y2);
}

template <ArithBackend Arith, DriverServices Services>
void begin_figure(ProgramState& s, RandomState& random, Arith& arith, Services& services) {
  services.clear_screen();
  start_figure(s, random, arith);
  check_faults(arith, services, place::start_figure);
  s.start_time = services.seconds_since_midnight();
}

// a + b < c and a < b in extended, natively where the backend allows it and that decides.
template <ArithBackend Arith>
[[gnu::always_inline]] inline bool sum_less_than(Arith& arith, Real a, Real b, Real c) {
  if constexpr (Arith::native_stand_ins) {
    if (const auto native = native::sum_less_than(a, b, c)) [[likely]]
      return *native;
  }
  return arith.less_than(arith.load(a) + arith.load(b), arith.load(c));
}
template <ArithBackend Arith>
[[gnu::always_inline]] inline bool less_than(Arith& arith, Real a, Real b) {
  if constexpr (Arith::native_stand_ins) {
    if (const auto native = native::less_than(a, b)) [[likely]]
      return *native;
  }
  return arith.less_than(arith.load(a), arith.load(b));
}

// The figure time test on two readings. The limit is the unrounded extended sum; a
// reading below 300 means the first minutes after midnight.
template <ArithBackend Arith>
[[gnu::always_inline]] inline bool figure_time_is_up_at(const ProgramState& s, Arith& arith,
                                                        Real r1, Real r2) {
  const bool e1 = sum_less_than(arith, s.start_time, driver_constant::figure_seconds, r1);
  const bool e2 = less_than(arith, r2, driver_constant::figure_seconds);
  return e1 || e2;
}

// The time test of a figure's passes, both readings taken on every pass. Its outcome
// depends only on the two readings and the figure's start: readings equal to those
// of a pass whose time was not up give the same comparisons, so they are made again
// only once a reading changes, every hundredth of a second. NaN equals nothing, so
// the first pass, and any NaN reading, compares in full.
class FigureTimeTest {
 public:
  template <ArithBackend Arith, DriverServices Services>
  [[gnu::always_inline]] bool is_up(const ProgramState& s, Arith& arith, Services& services) {
    const Real r1 = services.seconds_since_midnight();
    const Real r2 = services.seconds_since_midnight();
    if (r1 != r1_) [[unlikely]]
      return is_up_at(s, arith, r1, r2);
    if (r2 != r2_) [[unlikely]]
      return is_up_at(s, arith, r1, r2);
    return false;
  }

 private:
  template <ArithBackend Arith>
  bool is_up_at(const ProgramState& s, Arith& arith, Real r1, Real r2) {
    if (figure_time_is_up_at(s, arith, r1, r2)) return true;
    r1_ = r1;
    r2_ = r2;
    return false;
  }

  Real r1_ = std::numeric_limits<Real>::quiet_NaN(), r2_ = r1_;
};

// From finite operands, with divisors of at least 1, the only fault a map step can
// raise is an overflow at an assignment, which stores an infinity. Whichever it is,
// the step's last value, y, is then not finite: an infinite x or x2 makes w a NaN (c
// over an infinite divisor is 0, times the infinite x2), and such a w makes y one.
// So the fault flags, slow to read on the x87 unit, are looked at only then.
// After a native step y is tested as a value, as the step tests it, so that it stays
// in its vector register for the next step; an exact step leaves y in memory (the x87
// unit's store) or in an integer register (the software's bits), where its bits are
// tested at once.
template <ArithBackend Arith>
inline bool step_is_finite(const ProgramState& s) {
  if constexpr (Arith::native_stand_ins) return native::is_finite_value(s.y);
  return native::is_finite(s.y);
}

// Plots the current point and steps the map; false when the step may have faulted.
// The plot comes after the step, on a copy of the point: its frame store, whose
// address waits for two conversions, then no longer holds up the step's loads. The
// step's only fault stores an infinity and is looked at after the plot, so a plot
// fault is still the one reported first.
template <ArithBackend Arith, class Plotter>
[[gnu::always_inline]] inline bool point_then_step(ProgramState& s, Arith& arith,
                                                   Plotter& plotter) {
  const std::int16_t attribute = count_point(s);
  const Real x = s.x, y = s.y;
  map_step(s, arith);
  plotter.plot_point(x, y, attribute);
  return step_is_finite<Arith>(s);
}

// Plots the current point, steps the map and polls once; true when a key came.
template <ArithBackend Arith, DriverServices Services>
[[gnu::always_inline]] inline bool point_then_key(ProgramState& s, Arith& arith,
                                                  Services& services) {
  if (!point_then_step(s, arith, services)) [[unlikely]]
    check_faults(arith, services, place::map_step);
  return !services.poll_key().empty();
}

// One point, as the point loop draws it; ends the program on a key.
template <ArithBackend Arith, DriverServices Services>
void draw_point(ProgramState& s, Arith& arith, Services& services) {
  if (point_then_key(s, arith, services)) services.end_program();
}

// The points of a figure until its time is up (true), or until a turn is due on
// services that take turns (false); ends the program on a key. They are drawn from a
// copy of the state that nothing else can reach, so that the whole step stays in
// registers; `s` is written back whenever the loop is left, so that the next call
// goes on from the same point (its time test then compares the first pass in full).
template <ArithBackend Arith, DriverServices Services>
TALVO_STATE_IN_REGISTERS bool draw_figure(ProgramState& s, Arith& arith, Services& services) {
  ProgramState drawn = s;
  FigureTimeTest time_test;
  while (!time_test.is_up(drawn, arith, services)) {
    if (point_then_key(drawn, arith, services)) [[unlikely]] {
      s = drawn;
      services.end_program();
    }
    if constexpr (TakesTurns<Services>) {
      if (services.turn_is_due()) [[unlikely]] {
        s = drawn;
        return false;
      }
    }
  }
  s = drawn;
  return true;
}

// Out of line, so that the loop stays out of the function that takes the turns.
template <ArithBackend Arith, DriverServices Services>
[[gnu::noinline]] TALVO_STATE_IN_REGISTERS bool draw_figure_apart(ProgramState& s, Arith& arith,
                                                                  Services& services) {
  return draw_figure(s, arith, services);
}

// The points of a figure until its time is up, with the services' turns between two
// passes, where the driver cannot tell; the turns of a figure that ends at once (the
// minutes after midnight) are taken too.
template <ArithBackend Arith, DriverServices Services>
requires TakesTurns<Services>
void draw_figure_taking_turns(ProgramState& s, Arith& arith, Services& services) {
  for (bool time_is_up = false; !time_is_up;) {
    time_is_up = draw_figure_apart(s, arith, services);
    if (services.turn_is_due()) services.take_turn();
  }
}

// Never returns: the program ends through the services. The state is the caller's
// so that it can be looked at once the program has ended.
template <ArithBackend Arith, DriverServices Services>
[[noreturn]] void run_program(ProgramState& s, RandomState& random, Arith& arith,
                              Services& services) {
  start_program(random, services);
  for (;;) {
    begin_figure(s, random, arith, services);
    if constexpr (TakesTurns<Services>) {
      draw_figure_taking_turns(s, arith, services);
    } else {
      draw_figure(s, arith, services);
    }
  }
}

}  // namespace talvo
