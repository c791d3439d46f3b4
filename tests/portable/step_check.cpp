#include "step_check.hpp"

#include <array>
#include <cstdint>
#include <iostream>
#include <string>

#include "figure/arith/soft_arith.hpp"
#include "figure/arith/unit_settings.hpp"
#include "figure/orbit.hpp"
#include "support/predecessor.hpp"

namespace talvo::portable {
namespace {

// Enough for both spirals to pass through the stretch where native rounding most often
// cannot decide (from about step 266,000 of a = 0.75), and few enough for an emulator.
constexpr long steps = 600'000;

struct DrawnFigure {
  const char* name;
  std::uint32_t state;  // the figure's draw
  bool spirals_in;
};

constexpr std::array<DrawnFigure, 6> figures = {{{"a = 1", 0xFFFFFF, false},
                                                 {"a = 1 - 2^-24", 0xFFFFFD, false},
                                                 {"a = 0.75", 0x000000, true},
                                                 {"a = 0.875", 0x800000, true},
                                                 {"12:34:56.78", 0x62A1C3, false},
                                                 {"midnight", 0xC39EC3, false}}};

ProgramState figure_start(std::uint32_t state, SoftArith& arith) {
  RandomState random{testing::predecessor(state)};
  ProgramState s;
  start_figure(s, random, arith);
  return s;
}

std::string differing(const DrawnFigure& figure, long step) {
  return std::string(figure.name) + ": native and exact steps differ at step " +
         std::to_string(step);
}

// The first step at which the native and the exact step differ, 0 if none does.
long first_difference(const DrawnFigure& figure, SoftArith& native, SoftArith& exact) {
  ProgramState natively = figure_start(figure.state, native);
  ProgramState exactly = figure_start(figure.state, exact);
  for (long i = 1; i <= steps; ++i) {
    map_step(natively, native);
    exact_map_step(exactly, exact);
    if (real_bits(natively.x) != real_bits(exactly.x) ||
        real_bits(natively.y) != real_bits(exactly.y) ||
        real_bits(natively.w) != real_bits(exactly.w)) {
      return i;
    }
  }
  return 0;
}

void check_figure(const DrawnFigure& figure, Report& report) {
  SoftArith native, exact;
  if (const long step = first_difference(figure, native, exact); step != 0) {
    report.expect(false, [&] { return differing(figure, step); });
    return;
  }
  report.expect(native.take_faults() == 0 && exact.take_faults() == 0,
                [&] { return std::string(figure.name) + ": faults raised"; });
  const std::uint64_t exact_assignments = native.exact_assignments();
  std::cout << figure.name << ": " << steps << " steps alike, " << exact_assignments
            << " assignments evaluated exactly\n";
  report.expect(!figure.spirals_in || exact_assignments > 0,
                [&] { return std::string(figure.name) + ": the exact path was never taken"; });
}

// A library built for fast math flushes denormals for the thread that loads it: the
// native step then leaves the model on a spiral into them, until the settings are
// kept again. Where the unit has such a setting, that is shown first.
void check_unit_settings(Report& report) {
  const DrawnFigure& spiral = figures[2];
  SoftArith native, exact;
  if constexpr (unit::denormals_flushed != 0) {
    unit::write(unit::read() | unit::denormals_flushed);
    report.expect(!unit::settings_are_right(), [] { return std::string("flushing unnoticed"); });
    const long step = first_difference(spiral, native, exact);
    std::cout << spiral.name << " with denormals flushed: differs at step " << step << '\n';
    report.expect(step != 0, [] { return std::string("flushing changed no step"); });
#if TALVO_HAVE_X87
    unit::write_x87_control_word(0x027F);  // double precision, as some libraries set it
#endif
  }
  unit::keep_settings();
  report.expect(unit::settings_are_right(), [] { return std::string("settings not put right"); });
  const long kept = first_difference(spiral, native, exact);
  report.expect(kept == 0, [&] { return differing(spiral, kept) + " with the settings kept"; });
}

}  // namespace

void check_native_step(Report& report) {
  std::cout << "native stand-ins: " << (SoftArith::native_stand_ins ? "yes" : "no") << '\n';
  for (const DrawnFigure& figure : figures) check_figure(figure, report);
  check_unit_settings(report);
}

}  // namespace talvo::portable
