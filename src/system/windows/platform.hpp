#pragma once
// Everything the program meets outside its own computing on Windows: the clock's
// timer, the window, the keys, standard input and output, and the end itself.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "display/frame.hpp"
#include "display/screen_console.hpp"
#include "display/windows/screen.hpp"
#include "figure/run_time_error.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/platform_core.hpp"
#include "system/program_end.hpp"
#include "system/program_options.hpp"
#include "system/window_events.hpp"
#include "system/windows/standard_streams.hpp"

namespace talvo {

// How the program shows itself: the screen's kind, and the preview's window.
struct Showing {
  ScreenKind kind = ScreenKind::full_screen;
  HWND parent = nullptr;
};

class Platform : public PlatformCore<Platform> {
 public:
  // Shows `frame` through `palette` once the screen is open as `showing` says, at the
  // options' pace; both must outlive it. Asks Windows for waits to the millisecond
  // while the program runs, and starts the clock's timer.
  Platform(Frame& frame, const Palette& palette, const ProgramOptions& options, Showing showing,
           TerminalStreams terminals);

  // Opens the screen. When none can be opened, ends with error 5 at the screen mode
  // call, after a line with the system's reason on standard error.
  void open_screen();

  // The one place that ends the program from outside, on the program's thread: at
  // each tick of the clock and while it waits. Ends it when the window has asked to
  // close or is lost; otherwise only keeps the arithmetic unit's settings.
  void end_if_requested();

  // Closes the window and throws ProgramEnd: status 0, or 1 once an error has been
  // reported. Never returns.
  [[noreturn]] void end();

  // Writes the report, and the prompt and its wait for a key when both standard
  // input and output are the console and the window is up to take the key, then
  // ends. Never returns.
  [[noreturn]] void report_error(std::int16_t number, ErrorPlace where);

 private:
  friend class PlatformCore<Platform>;

  KeyString read_input_key();
  void show(std::string_view text);
  static void rest();

  Frame& frame_;
  const Palette& palette_;
  const TerminalStreams terminals_;
  const ScreenKind kind_;
  const HWND parent_;
  WindowEvents window_events_{keyboard_};  // before the screen, whose display thread fills it
  std::optional<Screen> screen_;
  ScreenConsole console_;
  int exit_status_ = 0;
};

}  // namespace talvo
