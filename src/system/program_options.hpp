#pragma once
// What the command line asks of the program. With no option the program runs as it
// always has: the clock seeds the figures, points come as fast as the machine
// computes them, the picture fills the screen.

#include <cstdint>
#include <optional>
#include <string_view>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/clock_reading.hpp"
#include "figure/real.hpp"
#include "figure/time_of_day.hpp"

namespace talvo {

struct ProgramOptions {
  // This arithmetic backend rather than the default (or software, under NO87).
  std::optional<ArithKind> arith;
  // Seeds the figures with this time of day's clock reading instead of the clock's.
  std::optional<TimeOfDay> replay_time;
  // At most this many points a second (from 1 up) rather than as fast as can be.
  std::optional<std::uint64_t> pace;
  // A resizable desktop window instead of the whole screen.
  bool window = false;
  // Keys from the window even when standard input is not a terminal: launchers give
  // the program /dev/null.
  bool window_keys = false;
  // Draw as a screen saver into this existing X window, 0 naming the root window:
  // no keys, no standard input.
  std::optional<std::uint64_t> saver_window;
};

// The reading that seeds the figures in place of the clock's, if one was asked for.
template <ArithBackend Arith>
std::optional<Real> replayed_reading(const ProgramOptions& options, Arith& arith) {
  if (!options.replay_time) return std::nullopt;
  return clock_reading(*options.replay_time, arith);
}

// The options to run with, or the exit status once the command line has been
// answered (--help, --version on standard output) or refused (one line on standard
// error and a line pointing to --help, status 2).
struct CommandLine {
  ProgramOptions options;
  std::optional<int> exit_status;
};

// Whose words --help speaks: the desktop's (X11, Wayland, signals) or Windows' (its
// screen saver's /s /p /c).
enum class HelpPlatform { desktop, windows };

// `handed_over` is XSCREENSAVER_WINDOW as getenv gives it: when set, the daemon has
// handed over that window, which only --window-id overrides.
CommandLine read_command_line(int argc, const char* const* argv, const char* handed_over,
                              HelpPlatform platform);

// The largest power of ten a pace may be written as: 10^18 points a second still fits.
inline constexpr double largest_pace_exponent = 18;

// A pace as written: a whole number of points a second from 1 up, or 10^E with E a
// decimal from 0 to largest_pace_exponent, which the screen saver daemon's Speed
// slider gives so that its positions spread evenly over the rates the eye tells apart.
std::optional<std::uint64_t> parse_pace(std::string_view text);

// X resource ids have 29 bits.
inline constexpr std::uint64_t largest_window_id = 0x1FFF'FFFF;

// A window id as the daemon and xwininfo write it: decimal, or hexadecimal after 0x;
// never 0, which names no window, nor above largest_window_id.
std::optional<std::uint64_t> parse_window_id(std::string_view text);

}  // namespace talvo
