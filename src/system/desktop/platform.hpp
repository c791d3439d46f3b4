#pragma once
// Everything the program meets outside its own computing: the clock's timer, the
// window, the keys, standard input and output, the end signals and the end itself.

#include <cstdint>
#include <optional>
#include <string_view>

#include "display/desktop/screen.hpp"
#include "display/frame.hpp"
#include "display/screen_console.hpp"
#include "figure/run_time_error.hpp"
#include "system/desktop/signal_watch.hpp"
#include "system/desktop/standard_streams.hpp"
#include "system/desktop/terminal_keys.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard_event.hpp"
#include "system/platform_core.hpp"
#include "system/program_end.hpp"
#include "system/program_options.hpp"
#include "system/single_producer_ring.hpp"
#include "system/window_events.hpp"

namespace talvo {

class Platform : public PlatformCore<Platform> {
 public:
  // Shows `frame` through `palette` once the screen is open, as the options say
  // (the screen's kind, the pace); both must outlive it. Starts the clock's timer.
  Platform(Frame& frame, const Palette& palette, const ProgramOptions& options,
           SignalWatch& signals, TerminalStreams terminals);

  // Opens the screen. When none can be opened, ends with error 5 at the screen mode
  // call, after a line with the window system's reason on standard error.
  void open_screen();

  // The one place that ends the program from outside, on the program's thread: at
  // each tick of the clock and while it waits. Ends it when an end signal has come, or
  // the window has asked to close or is lost; otherwise only keeps the arithmetic
  // unit's settings.
  void end_if_requested();

  // On the program's thread, for tools that type into the program: the event reaches
  // the keyboard through its one typist, the display thread at its next pump once the
  // screen is open, and straight away before. An event that finds four waiting is lost.
  void type(const KeyEvent& event);

  // The screen once open: for tools that watch what it shows.
  const std::optional<Screen>& screen() const { return screen_; }

  // Closes the window, puts back what start-up changed and throws ProgramEnd: status
  // 0, or 1 once an error has been reported. Never returns.
  [[noreturn]] void end();

  // Writes the report, and the prompt and its wait for a key when both standard
  // input and output are terminals, then ends. Never returns.
  [[noreturn]] void report_error(std::int16_t number, ErrorPlace where);

 private:
  friend class PlatformCore<Platform>;

  int take_events();
  KeyString read_input_key();
  InputByte next_input_byte();
  void show(std::string_view text);
  void await_keystroke();
  void rest() const;

  Frame& frame_;
  const Palette& palette_;
  SignalWatch& signals_;
  const TerminalStreams terminals_;
  const ScreenKind kind_;
  const std::uint64_t saver_window_;       // the X window of a saver, 0 for the root window
  WindowEvents window_events_{keyboard_};  // before the screen, whose display thread fills it
  SingleProducerRing<KeyEvent, 4> typed_by_program_;  // a tool's press and release, twice
  std::optional<Screen> screen_;
  ScreenConsole console_;
  TerminalKeys terminal_keys_;
  int exit_status_ = 0;
  bool prompt_open_ = false;
  const bool console_keys_;  // the terminal's keys go to the keyboard too, with a screen
};

}  // namespace talvo
