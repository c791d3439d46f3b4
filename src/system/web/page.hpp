#pragma once
// Everything the program meets in the browser, apart from the clock's arithmetic: the
// canvas, the keys, the time, the pace and the end. The program runs on the page's
// own thread, so every few milliseconds the browser is due its turn, which the driver
// gives it between two passes of the point loop: the browser takes its events and
// draws the page when a refresh is due, then the program takes the waiting keys and
// presents the picture once for each refresh.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "display/colours.hpp"
#include "display/frame.hpp"
#include "display/screen_console.hpp"
#include "figure/run_time_error.hpp"
#include "figure/time_of_day.hpp"
#include "system/clock.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard.hpp"
#include "system/pacer.hpp"
#include "system/program_options.hpp"
#include "time/system_time.hpp"

namespace talvo {

class Page {
 public:
  // Shows `frame` through `palette` once the screen is open, at the options' pace;
  // both must outlive it. `keep_screen_on`: the address asked for the screen to stay
  // on while the page is shown.
  Page(Frame& frame, const Palette& palette, const ProgramOptions& options, bool keep_screen_on);

  // Makes the canvas ready and starts taking keys. Error 5 at the screen mode call
  // when the page has no canvas to draw in.
  void open_screen();

  // Called before every clock reading; every so many readings it looks at the time
  // and publishes it in the clock's word, and every few milliseconds makes the
  // browser's turn due. The first look tells the page the time of day whose reading
  // seeds the figures (the replayed one, if asked for), so that its address can
  // bring them back.
  void before_reading() {
    if (--readings_until_look_ == 0) [[unlikely]]
      look_at_time();
  }

  // The browser's local time of day as of the last look or turn, some microseconds
  // old while the program draws, as a clock tick (see Clock). The page has no timer
  // thread: it ticks itself.
  const std::atomic<std::uint64_t>& clock_word() const { return clock_.word(); }

  // Nothing outside ends the page: its keys reach the driver.
  void end_if_requested() {}

  // The key string of the oldest waiting keystroke, or empty; returns at once. With
  // a pace, at most that many polls a second, one per point: every batch ends with a
  // turn due, in which the browser has its turns until the pace lets the next batch
  // through or a key waits. Unpaced, with no key waiting, a poll is one load.
  KeyString poll_key() {
    ++polls_;
    if (!keyboard_.worth_a_poll()) [[likely]]
      return {};
    if (paced_polls_.batch_done()) [[unlikely]]
      rest_due_ = turn_due_ = true;
    return keyboard_.poll();
  }

  // Whether the browser, or the pace, is due a turn. Cheap: looked at every point.
  bool turn_is_due() const { return turn_due_; }

  // Gives the browser its turn, and rests for the pace after a batch or while the
  // page is hidden; suspends the program meanwhile. Called only where the program
  // can be suspended.
  void take_turn();

  // Called at every clear of the screen: the first is the start-up's, each later one
  // begins a figure, whose number the page is told.
  void note_clear();

  // Presents the last picture, says on the page that the program has ended, which
  // figure it showed and how to start it again, and stops. Never returns.
  [[noreturn]] void end();

  // Writes the report on the picture and on the page, then ends. Never returns.
  [[noreturn]] void report_error(std::int16_t number, ErrorPlace where);

  // Ends before the program starts, with `reason` on the page. Never returns.
  [[noreturn]] static void refuse(std::string_view reason);

 private:
  void look_at_time();
  void note_start();
  void tick(double now_ms);
  void let_browser_run();
  void rest_until_the_next_batch();
  void present();
  [[noreturn]] void stop(std::string_view notice);
  unsigned figure() const { return clears_ == 0 ? 0 : clears_ - 1; }

  Frame& frame_;
  const Palette& palette_;
  bool keep_screen_on_;
  bool open_ = false;
  Keyboard keyboard_;
  ScreenConsole console_;
  PictureScaler scaler_;
  ColourPixels canvas_colours_{};
  std::vector<std::uint32_t> canvas_pixels_;
  unsigned readings_until_look_ = 1;
  double turn_ends_ms_ = 0;  // when the browser's next turn is due
  bool turn_due_ = false;
  bool rest_due_ = false;      // a batch of the pace has been drawn
  double wall_offset_ms_ = 0;  // wall-clock time less the page's monotonic time
  ClockTicks<SystemTime> clock_;
  PacedPolls paced_polls_;
  std::uint64_t polls_ = 0;
  unsigned clears_ = 0;
  std::optional<TimeOfDay> replay_time_;
  bool start_noted_ = false;
};

}  // namespace talvo
