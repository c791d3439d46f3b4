// Times talvo's start and end as a user meets them, from outside, on the X server of
// DISPLAY (whose root must be black, as Xvfb's with -br): from the exec to the first
// point on the screen, and from a key given to the server to the process reaped.
// Each of several runs starts the program afresh; the medians come last.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "start/outside_start.hpp"
#include "system/command_line_conventions.hpp"

namespace talvo::bench {
namespace {

struct Options {
  int runs = 9;
  std::string program = TALVO_PROGRAM;
};

Options parse_options(int argc, char** argv) {
  Options options;
  CLI::App app{"Times talvo from the exec to its first point and from a key to its end.",
               "bench_start"};
  app.add_option("--runs", options.runs, "how many starts to time (default 9)")
      ->check(CLI::Range(1, 1000));
  app.add_option("--program", options.program, "the program to start (default: this build's)");
  parse_or_exit(app, argc, argv);
  return options;
}

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo::bench;
  const Options options = parse_options(argc, argv);
  const std::optional<std::vector<StartTimes>> runs =
      time_starts(options.program, options.runs, true);
  if (!runs) return 1;
  print_medians(medians(*runs));
}
