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
        clock_(page_.clock_word(), replayed_reading(options, m)),
        replay_time_(options.replay_time) {
    if (options.pace) page_.set_pace(*options.pace);
  }
  WebServices(const WebServices&) = delete;
  WebServices& operator=(const WebServices&) = delete;

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    page_.open_screen();
  }
  void clear_screen() {
    DisplayServices<Arith, WebServices>::clear_screen();
    page_.note_clear();
  }

  // The page looks at the time, and gives the browser its turns, as the clock is
  // read: the driver reads it even when it polls no keys. A replayed reading stands
  // in for the first, the one that seeds the figures, and the page is told its time.
  Real seconds_since_midnight() {
    page_.pump_if_due();
    const Real reading = clock_.reading(m_, [] {});
    if (!start_noted_) [[unlikely]]
      note_start();
    return reading;
  }
  KeyString poll_key() { return page_.poll_key(); }

  [[noreturn]] void end_program() { page_.end(); }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    page_.report_error(static_cast<std::int16_t>(error), where);
  }

 private:
  // The clock's word is the one the first reading took: nothing ticks in between.
  void note_start() {
    start_noted_ = true;
    page_.note_start(replay_time_ ? *replay_time_
                                  : time_of_day_of(clock_tick::hundredths_of_day(
                                        page_.clock_word().load(std::memory_order_relaxed))));
  }

  Arith& m_;
  Page page_;
  Clock clock_;
  std::optional<TimeOfDay> replay_time_;
  bool start_noted_ = false;
};

}  // namespace talvo
