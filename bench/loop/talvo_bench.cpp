// Measures the program's point loop on the real clock, key buffer and frame (and,
// with --window, a live window) against a bare loop of map steps of the same backend
// and against the bare x87 step, side by side in one run: for several figures, all
// three from the same points in turn, so that they step the same orbit on the same
// machine. With a window, the program's own start and end are first timed from
// outside, as bench_start times them. The last lines are for scripts: the medians
// over the figures, ratio last.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "bench_services.hpp"
#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/driver.hpp"
#include "loop_run_options.hpp"
#include "median.hpp"
#include "start/outside_start.hpp"
#include "system/command_line_conventions.hpp"
#include "system/command_line_options.hpp"
#include "system/desktop/signal_watch.hpp"

namespace talvo::bench {
namespace {

struct Options {
  LoopRunOptions run{.seconds = 6.0};
  int figures = 5;
};

constexpr int segment_rounds = 3;
// How many times the program is started afresh to time its start and end.
constexpr int program_starts = 5;

double milliseconds_between(std::uint64_t start_ns, std::uint64_t end_ns) {
  return static_cast<double>(end_ns - start_ns) * 1e-6;
}

double rate(std::uint64_t points, std::uint64_t start_ns, std::uint64_t end_ns) {
  return static_cast<double>(points) / (static_cast<double>(end_ns - start_ns) * 1e-9);
}

// Makes the stepped values count as used, so that the steps are not optimised away,
// without taking the state's address.
void keep(const ProgramState& s) {
  asm volatile("" : : "x"(s.x), "x"(s.y), "x"(s.w), "x"(s.x2), "x"(s.x_old));
}

// Map steps alone from `start`, on `arith`, for `length_ns`. The state is a copy that
// stays in registers, as the program's loop keeps its own.
template <ArithBackend Arith>
TALVO_STATE_IN_REGISTERS double bare_rate(const ProgramState& start, Arith& arith,
                                          std::uint64_t length_ns) {
  constexpr int steps_between_looks = 4096;
  ProgramState s = start;
  const std::uint64_t begun = monotonic_ns();
  std::uint64_t steps = 0, now = begun;
  while (now - begun < length_ns) {
    for (int i = 0; i < steps_between_looks; ++i) map_step(s, arith);
    steps += steps_between_looks;
    now = monotonic_ns();
  }
  keep(s);
  return rate(steps, begun, now);
}

// The program's own point loop, continuing the figure in hand, until the segment's
// key comes; a figure whose time is up gives way to the next as in the program.
template <ArithBackend Arith, class Services>
void run_segment(ProgramState& s, RandomState& random, Arith& arith, Services& services) {
  try {
    for (;;) {
      draw_figure(s, arith, services);
      begin_figure(s, random, arith, services);
    }
  } catch (const SegmentEnded&) {
  }
}

template <ArithBackend Arith>
double loop_rate(ProgramState& s, RandomState& random, Arith& arith, BenchServices<Arith>& services,
                 std::uint64_t length_ns) {
  const std::uint64_t start = monotonic_ns();
  const std::uint64_t points_before = s.point_count;
  services.begin_segment(start + length_ns);
  run_segment(s, random, arith, services);
  return rate(s.point_count - points_before, start, monotonic_ns());
}

// The bare x87 step, the measure of the targets; absent where there is no unit.
#if TALVO_HAVE_X87
using ReferenceArith = X87Arith;
#else
using ReferenceArith = SoftArith;
#endif

struct FigureRates {
  Real a;
  double loop, bare, bare_x87;
  double ratio() const { return loop / bare; }
  double over_x87() const { return loop / bare_x87; }
};

// Each round runs the loop, the bare step and the bare x87 step from the same state,
// for the same time, in an order that turns from round to round; the next round
// continues from where the loop stopped.
template <ArithBackend Arith>
FigureRates figure_rates(ProgramState& s, RandomState& random, Arith& arith,
                         BenchServices<Arith>& services, std::uint64_t length_ns) {
  constexpr int kinds = 3;
  const Real a = s.a;
  ReferenceArith x87;
  std::vector<double> rates[kinds];
  for (int round = 0; round < segment_rounds; ++round) {
    const ProgramState start = s;
    for (int turn = 0; turn < kinds; ++turn) {
      switch ((round + turn) % kinds) {
        case 0:
          s = start;
          rates[0].push_back(loop_rate(s, random, arith, services, length_ns));
          break;
        case 1:
          rates[1].push_back(bare_rate(start, arith, length_ns));
          break;
        default:
          rates[2].push_back(bare_rate(start, x87, length_ns));
      }
    }
  }
  return {a, median(rates[0]), median(rates[1]), median(rates[2])};
}

// When what `draw` changes is on the screen: once the first present begun after it
// is done (the screen presents only what changed, so one follows every change). The
// count is read just before drawing, a few nanoseconds early. Without a screen, when
// it was drawn.
template <class Draw>
std::uint64_t shown_ns(const std::optional<Screen>& screen, Draw draw) {
  const std::uint64_t begun = screen ? screen->presents_begun() : 0;
  draw();
  if (!screen) return monotonic_ns();
  while (screen->presents_done() <= begun) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return screen->last_present_ns();
}

// How long points drawn at moments spread over the refresh take to reach the
// screen, in refresh periods: the median and the longest. Each probe recolours the
// top-left pixel.
template <ArithBackend Arith>
void print_point_to_screen(BenchServices<Arith>& services) {
  constexpr int probes = 31;
  const auto& screen = services.screen();
  const double period_ms = static_cast<double>(screen->refresh_period_ns()) * 1e-6;
  std::vector<double> latencies;
  for (int probe = 0; probe < probes; ++probe) {
    std::this_thread::sleep_for(std::chrono::microseconds(1'000 + 997 * probe % 7'000));
    std::uint64_t drawn = 0;
    const std::uint64_t shown = shown_ns(screen, [&] {
      services.plot_point(figure_default::view.x1, figure_default::view.y2,
                          static_cast<std::int16_t>(1 + probe % 2));
      drawn = monotonic_ns();
    });
    latencies.push_back(milliseconds_between(drawn, shown) / period_ms);
  }
  fmt::print("refresh_ms {:.2f}\npoint_to_screen_refreshes median {:.2f} max {:.2f}\n", period_ms,
             median(latencies), *std::max_element(latencies.begin(), latencies.end()));
}

template <ArithBackend Arith>
void bench(const Options& options, Arith& arith, const std::optional<StartTimes>& program_start) {
  SignalWatch signals;
  BenchServices<Arith> services(arith, signals, options.run.window);
  ProgramState s;
  RandomState random;
  start_program(random, services);
  begin_figure(s, random, arith, services);

  const auto length_ns = static_cast<std::uint64_t>(options.run.seconds * 1e9 /
                                                    (3.0 * segment_rounds * options.figures));
  std::vector<FigureRates> figures;
  for (int figure = 0; figure < options.figures; ++figure) {
    if (figure > 0) begin_figure(s, random, arith, services);
    figures.push_back(figure_rates(s, random, arith, services, length_ns));
  }

  fmt::print("backend {}\nwindow {}\n", Arith::name, options.run.window ? "yes" : "no");
  fmt::print("segments {} figures x {} rounds of 3 x {:.3f} s\n", options.figures, segment_rounds,
             static_cast<double>(length_ns) * 1e-9);
  if (program_start) print_medians(*program_start);
  if (options.run.window) print_point_to_screen(services);
  std::vector<double> bare, loop, bare_x87, ratios, over_x87;
  for (const FigureRates& figure : figures) {
    fmt::print(
        "figure a={:.6f} bare_points_per_s {:.0f} loop_points_per_s {:.0f} "
        "bare_{}_points_per_s {:.0f} ratio {:.3f} loop_over_bare_{} {:.3f}\n",
        figure.a, figure.bare, figure.loop, ReferenceArith::name, figure.bare_x87, figure.ratio(),
        ReferenceArith::name, figure.over_x87());
    bare.push_back(figure.bare);
    loop.push_back(figure.loop);
    bare_x87.push_back(figure.bare_x87);
    ratios.push_back(figure.ratio());
    over_x87.push_back(figure.over_x87());
  }
  fmt::print("bare_points_per_s {:.0f}\nloop_points_per_s {:.0f}\nbare_{}_points_per_s {:.0f}\n",
             median(bare), median(loop), ReferenceArith::name, median(bare_x87));
  fmt::print("loop_over_bare_{} {:.3f}\nratio {:.3f}\n", ReferenceArith::name, median(over_x87),
             median(ratios));
}

Options parse_options(int argc, char** argv) {
  Options options;
  CLI::App app{"Measures talvo's point loop against bare map steps.", "talvo-bench"};
  add_loop_run_options(app, options.run, "how long to measure in all (default 6)");
  app.add_option("--figures", options.figures, "how many figures to measure (default 5)")
      ->check(CLI::Range(1, 1000));
  parse_or_exit(app, argc, argv);
  return options;
}

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo::bench;
  const Options options = parse_options(argc, argv);
  // While the screen is still black, before the bench opens a window of its own.
  std::optional<StartTimes> program_start;
  if (options.run.window) {
    const auto runs = time_starts(TALVO_PROGRAM, program_starts, false);
    if (!runs) return 1;
    program_start = medians(*runs);
  }
  return run_on_backend(options.run.arith,
                        [&](auto& arith) { bench(options, arith, program_start); });
}
