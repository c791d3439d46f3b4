#pragma once
// The window's events as the program needs them, taken on the display thread: key
// events go straight into the keyboard, and the request to close is kept for the
// program's thread to look at. Nothing of the window system shows through.

#include <atomic>

#include "system/keyboard/keyboard.hpp"
#include "system/keyboard/keyboard_event.hpp"

namespace talvo {

class WindowEvents {
 public:
  // The display thread puts keys into `keyboard`, which must outlive these events.
  explicit WindowEvents(Keyboard& keyboard) : keyboard_(keyboard) {}

  // On the display thread.
  void key(const KeyEvent& event) { keyboard_.on_event(event); }
  void close_requested() { close_.store(true, std::memory_order_relaxed); }

  // On the program's thread: whether the window has asked to close.
  bool asked_to_close() const { return close_.load(std::memory_order_relaxed); }

 private:
  Keyboard& keyboard_;
  std::atomic<bool> close_{false};
};

// Before the screen opens: the program watches its end signals itself, so the
// window system must install no handlers for them.
void keep_signals_from_window_system();

// On the display thread, as the screen's event pump: hands SDL's waiting events to
// `events`; never waits.
void pump_window_events(WindowEvents& events);

}  // namespace talvo
