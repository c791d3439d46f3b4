#pragma once
// The services the driver runs on in the Windows program: the display on the real
// screen, the real clock, the window's keys or standard input, and the real end.

#include <windows.h>

#include <cstdint>

#include "figure/arith/arith_model.hpp"
#include "figure/real.hpp"
#include "figure/run_time_error.hpp"
#include "system/clock.hpp"
#include "system/clock_timer.hpp"
#include "system/display_services.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/program_options.hpp"
#include "system/windows/platform.hpp"
#include "system/windows/windows_time.hpp"

namespace talvo {

// How the program shows itself: the screen's kind, and the preview's window.
struct Showing {
  ScreenKind kind = ScreenKind::full_screen;
  HWND parent = nullptr;
};

template <class Arith>
class WindowsServices : public DisplayServices<Arith, WindowsServices<Arith>> {
 public:
  WindowsServices(Arith& m, const ProgramOptions& options, Showing showing,
                  TerminalStreams terminals)
      : DisplayServices<Arith, WindowsServices>(m),
        m_(m),
        platform_(this->display().frame(), this->display().palette(), terminals, showing.kind,
                  showing.parent),
        clock_(timer_.word(), replayed_reading(options, m)) {
    if (options.pace) platform_.set_pace(*options.pace);
  }
  WindowsServices(const WindowsServices&) = delete;
  WindowsServices& operator=(const WindowsServices&) = delete;

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    platform_.open_screen();
  }

  // Also takes the window's keys at every tick of the clock: the driver reads the
  // clock even when it polls no keys. A replayed reading stands in for the first.
  Real seconds_since_midnight() {
    return clock_.reading(m_, [this] { platform_.pump(); });
  }
  KeyString poll_key() { return platform_.poll_key(); }

  [[noreturn]] void end_program() { platform_.end(); }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    platform_.report_error(static_cast<std::int16_t>(error), where);
  }

 private:
  Arith& m_;
  Platform platform_;
  BasicClockTimer<WindowsTime> timer_;
  Clock clock_;
};

}  // namespace talvo
