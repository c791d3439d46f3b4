#pragma once
// The services the driver runs on in the browser: the display on the page's canvas,
// the browser's local time of day, the page's keys and the page's end.

#include <cstdint>
#include <optional>

#include "figure/real.hpp"
#include "figure/run_time_error.hpp"
#include "system/clock.hpp"
#include "system/display_services.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/program_options.hpp"
#include "system/web/page.hpp"

namespace talvo {

template <class Arith>
class WebServices : public DisplayServices<Arith, WebServices<Arith>> {
 public:
  WebServices(Arith& m, const ProgramOptions& options)
      : DisplayServices<Arith, WebServices>(m),
        m_(m),
        page_(this->display().frame(), this->display().palette()),
        clock_(page_.clock_word(), replayed_reading(options, m)) {
    if (options.pace) page_.set_pace(*options.pace);
  }
  WebServices(const WebServices&) = delete;
  WebServices& operator=(const WebServices&) = delete;

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    page_.open_screen();
  }

  // The page looks at the time, and gives the browser its turns, as the clock is
  // read: the driver reads it even when it polls no keys. A replayed reading stands
  // in for the first, the one that seeds the figures.
  Real seconds_since_midnight() {
    page_.pump_if_due();
    return clock_.reading(m_, [] {});
  }
  KeyString poll_key() { return page_.poll_key(); }

  [[noreturn]] void end_program() { page_.end(); }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    page_.report_error(static_cast<std::int16_t>(error), where);
  }

 private:
  Arith& m_;
  Page page_;
  Clock clock_;
};

}  // namespace talvo
