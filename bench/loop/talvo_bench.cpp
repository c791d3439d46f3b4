// Measures the program's point loop on the real clock, key buffer and frame (and,
// with --window, a live window) against a bare loop of map steps, side by side in
// one run. The last three lines are for scripts: bare_points_per_s, loop_points_per_s
// and ratio.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_services.hpp"
#include "figure/arith/arith.hpp"
#include "figure/driver.hpp"
#include "system/signal_watch.hpp"

namespace talvo::bench {
namespace {

struct Options {
  double seconds = 3.0;
  bool window = false;
  ArithKind arith = choose_arith(std::getenv("NO87") != nullptr);
};

constexpr int segment_pairs = 7;
constexpr Real start_reading = 45296.78125F;  // 12:34:56.78

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double seconds_between(std::uint64_t start_ns, std::uint64_t end_ns) {
  return static_cast<double>(end_ns - start_ns) * 1e-9;
}

// Makes the state count as used, so that the steps are not optimised away.
void keep(ProgramState& s) { asm volatile("" : : "r"(&s) : "memory"); }

// Map steps alone, on the same backend, for as long as a loop segment.
template <class Arith>
double bare_rate(ProgramState& s, Arith& m, std::uint64_t length_ns) {
  constexpr int steps_between_looks = 4096;
  const std::uint64_t start = monotonic_ns();
  std::uint64_t steps = 0, now = start;
  while (now - start < length_ns) {
    for (int i = 0; i < steps_between_looks; ++i) map_step(s, m);
    keep(s);
    steps += steps_between_looks;
    now = monotonic_ns();
  }
  return static_cast<double>(steps) / seconds_between(start, now);
}

// One stretch of the program's own figure and point loops, until its time is up.
template <class Arith, class Services>
void run_segment(ProgramState& s, RandomState& random, Arith& m, Services& services) {
  try {
    for (;;) {
      begin_figure(s, random, m, services);
      while (!figure_time_is_up(s, m, services)) draw_point(s, m, services);
    }
  } catch (const SegmentEnded&) {
  }
}

template <class Arith>
double loop_rate(ProgramState& s, RandomState& random, Arith& m, BenchServices<Arith>& services,
                 std::uint64_t length_ns) {
  const std::uint64_t start = monotonic_ns();
  const std::uint64_t points_before = s.point_count;
  services.begin_segment(start + length_ns, false);
  run_segment(s, random, m, services);
  return static_cast<double>(s.point_count - points_before) /
         seconds_between(start, monotonic_ns());
}

// Alternates bare and loop segments, so that both see the same machine; with a
// window, one last segment is ended by a real key typed through the X server.
template <class Arith>
void bench(const Options& options, Arith& m, std::uint64_t started_ns) {
  SignalWatch signals;
  BenchServices<Arith> services(m, signals, options.window);
  ProgramState s;
  RandomState random;
  ProgramState bare;
  RandomState bare_random;
  seed_random(bare_random, static_cast<double>(start_reading));
  start_figure(bare, bare_random, m);

  start_program(random, services);
  const auto length_ns = static_cast<std::uint64_t>(options.seconds * 1e9 / (2 * segment_pairs));
  std::vector<double> bare_rates, loop_rates;
  for (int pair = 0; pair < segment_pairs; ++pair) {
    loop_rates.push_back(loop_rate(s, random, m, services, length_ns));
    bare_rates.push_back(bare_rate(bare, m, length_ns));
  }
  fmt::print("backend {}\nwindow {}\n", Arith::name, options.window ? "yes" : "no");
  fmt::print("segments {} pairs of {:.3f} s\n", segment_pairs,
             static_cast<double>(length_ns) * 1e-9);
  fmt::print("first_point_ms {:.1f}\n",
             seconds_between(started_ns, services.first_plot_ns()) * 1e3);
  if (options.window) {
    services.begin_segment(monotonic_ns(), true);
    run_segment(s, random, m, services);
    fmt::print("key_to_end_ms {:.1f}\n",
               seconds_between(services.time_up_ns(), monotonic_ns()) * 1e3);
  }
  const double bare_median = median(bare_rates), loop_median = median(loop_rates);
  fmt::print("bare_points_per_s {:.0f}\nloop_points_per_s {:.0f}\nratio {:.2f}\n", bare_median,
             loop_median, loop_median / bare_median);
}

Options parse_options(int argc, char** argv) {
  Options options;
  CLI::App app{"Measures talvo's point loop against bare map steps.", "talvo-bench"};
  app.add_option("--seconds", options.seconds, "how long to measure (default 3)")
      ->check(CLI::Range(0.1, 3600.0));
  app.add_flag("--window", options.window, "run with a live window on DISPLAY");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::exit(app.exit(error));
  }
  return options;
}

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo::bench;
  const std::uint64_t started_ns = monotonic_ns();
  const Options options = parse_options(argc, argv);
  talvo::with_arith(options.arith, [&](auto& m) { bench(options, m, started_ns); });
}
