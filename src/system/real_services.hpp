#pragma once
// The services the driver runs on in the real program: the display on the real
// screen, the real clock, the window's keys or standard input, and the real end.

#include <cstdint>

#include "arith_model.hpp"
#include "clock.hpp"
#include "display.hpp"
#include "key_string.hpp"
#include "platform.hpp"
#include "real.hpp"
#include "run_time_error.hpp"

namespace talvo {

template <class Arith>
class RealServices {
 public:
  RealServices(Arith& m, SignalWatch& signals, Terminals terminals)
      : m_(m), display_(m), platform_(display_.frame(), display_.palette(), signals, terminals) {}
  RealServices(const RealServices&) = delete;
  RealServices& operator=(const RealServices&) = delete;

  void set_screen_mode(std::int16_t mode) {
    check(display_.set_screen_mode(mode), place::set_screen_mode);
    platform_.open_screen();
  }
  void clear_screen() { display_.clear_screen(); }
  void set_palette_entry(std::int16_t attribute, std::int32_t colour) {
    check(display_.set_palette_entry(attribute, colour), place::set_palette_entry);
  }
  void set_world_window(Real x1, Real y1, Real x2, Real y2) {
    check(display_.set_world_window(x1, y1, x2, y2), place::set_world_window);
  }
  void plot_point(Real x, Real y, std::int16_t attribute) {
    check(display_.plot_point(x, y, attribute), place::plot_point);
  }

  // Also keeps the window alive: the driver reads the clock even when it polls no keys.
  Real seconds_since_midnight() {
    platform_.pump_if_due();
    return clock_.reading(m_);
  }
  KeyString poll_key() { return platform_.poll_key(); }

  [[noreturn]] void end_program() { platform_.end(); }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    platform_.report_error(static_cast<std::int16_t>(error), where);
  }

 private:
  void check(DisplayResult result, ErrorPlace where) {
    if (result) [[unlikely]]
      raise_error(*result, where);
  }

  Arith& m_;
  Display<Arith> display_;
  Platform platform_;
  Clock<> clock_;
};

}  // namespace talvo
