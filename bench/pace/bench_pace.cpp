// Measures the program's pacing: the driver's own loop on the real clock, with the
// poll paced as `talvo --pace N` paces it, for a few rates side by side in one run.
// For each rate one line: the points a second drawn, their ratio to the rate, and
// the process's CPU time as a fraction of one core.

#include <fmt/format.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/driver.hpp"
#include "loop_run_options.hpp"
#include "system/clock.hpp"
#include "system/command_line_conventions.hpp"
#include "system/desktop/platform.hpp"
#include "system/desktop/signal_watch.hpp"
#include "system/display_services.hpp"
#include "time/monotonic_clock.hpp"

namespace talvo::bench {
namespace {

struct Options {
  LoopRunOptions run{.seconds = 10.0};
  std::vector<std::uint64_t> rates{100, 10'000, 1'000'000};
};

struct Ended {};

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](timeval t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The program's services, paced, with a window only when asked for; the run, timed
// from the screen's opening, ends at its length instead of at a key.
template <ArithBackend Arith>
class PacedServices : public DisplayServices<Arith, PacedServices<Arith>> {
 public:
  PacedServices(Arith& arith, SignalWatch& signals, std::uint64_t rate, bool window,
                std::uint64_t length_ns)
      : DisplayServices<Arith, PacedServices>(arith),
        arith_(arith),
        platform_(this->display().frame(), this->display().palette(), paced_at(rate), signals,
                  TerminalStreams{.input = true, .output = false}),
        clock_(platform_.clock_word()),
        window_(window),
        length_ns_(length_ns) {}

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    if (window_) platform_.open_screen();
    start_cpu_seconds_ = cpu_seconds();
    start_ns_ = monotonic_ns();
  }
  std::uint64_t start_ns() const { return start_ns_; }
  double start_cpu_seconds() const { return start_cpu_seconds_; }

  Real seconds_since_midnight() {
    return clock_.reading(arith_, [this] { platform_.end_if_requested(); });
  }
  // A key once the run's length has passed, so that the driver ends the program as
  // on a real key, with the state it drew on written back for counting.
  KeyString poll_key() {
    if (monotonic_ns() - start_ns_ >= length_ns_) [[unlikely]]
      return KeyString{' '};
    return platform_.poll_key();
  }
  [[noreturn]] void end_program() { throw Ended{}; }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace) {
    fmt::print(stderr, "bench_pace: run-time error {}\n", static_cast<int>(error));
    std::exit(1);
  }

 private:
  static ProgramOptions paced_at(std::uint64_t rate) {
    ProgramOptions options;
    options.pace = rate;
    return options;
  }

  Arith& arith_;
  Platform platform_;
  Clock clock_;
  bool window_;
  std::uint64_t length_ns_;
  std::uint64_t start_ns_ = 0;
  double start_cpu_seconds_ = 0;
};

template <ArithBackend Arith>
void measure(const Options& options, std::uint64_t rate, SignalWatch& signals, Arith& arith) {
  const auto length_ns = static_cast<std::uint64_t>(options.run.seconds * 1e9);
  PacedServices<Arith> services(arith, signals, rate, options.run.window, length_ns);
  ProgramState s;
  RandomState random;
  try {
    run_program(s, random, arith, services);
  } catch (const Ended&) {
  }
  const double elapsed = static_cast<double>(monotonic_ns() - services.start_ns()) * 1e-9;
  const double per_second = static_cast<double>(s.point_count) / elapsed;
  fmt::print("pace {} points_per_s {:.1f} ratio {:.4f} cpu_of_one_core {:.3f}\n", rate, per_second,
             per_second / static_cast<double>(rate),
             (cpu_seconds() - services.start_cpu_seconds()) / elapsed);
  std::fflush(stdout);
}

Options parse_options(int argc, char** argv) {
  Options options;
  CLI::App app{"Measures talvo's pacing: points a second and CPU time at given rates.",
               "bench_pace"};
  add_loop_run_options(app, options.run, "how long each rate runs (default 10)");
  app.add_option("--rates", options.rates, "the rates, points a second (default 100 10000 1000000)")
      ->check(CLI::Range(std::uint64_t{1}, Pacer::fastest));
  parse_or_exit(app, argc, argv);
  return options;
}

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo::bench;
  const Options options = parse_options(argc, argv);
  talvo::SignalWatch signals;
  return run_on_backend(options.run.arith, [&](auto& arith) {
    fmt::print("backend {}\n", std::remove_reference_t<decltype(arith)>::name);
    for (const std::uint64_t rate : options.rates) measure(options, rate, signals, arith);
  });
}
