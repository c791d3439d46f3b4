#pragma once
// The services the driver runs on in the real program: the display on the real
// screen, the real clock, the window's keys or standard input, and the real end.

#include <cstdint>
#include <optional>

#include "figure/arith/arith_model.hpp"
#include "figure/real.hpp"
#include "figure/run_time_error.hpp"
#include "system/desktop/clock_timer.hpp"
#include "system/desktop/platform.hpp"
#include "system/display_services.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/program_options.hpp"

namespace talvo {

template <class Arith>
class RealServices : public DisplayServices<Arith, RealServices<Arith>> {
 public:
  RealServices(Arith& m, const ProgramOptions& options, SignalWatch& signals,
               TerminalStreams terminals)
      : DisplayServices<Arith, RealServices>(m),
        m_(m),
        platform_(this->display().frame(), this->display().palette(), signals, terminals),
        clock_(timer_.word(), replayed_reading(options, m)),
        screen_kind_(screen_kind_of(options)),
        saver_window_(options.saver_window.value_or(0)) {
    if (const auto pace = pace_of(options)) platform_.set_pace(*pace);
  }
  RealServices(const RealServices&) = delete;
  RealServices& operator=(const RealServices&) = delete;

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    platform_.open_screen(screen_kind_, saver_window_);
  }

  // Also takes the window's keys and the end signals at every tick of the clock: the
  // driver reads the clock even when it polls no keys. A replayed reading stands in
  // for the first, the one that seeds the figures.
  Real seconds_since_midnight() {
    return clock_.reading(m_, [this] { platform_.pump(); });
  }
  KeyString poll_key() { return platform_.poll_key(); }

  [[noreturn]] void end_program() { platform_.end(); }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    platform_.report_error(static_cast<std::int16_t>(error), where);
  }

 private:
  // A screen saver draws gently unless told otherwise: it must rest while it runs.
  static constexpr std::uint64_t saver_default_pace = 5000;
  static std::optional<std::uint64_t> pace_of(const ProgramOptions& options) {
    if (options.pace || !options.saver_window) return options.pace;
    return saver_default_pace;
  }

  static ScreenKind screen_kind_of(const ProgramOptions& options) {
    if (options.saver_window) return ScreenKind::saver;
    return options.window ? ScreenKind::window : ScreenKind::full_screen;
  }

  Arith& m_;
  Platform platform_;
  ClockTimer timer_;
  Clock clock_;
  ScreenKind screen_kind_;
  std::uint64_t saver_window_;
};

}  // namespace talvo
