#include "system/program_options.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include "system/command_line_options.hpp"
#include "system/standard_streams.hpp"

namespace talvo {
namespace {

constexpr int refused_status = 2;

void describe_options(CLI::App& app, ProgramOptions& options) {
  add_time_option(app, options.replay_time,
                  "Start the figures as if the clock had read this time of day at start-up; "
                  "each figure still lasts five minutes by the real clock");
  app.add_option("--pace", options.pace,
                 "Draw at most N points a second, so that a figure visibly grows "
                 "(default: as fast as the machine computes them)")
      ->type_name("N")
      ->check(at_least(1));
  app.add_flag("--window", options.window,
               "Show the figures in a resizable window rather than on the whole screen; "
               "closing the window ends the program");
}

}  // namespace

CommandLine read_command_line(int argc, char** argv) {
  CLI::App app{
      "Draws orbits of the Gumowski-Mira map, one figure every five minutes, "
      "until a key is pressed.",
      "talvo"};
  app.set_help_flag("--help", "Show this text and exit");
  app.set_version_flag("--version", TALVO_VERSION);
  // Every other argument is passed over, as if there were none.
  app.allow_extras();
  app.footer("Set NO87 in the environment to compute in software rather than on the x87 unit.");
  CommandLine line;
  describe_options(app, line.options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& stop) {
    const bool answered = stop.get_exit_code() == 0;  // --help or --version
    if (!answered) write_standard_error(fmt::format("talvo: {}\n", stop.what()));
    line.exit_status = answered ? app.exit(stop) : refused_status;
  }
  return line;
}

}  // namespace talvo
