#pragma once
// What a screen's display thread and the program's thread share, whatever the window
// system: the picture as last taken from the frame and palette the program draws in,
// the count of presents, and how the window's opening went.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "display/frame.hpp"
#include "time/monotonic_clock.hpp"

namespace talvo {

// The frame and palette as the display thread last took them, by their atomic loads,
// from those the program draws in meanwhile; those must outlive it and are only read.
// The display thread's own.
class ShownPicture {
 public:
  ShownPicture(const Frame& drawn_frame, const Palette& drawn_palette)
      : drawn_frame_(drawn_frame), drawn_palette_(drawn_palette) {}

  // Takes the frame alone; gives whether it changed.
  bool take_frame() { return drawn_frame_.copy_into(frame_); }
  // Takes both, whichever changed; gives whether the window is to be drawn: either
  // changed, or a redraw was asked for since the last time it said so.
  bool take_changes() {
    const bool frame_changed = drawn_frame_.copy_into(frame_);
    const bool palette_changed = drawn_palette_.copy_into(palette_);
    const bool due = redraw_needed_ || frame_changed || palette_changed;
    redraw_needed_ = false;
    return due;
  }
  // The window shows something else, or nothing (uncovered, resized, a new surface).
  void ask_for_redraw() { redraw_needed_ = true; }

  const Frame& frame() const { return frame_; }
  const Palette& palette() const { return palette_; }

 private:
  const Frame& drawn_frame_;
  const Palette& drawn_palette_;
  Frame frame_;
  Palette palette_;
  bool redraw_needed_ = true;
};

// How many presents have begun and how many are done, and when the last was done
// (steady clock, in nanoseconds): counted on the display thread, read from any. What a
// present showed is seen by whoever has read it done.
class PresentCount {
 public:
  void begin() { begun_.fetch_add(1, std::memory_order_seq_cst); }
  void end() {
    last_ns_.store(monotonic_ns(), std::memory_order_relaxed);
    done_.fetch_add(1, std::memory_order_release);
  }

  std::uint64_t begun() const { return begun_.load(std::memory_order_seq_cst); }
  std::uint64_t done() const { return done_.load(std::memory_order_acquire); }
  std::uint64_t last_ns() const { return last_ns_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint64_t> begun_{0};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> last_ns_{0};
};

// The window's opening, decided once on the display thread and taken by the program's
// thread once it has waited: by `wait`, for as long as it takes, or in a way of its own.
class WindowOpening {
 public:
  enum class Outcome { open, failed, undecided };

  // On the display thread, once the window is open or cannot be (`why`); gives whether
  // it is to be shown: it is open and the program's thread still waits for it.
  bool decide(bool opened, std::string why) {
    bool wanted = false;
    {
      const std::lock_guard lock(mutex_);
      state_ = opened ? State::open : State::failed;
      reason_ = std::move(why);
      wanted = opened && !given_up_;
    }
    decided_.notify_all();
    return wanted;
  }

  // On the program's thread: waits till the opening is decided, however long.
  void wait() {
    std::unique_lock lock(mutex_);
    decided_.wait(lock, [this] { return state_ != State::pending; });
  }

  // On the program's thread, once done waiting: the outcome, with the display thread's
  // reason when it failed. An opening still undecided is given up: the display thread
  // then closes the window as soon as it is done opening it.
  Outcome outcome(std::string& reason) {
    const std::lock_guard lock(mutex_);
    switch (state_) {
      case State::pending:
        given_up_ = true;
        return Outcome::undecided;
      case State::failed:
        reason = reason_;
        return Outcome::failed;
      case State::open:
        break;
    }
    return Outcome::open;
  }

 private:
  enum class State { pending, open, failed };

  std::mutex mutex_;
  std::condition_variable decided_;
  State state_ = State::pending;
  std::string reason_;
  bool given_up_ = false;
};

// The period of a display refreshed `hz` times a second; 60 Hz where the display
// does not tell (`hz` <= 0).
constexpr std::chrono::nanoseconds refresh_period_of(int hz) {
  constexpr int assumed_hz = 60;
  return std::chrono::nanoseconds(1'000'000'000 / (hz > 0 ? hz : assumed_hz));
}

// Starts `display_thread.run()` on `display_thread.thread`; gives false, with why in
// `reason`, when the system has no thread to give.
template <class DisplayThread>
bool start_display_thread(DisplayThread& display_thread, std::string& reason) {
  try {
    display_thread.thread = std::thread([&display_thread] { display_thread.run(); });
  } catch (const std::system_error& failure) {
    reason = std::string("cannot start the display thread: ") + failure.what();
    return false;
  }
  return true;
}

}  // namespace talvo
