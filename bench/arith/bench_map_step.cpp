// Nanoseconds per map step on each arithmetic backend, measured side by side in
// alternating runs, with a hand-written x87 loop of the same expressions beside
// them: the x87 backend should add nothing to it.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "figure/arith/arith.hpp"
#include "figure/orbit.hpp"
#include "figure/program_state.hpp"
#include "figure/random.hpp"

namespace talvo {
namespace {

constexpr long steps = 2'000'000;
constexpr int repetitions = 9;

// The figure the program starts with at the clock reading 12:34:56.78.
ProgramState figure_start() {
  RandomState random;
  seed_random(random, 45296.78125);
  ProgramState s;
  SoftArith m;
  start_figure(s, random, m);
  return s;
}

template <class Step>
double ns_per_step(ProgramState& s, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < steps; ++i) step(s);
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / steps;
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

}  // namespace
}  // namespace talvo

int main() {
  using namespace talvo;
  const ProgramState start = figure_start();
  SoftArith soft;
  X87Arith x87;
  std::array<std::vector<double>, 3> times;
  std::array<ProgramState, 3> ends;
  for (int r = 0; r < repetitions; ++r) {
    ends = {start, start, start};
    times[0].push_back(ns_per_step(ends[0], [&soft](ProgramState& s) { map_step(s, soft); }));
    times[1].push_back(ns_per_step(ends[1], [&x87](ProgramState& s) { map_step(s, x87); }));
    times[2].push_back(ns_per_step(ends[2], hand_written_step));
  }
  if (!same_point(ends[0], ends[1]) || !same_point(ends[0], ends[2]) || soft.take_faults() != 0 ||
      x87.take_faults() != 0) {
    std::fputs("the backends disagree or faulted\n", stderr);
    return 1;
  }
  const double soft_ns = median(times[0]), x87_ns = median(times[1]), hand_ns = median(times[2]);
  fmt::print("map_step, {} steps from the figure start, median of {} alternating runs\n", steps,
             repetitions);
  fmt::print("  soft backend            {:6.2f} ns per step\n", soft_ns);
  fmt::print("  x87 backend             {:6.2f} ns per step\n", x87_ns);
  fmt::print("  hand-written x87 loop   {:6.2f} ns per step\n", hand_ns);
  fmt::print("  soft rate / x87 rate    {:6.3f}\n", x87_ns / soft_ns);
  fmt::print("  x87 backend / hand loop {:6.3f}\n", x87_ns / hand_ns);
}
