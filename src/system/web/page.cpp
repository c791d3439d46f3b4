// The one place where the program meets the browser: emscripten's calls, and the
// page's own script (page_library.js) for the canvas, the keys and the turns.

#include "system/web/page.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <string>
#include <utility>

#include "system/error_report.hpp"
#include "system/keyboard/keyboard_event.hpp"
#include "system/web/canvas_pixel.hpp"
#include "time/system_time.hpp"
#include "time/web/browser_time.hpp"

extern "C" {
// In page_library.js. The two waits suspend the program (Asyncify) and resume it.
// `keep_screen_on`: whether the screen is to stay on while the page is shown.
bool talvo_page_open(int width, int height, bool keep_screen_on);
// `points`: how many the program has drawn, for whoever measures the page's rate.
void talvo_page_show(const std::uint32_t* rgba, double points);
int talvo_page_take_key();          // -1 when none waits
void talvo_page_wait_for_frame();   // rests instead while the page is hidden
bool talvo_page_let_browser_run();  // whether it rested, the page being hidden
void talvo_page_begin_figure(int figure);
bool talvo_page_frame_due();                       // a refresh has come since the last show
void talvo_page_started(const char* time_of_day);  // HH:MM:SS.hh
// `figure`: the number of the figure shown, 0 when none was; `restartable`: whether
// starting again can do better than the same refusal.
void talvo_page_end(const char* notice, int figure, bool restartable);
}

namespace talvo {
namespace {

// A look at the time costs a browser some hundreds of nanoseconds (300 in headless
// chromium here) and a reading a few, so it is looked at once in a while: every 15
// microseconds or so at full speed. After each turn, which may have rested, too.
constexpr unsigned readings_between_looks = 1024;
// How long the program computes before the browser has its turn: short enough that
// keys and the page's drawing never wait long, long enough that turns cost little.
constexpr double turn_interval_ms = 6;

// As page_library.js packs it: the usage, then whether pressed, then the modifiers.
KeyEvent key_event_of(int packed) {
  const auto bits = static_cast<std::uint32_t>(packed);
  return {static_cast<std::uint16_t>(bits & 0xFFFFU), (bits >> 16 & 1U) != 0,
          Modifiers{static_cast<std::uint8_t>(bits >> 17)}};
}

}  // namespace

Page::Page(Frame& frame, const Palette& palette, const ProgramOptions& options, bool keep_screen_on)
    : frame_(frame),
      palette_(palette),
      keep_screen_on_(keep_screen_on),
      replay_time_(options.replay_time) {
  if (options.pace) {
    paced_polls_.set_pace(*options.pace);
    keyboard_.hold_looking();  // every poll counts towards the batch
  }
  for (std::uint8_t number = 0; number <= max_attribute; ++number) {
    canvas_colours_[number] = canvas_pixel(rgbi_colour(number));
  }
  wall_offset_ms_ = emscripten_date_now() - emscripten_get_now();
  tick(emscripten_get_now());
}

void Page::open_screen() {
  if (open_) return;
  if (!talvo_page_open(frame_width, frame_height, keep_screen_on_)) {
    report_error(static_cast<std::int16_t>(RunTimeError::illegal_function_call),
                 place::set_screen_mode);
  }
  open_ = true;
  canvas_pixels_.resize(frame_pixels);
  turn_ends_ms_ = emscripten_get_now() + turn_interval_ms;
}

// The clock's word is the one the first reading takes: nothing ticks in between.
void Page::note_start() {
  start_noted_ = true;
  const TimeOfDay start = replay_time_ ? *replay_time_
                                       : time_of_day_of(clock_tick::hundredths_of_day(
                                             clock_.word().load(std::memory_order_relaxed)));
  talvo_page_started(fmt::format("{:02}:{:02}:{:02}.{:02}", start.hour, start.minute, start.second,
                                 start.hundredths)
                         .c_str());
}

void Page::note_clear() {
  ++clears_;
  talvo_page_begin_figure(static_cast<int>(figure()));
}

void Page::end() {
  stop(
      "talvo has ended. A tap, a click or a key starts it again; a double tap, or the F key, "
      "starts it full screen.");
}

void Page::report_error(std::int16_t number, ErrorPlace where) {
  const std::string report = error_report(number, where);
  if (open_) console_.write(frame_, report);
  stop("talvo stopped: " + report.substr(2, report.size() - 4) +
       ". A tap, a click or a key starts it again.");
}

void Page::refuse(std::string_view reason) {
  talvo_page_end(("talvo cannot start: " + std::string(reason)).c_str(), 0, false);
  emscripten_force_exit(1);
}

void Page::look_at_time() {
  readings_until_look_ = readings_between_looks;
  const double now = emscripten_get_now();
  tick(now);
  if (!start_noted_) [[unlikely]]
    note_start();
  if (open_ && now >= turn_ends_ms_) turn_due_ = true;
}

void Page::tick(double now_ms) { clock_.tick(real_time_of_ms(now_ms + wall_offset_ms_)); }

void Page::take_turn() {
  turn_due_ = false;
  if (std::exchange(rest_due_, false)) rest_until_the_next_batch();
  if (emscripten_get_now() >= turn_ends_ms_) let_browser_run();
  tick(emscripten_get_now());
}

// The browser takes its events and, when a refresh is due, draws the page; then the
// keys are taken, and the picture is presented if a refresh has come since the last.
// A hidden page has rested meanwhile, and rests again soon after: it draws only
// enough for the figure's time to be looked at.
void Page::let_browser_run() {
  const bool rested = talvo_page_let_browser_run();
  for (int key; (key = talvo_page_take_key()) >= 0;) keyboard_.on_event(key_event_of(key));
  if (talvo_page_frame_due()) present();
  wall_offset_ms_ = emscripten_date_now() - emscripten_get_now();
  turn_ends_ms_ = emscripten_get_now() + (rested ? 0 : turn_interval_ms);
}

void Page::rest_until_the_next_batch() {
  const std::optional<std::uint64_t> until = paced_polls_.next_batch(elapsed_ns());
  if (!until) return;
  // Sleeps a refresh at a time rather than spin.
  while (elapsed_ns() < *until && !keyboard_.has_waiting()) {
    talvo_page_wait_for_frame();
    let_browser_run();
  }
}

void Page::present() {
  scaler_.scale(frame_, palette_, canvas_colours_,
                {canvas_pixels_.data(), frame_width, frame_height, frame_width});
  talvo_page_show(canvas_pixels_.data(), static_cast<double>(polls_));
}

void Page::stop(std::string_view notice) {
  if (open_) present();
  talvo_page_end(std::string(notice).c_str(), static_cast<int>(figure()), true);
  emscripten_force_exit(0);
}

}  // namespace talvo
