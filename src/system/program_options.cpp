/*
 * Turns the command line, and the window id the screen saver daemon may hand over, into the
 * options the program runs with, or into an exit status once the line has been answered or
 * refused. read_command_line builds the parser with help text put together for one platform, and
 * parsing fills ProgramOptions and a separate SaverChoice. The saver's window is settled after
 * parsing, because the winner depends on both options and the daemon's variable together. The
 * parsers for paces and window ids give an empty optional for bad text and leave the wording of a
 * refusal to their callers.
 */
#include "system/program_options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "system/command_line_conventions.hpp"
#include "system/command_line_options.hpp"
#include "system/whole_number.hpp"

namespace talvo {
namespace {

constexpr const char* summary =
    "Draws orbits of the Gumowski-Mira map, one figure every five minutes, until a key is "
    "pressed.";

// The help's words for each build, side by side; a null where a part does not apply.
struct HelpWords {
  const char* desktop;
  const char* windows;
};

constexpr HelpWords usage{"talvo [OPTION]...",
                          "talvo [OPTION]...\n   or: talvo.scr /s | /p HWND | /c[:HWND]"};

// The options whose words differ; the rest say the same everywhere.
constexpr HelpWords window_keys_words{
    "Take the keys from the window whatever standard input is (for launchers)",
    "Take the keys from the window whatever standard input is (for shortcuts)"};
constexpr HelpWords root_words{
    "Draw as a screen saver into the root window (also -root; X11 only)",
    "Run as the screen saver on the whole screen, as /s does (also -root)"};
constexpr HelpWords window_id_words{
    "Draw as a screen saver into this X window (also -window-id; X11 only)",
    "Draw as a screen saver's preview into this window, as /p does (also -window-id)"};
constexpr HelpWords window_id_type{"ID", "HWND"};

// A format string: the {} takes the platform's name for a terminal, so a literal brace added to
// this text must be doubled.
constexpr const char* keys_and_input = R"(
Keys:
  Any key that types a character ends the program, and so do the function keys, the
  cursor keys, Home, End, Page Up, Page Down, Insert and Delete. Shift, Ctrl, Alt and
  the lock keys alone, Ctrl+Break and combinations that type nothing (Alt+Enter,
  Ctrl+Up) do not. Closing the window ends it too.

Standard input:
  When it is not {}, each key poll reads one byte of it instead of the
  keyboard, and its end ends the program; --window-keys takes the keys from the
  window whatever it is. A screen saver reads neither keys nor standard input.
)";
constexpr HelpWords terminal_words{"a terminal", "the console"};

constexpr HelpWords saver_words{nullptr, R"(
As a screen saver (talvo.scr, or talvo.exe given these first):
  /s                   run on the whole screen until a key, a click or a mouse move
  /p HWND, /p:HWND     draw the preview into that window (its handle in decimal)
                       until the window goes
  /c, /c:HWND          show the settings, owned by that window; talvo.scr with no
                       argument does the same. Any case, and - for /.
)"};

constexpr HelpWords environment_words{R"(
Environment:
  NO87                 compute in software, which --arith overrides
  XSCREENSAVER_WINDOW  draw as a screen saver into this X window
  SDL_VIDEODRIVER      wayland draws natively under a Wayland compositor; the screen
                       saver modes need X11 and are refused there
)",
                                      R"(
Environment:
  NO87                 compute in software, which --arith overrides
)"};

constexpr HelpWords exit_words{R"(
Exit status:
  0  a normal end: a key, the window closed, SIGINT, SIGTERM or SIGHUP
  1  a run-time error (reported on standard output) or a failed start-up
  2  a command line that was not understood)",
                               R"(
Exit status:
  0  a normal end: a key, a click or a move for the saver, the window closed
  1  a run-time error (reported on standard output, else on the console the
     program was started from, else in a message box) or a failed start-up
  2  a command line that was not understood)"};

// A null becomes an empty string here because the result is appended to a std::string, which must
// not be given a null pointer.
const char* in(const HelpWords& words, HelpPlatform platform) {
  const char* chosen = platform == HelpPlatform::windows ? words.windows : words.desktop;
  return chosen == nullptr ? "" : chosen;
}

std::string after_options(HelpPlatform platform) {
  // Only the first part goes through the formatter; the others are appended as they stand, so
  // braces in them need no doubling.
  return fmt::format(fmt::runtime(keys_and_input), in(terminal_words, platform)) +
         in(saver_words, platform) + in(environment_words, platform) + in(exit_words, platform);
}

// The X screen saver daemon's hacks spell their options with one dash.
std::vector<const char*> with_single_dash_spellings(int argc, const char* const* argv) {
  // Copies the pointers, not the text: the caller's argv stays as it was, and its strings must
  // outlive the parse. The count does not change, so argc still fits the result.
  std::vector<const char*> arguments(argv, argv + argc);
  for (const char*& argument : arguments) {
    // The whole word must match, so "-rootless" or "-window-id=5" passes through unchanged.
    const std::string_view word = argument;
    if (word == "-root") argument = "--root";
    if (word == "-window-id") argument = "--window-id";
  }
  return arguments;
}

// An empty string tells CLI11 that the value is accepted; any other text is the error it reports.
// As this runs during parsing, choose_saver_window can parse the same text again without checking
// for failure.
CLI::Validator window_id_check() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (parse_window_id(text)) return {};
        return fmt::format("takes an X window id in decimal or 0x hex, from 1 to 0x{:X}, not {}",
                           largest_window_id, text);
      },
      "");
}

// The saver's options, which the daemon's window overrides but for --window-id.
struct SaverChoice {
  bool root = false;
  // Kept as typed, since the number is needed only once the saver's window is chosen.
  std::optional<std::string> window_id;
};

