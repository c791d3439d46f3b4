// Runs the figure generator without a screen and prints its numbers, so that the
// figures can be checked on any machine.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/arith/native.hpp"
#include "figure/clock_reading.hpp"
#include "figure/driver.hpp"
#include "figure/orbit.hpp"
#include "figure/program_state.hpp"
#include "figure/run_time_error.hpp"
#include "figure/time_of_day.hpp"
#include "system/command_line_conventions.hpp"
#include "system/command_line_options.hpp"
#include "system/figure_text/figure_options.hpp"
#include "system/figure_text/figure_text.hpp"
#include "time/system_time.hpp"

namespace talvo {
namespace {

// Turns a start-up time into a clock reading, seeds the random state with it, and steps each
// figure's map point by point, printing values as hexadecimal bit patterns so that two runs can be
// compared exactly. main parses the options first, then with_arith hands trace the chosen
// arithmetic, which the reading, the figure starts and the map steps all share. One random state
// runs through all the figures, so a figure's start depends on those before it. The first fault
// ends the run with status 1.
constexpr const char* program = "talvo-trace";

struct TraceOptions {
  ArithKind arith = choose_arith(std::getenv("NO87") != nullptr);
  TimeOfDay time{};
  std::uint64_t figures = 1;
  std::uint64_t points = 9;
  std::uint64_t every = 1;
  FigureParameters parameters;
  std::uint64_t figure = 1;  // the reading's figure whose parameters are printed
  bool print_parameters = false;
};

// A Real's exact decimal value, with as many digits as it needs.
std::string exact_decimal(Real r) {
  std::string text = fmt::format("{:.160f}", static_cast<double>(r));
  // The trim stops at the decimal point, so zeros of the whole part survive: 10800 is formatted as
  // "10800.000...", cut to "10800." and then to "10800".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

void print_point(std::uint64_t i, const ProgramState& s) {
  fmt::print("point {} x 0x{:08X} y 0x{:08X} w 0x{:08X}\n", i, real_bits(s.x), real_bits(s.y),
             real_bits(s.w));
}

// The points of the figure in hand, every `every`-th and the last printed, each
// followed by its step; false after the report of a fault. The first step's faults
// include the figure's start. After a step without fault the state is finite, and a
// step from a finite state faults only by storing an infinity, which shows in y (as
// the driver checks its steps): so the flags, slow to read on the x87 unit, are read
// only then, and after every step once a state is not finite. The steps work on a
// copy that stays in registers, as the program's point loop keeps its state.
template <ArithBackend Arith>
TALVO_STATE_IN_REGISTERS bool trace_points(ProgramState& figure, Arith& arith, std::uint64_t points,
                                           std::uint64_t every) {
  ProgramState s = figure;
  bool finite = false;  // not known before the first step
  for (std::uint64_t i = 0, printed = 0; i < points; ++i) {
    if (i == printed) [[unlikely]] {
      print_point(i, s);
      printed = points - 1 - i > every ? i + every : points - 1;
    }
    map_step(s, arith);
    if (!finite || !step_is_finite<Arith>(s)) [[unlikely]] {
      if (const FaultFlags faults = arith.take_faults(); faults != 0) {
        fmt::print(stderr, "talvo-trace: run-time error {} after point {}\n",
                   static_cast<int>(fault_error(faults)), i);
        figure = s;
        return false;
      }
      finite = native::is_finite(s.x) && native::is_finite(s.y) && native::is_finite(s.w);
    }
  }
  figure = s;
  return true;
}

// A figure chosen by its parameters: a first line of a, b and c, then its points.
template <ArithBackend Arith>
int trace_figure(const TraceOptions& options, const Figure& figure, Arith& arith) {
  ProgramState s;
  start_orbit(s, figure, arith);
  fmt::print("parameters a 0x{:08X} b 0x{:08X} c 0x{:08X}\n", real_bits(s.a), real_bits(s.b),
             real_bits(s.c));
  return trace_points(s, arith, options.points, options.every) ? 0 : 1;
}

// The reading's figures, or with --parameters the options of one of them.
template <ArithBackend Arith>
int trace_reading(const TraceOptions& options, Arith& arith) {
  const Real reading = clock_reading(options.time, arith);
  RandomState random;
  seed_random(random, static_cast<double>(reading));
  if (options.print_parameters) {
    fmt::print("{}\n", figure_options(nth_program_figure(random, options.figure, arith)));
    return 0;
  }
  fmt::print("reading {} 0x{:08X}\n", exact_decimal(reading), real_bits(reading));
  fmt::print("seed 0x{:06X}\n", random.value);

  ProgramState s;
  for (std::uint64_t figure = 1; figure <= options.figures; ++figure) {
    start_figure(s, random, arith);
    fmt::print("figure {} state 0x{:06X} a 0x{:08X} c 0x{:08X}\n", figure, random.value,
               real_bits(s.a), real_bits(s.c));
    if (!trace_points(s, arith, options.points, options.every)) return 1;
  }
  return 0;
}

template <ArithBackend Arith>
int trace(const TraceOptions& options, Arith& arith) {
  if (const std::optional<Figure> figure = options.parameters.figure()) {
    return trace_figure(options, *figure, arith);
  }
  return trace_reading(options, arith);
}

constexpr const char* trace_after_options = R"(
Environment:
  NO87  make soft the default backend

Exit status:
  0  the figures were printed
  1  a figure raised a run-time error, or the output could not be written; the
     reason is on standard error
  2  a command line that was not understood)";

// Parses the command line; exits after answering --help or --version, or after
// refusing what it does not understand (status 2).
TraceOptions parse_options(int argc, char** argv) {
  TraceOptions options;
  CLI::App app{
      "Prints the figures talvo draws for a start-up clock reading, or the figure of "
      "the parameters given.",
      program};
  follow_conventions(app, "talvo-trace [OPTION]...", "talvo-trace (talvo)", trace_after_options);
  std::optional<TimeOfDay> time;
  add_arith_option(app, options.arith);
  CLI::Option* time_option =
      add_time_option(app, time, "time of day at start-up, HH:MM:SS.hh (default: now)");
  CLI::Option* figures =
      app.add_option("--figures", options.figures, "number of figures (default 1)")
          ->check(at_least(0));
  CLI::Option* print_parameters = app.add_flag(
      "--parameters", options.print_parameters,
      "print the options --a, --b and --start of the reading's figure F, and no trace");
  CLI::Option* figure =
      app.add_option("--figure", options.figure, "with --parameters: which figure (default 1)")
          ->type_name("F")
          ->check(at_least(1))
          ->needs(print_parameters);
  print_parameters->excludes(figures);
  add_figure_options(app, options.parameters, {time_option, figures, print_parameters, figure});
  app.add_option("--points", options.points, "points per figure (default 9)")->check(at_least(0));
  app.add_option("--every", options.every, "print every K-th point, and the last (default 1)")
      ->check(at_least(1));
  parse_or_exit(app, argc, argv);
  options.time = time.value_or(time_of_day_now());
  return options;
}

}  // namespace
}  // namespace talvo

int main(int argc, char** argv) {
  using namespace talvo;
  const TraceOptions options = parse_options(argc, argv);
  try {
    const int status =
        with_arith(options.arith, [&](auto& arith) { return trace(options, arith); });
    return finish_standard_output(program, status);
  } catch (const std::system_error& failure) {  // fmt's report of a stream that failed
    return report_write_error(program, failure.code().value());
  }
}
