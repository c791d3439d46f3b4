// Nanoseconds per map step on each arithmetic backend, over several figures, measured
// side by side: each figure's orbit is continued segment by segment on the software
// backend, the x87 backend and a hand-written x87 loop of the same expressions (which
// the x87 backend should not exceed), in turn. Per figure and as the median over the
// figures: the software rate over the x87 rate, and how often the software step had
// to evaluate an assignment exactly. The last line is `ratio R`, that median.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "figure/arith/arith.hpp"
#include "figure/driver.hpp"
#include "figure/orbit.hpp"
#include "figure/program_state.hpp"
#include "figure/random.hpp"
#include "support/predecessor.hpp"

namespace talvo {
namespace {

constexpr long segment_steps = 1'000'000;
constexpr int segments = 7;

struct DrawnFigure {
  const char* name;
  std::uint32_t state;  // the figure's draw
};

// The extreme parameters, two orbits that spiral into the denormals, and the first
// figures of the readings 12:34:56.78 and 0 with the generator's next draws.
constexpr std::array<DrawnFigure, 9> figures = {{{"a = 1", 0xFFFFFF},
                                                 {"a = 1 - 2^-24", 0xFFFFFD},
                                                 {"a = 0.75", 0x000000},
                                                 {"a = 0.875", 0x800000},
                                                 {"12:34:56.78", 0x62A1C3},
                                                 {"its 2nd figure", 0x4A857A},
                                                 {"midnight", 0xC39EC3},
                                                 {"its 2nd figure", 0x5B8E7A},
                                                 {"its 3rd figure", 0x1B5B55}}};

ProgramState figure_start(std::uint32_t state) {
  RandomState random{testing::predecessor(state)};
  ProgramState s;
  SoftArith arith;
  start_figure(s, random, arith);
  return s;
}

// Continues `orbit` for a segment. The steps work on a copy that stays in registers,
// as the program's point loop keeps its state.
template <class Step>
TALVO_STATE_IN_REGISTERS double ns_per_step(ProgramState& orbit, Step step) {
  ProgramState s = orbit;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < segment_steps; ++i) step(s);
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  orbit = s;
  return elapsed.count() / segment_steps;
}

// The map step written out in long double, rounded to float at each assignment.
void hand_written_step(ProgramState& s) {
  using X = long double;
  s.x_old = s.x;
  s.x = static_cast<Real>(X{s.b} * s.y + s.w);
  s.x2 = static_cast<Real>(X{s.x} * s.x);
  s.w = static_cast<Real>(X{s.a} * s.x + X{s.c} / (X{1} + s.x2) * s.x2);
  s.y = static_cast<Real>(X{s.w} - s.x_old);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool same_point(const ProgramState& p, const ProgramState& q) {
  return real_bits(p.x) == real_bits(q.x) && real_bits(p.y) == real_bits(q.y);
}

struct FigureTimes {
  double soft_ns, x87_ns, hand_ns;
  double exact_per_million;  // assignments the software step evaluated exactly
};

// Medians over the segments, or nothing if the backends part ways or fault.
std::optional<FigureTimes> measure(const DrawnFigure& figure) {
  SoftArith soft;
  X87Arith x87;
  std::array<ProgramState, 3> orbits;
  orbits.fill(figure_start(figure.state));
  std::array<std::vector<double>, 3> times;
  for (int segment = 0; segment < segments; ++segment) {
    times[0].push_back(ns_per_step(orbits[0], [&soft](ProgramState& s) { map_step(s, soft); }));
    times[1].push_back(ns_per_step(orbits[1], [&x87](ProgramState& s) { map_step(s, x87); }));
    times[2].push_back(ns_per_step(orbits[2], hand_written_step));
  }
  if (!same_point(orbits[0], orbits[1]) || !same_point(orbits[0], orbits[2]) ||
      soft.take_faults() != 0 || x87.take_faults() != 0) {
    return std::nullopt;
  }
  const double steps = double{segment_steps} * segments;
  return FigureTimes{median(times[0]), median(times[1]), median(times[2]),
                     static_cast<double>(soft.exact_assignments()) / steps * 1e6};
}

}  // namespace
}  // namespace talvo

int main() {
  using namespace talvo;
  fmt::print("map_step: ns per step, median of {} alternating segments of {} steps per figure\n",
             segments, segment_steps);
  fmt::print("{:<16} {:>8} {:>8} {:>8} {:>10} {:>10} {:>12}\n", "figure", "soft", "x87", "hand",
             "soft/x87", "x87/hand", "exact per M");
  std::vector<double> ratios, hand_ratios;
  for (const DrawnFigure& figure : figures) {
    const auto times = measure(figure);
    if (!times) {
      std::fprintf(stderr, "%s: the backends disagree or faulted\n", figure.name);
      return 1;
    }
    ratios.push_back(times->x87_ns / times->soft_ns);
    hand_ratios.push_back(times->x87_ns / times->hand_ns);
    fmt::print("{:<16} {:8.2f} {:8.2f} {:8.2f} {:10.3f} {:10.3f} {:12.1f}\n", figure.name,
               times->soft_ns, times->x87_ns, times->hand_ns, ratios.back(), hand_ratios.back(),
               times->exact_per_million);
  }
  fmt::print("median soft rate / x87 rate over {} figures: {:.3f}\n", figures.size(),
             median(ratios));
  fmt::print("median x87 backend / hand loop: {:.3f}\n", median(hand_ratios));
  fmt::print("ratio {:.3f}\n", median(ratios));
}