// The parser keeps references to options and saver and writes through them while parsing, so both
// must still exist then.
void describe_options(CLI::App& app, ProgramOptions& options, SaverChoice& saver,
                      HelpPlatform platform) {
  add_arith_option(app, options.arith);
  add_time_option(app, options.replay_time,
                  "Start as if the clock had read this time of day at start-up; each figure "
                  "still lasts five minutes by the real clock");
  add_parsed_option(
      app, "--pace", options.pace, parse_pace,
      fmt::format("a whole number of at least 1, or 10^E with E from 0 to {}",
                  largest_pace_exponent),
      "Draw at most N points a second, so that a figure visibly grows; N may be written 10^E, as "
      "the screen saver's Speed slider gives it")
      ->type_name("N");
  app.add_flag("--window", options.window,
               "Show the figures in a resizable window rather than on the whole screen; "
               "closing the window ends the program");
  app.add_flag("--window-keys", options.window_keys, in(window_keys_words, platform));
  app.add_flag("--root", saver.root, in(root_words, platform));
  app.add_option("--window-id", saver.window_id, in(window_id_words, platform))
      ->type_name(in(window_id_type, platform))
      ->check(window_id_check());
}

// The saver mode asked for, as the refusal names it: an option typed before the
// daemon's variable.
std::optional<std::string_view> saver_mode(const SaverChoice& saver, const char* handed_over) {
  // This order serves only the wording of a refusal, not the choice of window: given --root and
  // --window-id 5, the mode is named --root, yet window 5 would be drawn into.
  if (saver.root) return "--root";
  if (saver.window_id) return "--window-id";
  if (handed_over != nullptr) return "XSCREENSAVER_WINDOW";
  return std::nullopt;
}

// An explicit window first, then the one the daemon hands over (an empty variable
// hands over none), then the root. A window of its own, or its keys, are no screen
// saver's.
std::optional<int> choose_saver_window(const SaverChoice& saver, const char* handed_over,
                                       ProgramOptions& options) {
  // Must come before the mode is worked out: an empty variable would otherwise count as a saver
  // mode, and then be refused as a bad id.
  if (handed_over != nullptr && *handed_over == '\0') handed_over = nullptr;
  const std::optional<std::string_view> mode = saver_mode(saver, handed_over);
  // The daemon's variable counts here too, so --window is refused when XSCREENSAVER_WINDOW is set,
  // even with no saver option typed. If both window options are given, the message names --window.
  if (mode && (options.window || options.window_keys)) {
    return refuse("talvo", fmt::format("{} cannot be used with {}",
                                       options.window ? "--window" : "--window-keys", *mode));
  }
  if (saver.window_id) {
    options.saver_window = parse_window_id(*saver.window_id);
  } else if (handed_over != nullptr) {
    // The variable has not passed the option's validator, so its text is checked here. With
    // --window-id given this branch is not reached, and a malformed variable does no harm.
    options.saver_window = parse_window_id(handed_over);
    if (!options.saver_window) {
      return refuse("talvo", fmt::format("XSCREENSAVER_WINDOW is no window id: '{}'", handed_over));
    }
  } else if (saver.root) {
    // 0 can stand for the root window without ambiguity, since parse_window_id never yields it.
    options.saver_window = 0;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> parse_pace(std::string_view text) {
  // The prefix decides the form: "10" is ten points a second, while "10^" with nothing after it is
  // refused because no exponent can be read.
  if (!text.starts_with("10^")) {
    const std::optional<std::uint64_t> pace = whole_number(text);
    if (!pace || *pace < 1) return std::nullopt;
    return pace;
  }
  text.remove_prefix(3);
  double exponent = 0;
  const char* end = text.data() + text.size();
  // The fixed format leaves an "e" unread, so "10^1e1" stops short of the end and is refused.
  const auto [stop, error] = std::from_chars(text.data(), end, exponent, std::chars_format::fixed);
  // The range test is written as a negation so that "nan", which from_chars accepts, fails it as
  // well.
  if (error != std::errc{} || stop != end ||
      !(exponent >= 0 && exponent <= largest_pace_exponent)) {
    return std::nullopt;
  }
  // Rounds to the nearest whole number: 10^2.5 is about 316.23 and gives 316. Exponent 0 gives 1,
  // the smallest pace, and 10^18 is still below the signed 64-bit limit of about 9.22 * 10^18 that
  // llround works within.
  return static_cast<std::uint64_t>(std::llround(std::pow(10.0, exponent)));
}

std::optional<std::uint64_t> parse_window_id(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  // from_chars does not take a 0x prefix, even in base 16, so it is removed first.
  if (hex) text.remove_prefix(2);
  std::uint64_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id, hex ? 16 : 10);
  // Trailing characters, a minus sign, a bare "0x" and overflow all fail here. 0x1FFFFFFF
  // (536870911) is accepted and 536870912 is not.
  if (error != std::errc{} || stop != end || id == 0 || id > largest_window_id) {
    return std::nullopt;
  }
  return id;
}

CommandLine read_command_line(int argc, const char* const* argv, const char* handed_over,
                              HelpPlatform platform) {
  CLI::App app{summary, "talvo"};
  follow_conventions(app, in(usage, platform), "talvo", after_options(platform));
  CommandLine line;
  SaverChoice saver;
  describe_options(app, line.options, saver, platform);
  const std::vector<const char*> arguments = with_single_dash_spellings(argc, argv);
  line.exit_status = parse_conventionally(app, argc, arguments.data());
  // Skipped when parsing already gave a status, so --help is answered even if XSCREENSAVER_WINDOW
  // is malformed.
  if (!line.exit_status) line.exit_status = choose_saver_window(saver, handed_over, line.options);
  return line;
}

}  // namespace talvo
