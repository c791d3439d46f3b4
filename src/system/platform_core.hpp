#pragma once
// What the platforms with a timer thread and a display thread share, whatever their
// system: the clock's timer, the keyboard the display thread types into, the key
// polls let through at the pace, and the error prompt's wait for a key.

#include <atomic>
#include <cstdint>
#include <optional>

#include "system/clock_timer.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard.hpp"
#include "system/pacer.hpp"
#include "time/system_time.hpp"

namespace talvo {

// `Platform` derives from it and gives:
// - `end_if_requested()`, which ends the program when it has been asked to;
// - `rest()`, a wait of a few milliseconds, cut short when the program is asked to
//   end;
// - `read_input_key()`, one byte of standard input as a key string, waited for with
//   the window kept alive; its end ends the program.
// Its waits are measured on the platform's elapsed time, and its clock's timer reads
// the platform's time of day.
template <class Platform>
class PlatformCore {
 public:
  PlatformCore(const PlatformCore&) = delete;
  PlatformCore& operator=(const PlatformCore&) = delete;

  // The word the clock's timer publishes.
  const std::atomic<std::uint64_t>& clock_word() const { return timer_.word(); }

  // The timer thread ticks the clock, and a clear changes nothing here.
  void before_reading() {}
  void note_clear() {}

  // The key string of the oldest waiting keystroke, or empty; never waits while
  // standard input is the console, but for the pace: with one, at most that many
  // polls a second, one per point, resting after every batch with the window kept
  // alive until the pace lets the next through or a key waits. Otherwise one byte of
  // standard input.
  // The common poll, nothing typed at the console and no pace, is one load: a pace or
  // standard input that is not the console hold the keyboard's notice up for good.
  KeyString poll_key() {
    if (!keyboard_.worth_a_poll()) [[likely]]
      return {};
    return attended_poll();
  }

  // The keyboard that polls read, for tools that watch what waits there, on the
  // polling thread. Only the platform types into it: the display thread once the
  // screen is open, as its one typist.
  const Keyboard& keyboard() const { return keyboard_; }

 protected:
  // Starts the clock's timer. `pace`, when given, lets that many polls a second through.
  PlatformCore(std::optional<std::uint64_t> pace, bool input_is_console)
      : input_is_console_(input_is_console) {
    if (pace) paced_polls_.set_pace(*pace);
    if (pace || !input_is_console) keyboard_.hold_looking();
  }
  ~PlatformCore() = default;

  // The error prompt's pause, so that a key still held as the error came, or typed
  // just before, is not taken for the answer.
  void pause_before_the_wait() {
    const std::uint64_t start = elapsed_ns();
    idle_until([start](std::uint64_t now) { return now - start >= pause_before_key_wait_ns; });
  }
  // Then the keys typed before the prompt could be read are thrown away, and the
  // answer awaited in the keyboard, with the window kept alive.
  void await_key_in_keyboard() {
    keyboard_.discard_waiting();
    idle_until([this](std::uint64_t) { return keyboard_.has_waiting(); });
  }

  // Keeps the window alive, ending the program if asked to, until done(now_ns) holds.
  template <class Done>
  void idle_until(Done done) {
    for (;;) {
      platform().end_if_requested();
      if (done(elapsed_ns())) return;
      platform().rest();
    }
  }

  Keyboard keyboard_;  // before the platform's members, which the display thread fills it from

 private:
  static constexpr std::uint64_t pause_before_key_wait_ns = 200'000'000;

  Platform& platform() { return static_cast<Platform&>(*this); }

  KeyString attended_poll() {
    if (paced_polls_.batch_done()) [[unlikely]]
      wait_for_the_next_batch();
    if (!input_is_console_) [[unlikely]]
      return platform().read_input_key();
    return keyboard_.poll();
  }

  void wait_for_the_next_batch() {
    const std::optional<std::uint64_t> until = paced_polls_.next_batch(elapsed_ns());
    if (!until) return;
    idle_until(
        [this, until](std::uint64_t now) { return now >= *until || keyboard_.has_waiting(); });
  }

  BasicClockTimer<SystemTime> timer_;
  PacedPolls paced_polls_;
  const bool input_is_console_;
};

}  // namespace talvo
