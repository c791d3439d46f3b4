#include "system/program_options.hpp"

#include <CLI/CLI.hpp>

#include "system/command_line_conventions.hpp"
#include "system/command_line_options.hpp"

namespace talvo {
namespace {

constexpr const char* usage = "talvo [OPTION]...";
constexpr const char* summary =
    "Draws orbits of the Gumowski-Mira map, one figure every five minutes, until a key is "
    "pressed.";
constexpr const char* after_options = R"(
Keys:
  Any key that types a character ends the program, and so do the function keys, the
  cursor keys, Home, End, Page Up, Page Down, Insert and Delete. Shift, Ctrl, Alt and
  the lock keys alone, Ctrl+Break and combinations that type nothing (Alt+Enter,
  Ctrl+Up) do not. Closing the window ends it too.

Standard input:
  When it is not a terminal, each key poll reads one byte of it instead of the
  keyboard, and its end ends the program; --window-keys takes the keys from the
  window whatever it is.

Environment:
  NO87  compute in software rather than on the x87 unit

Exit status:
  0  a normal end: a key, the window closed, SIGINT, SIGTERM or SIGHUP
  1  a run-time error (reported on standard output) or a failed start-up
  2  a command line that was not understood)";

void describe_options(CLI::App& app, ProgramOptions& options) {
  add_time_option(app, options.replay_time,
                  "Start as if the clock had read this time of day at start-up; each figure "
                  "still lasts five minutes by the real clock");
  app.add_option("--pace", options.pace,
                 "Draw at most N points a second, so that a figure visibly grows")
      ->type_name("N")
      ->check(at_least(1));
  app.add_flag("--window", options.window,
               "Show the figures in a resizable window rather than on the whole screen; "
               "closing the window ends the program");
  app.add_flag("--window-keys", options.window_keys,
               "Take the keys from the window whatever standard input is (for launchers)");
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  CLI::App app{summary, "talvo"};
  follow_conventions(app, usage, "talvo", after_options);
  CommandLine line;
  describe_options(app, line.options);
  line.exit_status = parse_conventionally(app, argc, argv);
  return line;
}

}  // namespace talvo
