#pragma once
// The command line of the benches that run the program's loop, parsed as the tools
// parse theirs, and the run on the backend it chooses.

#include <CLI/CLI.hpp>
#include <string>

#include "figure/arith/arith.hpp"
#include "system/command_line_conventions.hpp"
#include "system/command_line_options.hpp"
#include "system/desktop/platform.hpp"

namespace talvo::bench {

struct LoopRunOptions {
  double seconds = 0;
  bool window = false;
  ArithKind arith = choose_arith(std::getenv("NO87") != nullptr);
};

// Adds --seconds (`seconds_help` says what they time, and their default), --window
// and --arith.
inline void add_loop_run_options(CLI::App& app, LoopRunOptions& run,
                                 const std::string& seconds_help) {
  app.add_option("--seconds", run.seconds, seconds_help)->check(CLI::Range(0.1, 3600.0));
  app.add_flag("--window", run.window, "run with a live window on DISPLAY");
  add_arith_option(app, run.arith);
}

// Runs `body` on the backend chosen; gives main's status. An end signal or the
// window closed ends the bench with the program's status for it.
template <class Body>
int run_on_backend(ArithKind arith, Body body) {
  try {
    with_arith(arith, body);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return 0;
}

}  // namespace talvo::bench
