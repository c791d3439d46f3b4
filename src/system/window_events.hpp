#pragma once
// The window's events as the program needs them: key events and the request to close,
// handed from the display thread that takes them to the program's thread. Nothing of
// the window system shows through.

#include <atomic>

#include "system/keyboard/keyboard.hpp"
#include "system/keyboard/keyboard_event.hpp"
#include "system/single_producer_ring.hpp"

namespace talvo {

enum class WindowRequest { none, close };

class WindowEvents {
 public:
  // On the display thread. A key event that finds the ring full is lost, as a key
  // typed into a full keyboard buffer is.
  void key(const KeyEvent& event) { keys_.push(event); }
  void close_requested() { close_.store(true, std::memory_order_release); }

  // On the program's thread: every key event waiting goes to the keyboard, in order.
  WindowRequest take(Keyboard& keyboard) {
    while (const auto event = keys_.pop()) keyboard.on_event(*event);
    return close_.load(std::memory_order_acquire) ? WindowRequest::close : WindowRequest::none;
  }

 private:
  static constexpr std::size_t ring_size = 64;  // four keyboard buffers of presses and releases

  SingleProducerRing<KeyEvent, ring_size> keys_;
  std::atomic<bool> close_{false};
};

// Before the screen opens: the program watches its end signals itself, so the
// window system must install no handlers for them.
void keep_signals_from_window_system();

// On the display thread, as the screen's event pump: hands SDL's waiting events to
// `events`; never waits.
void pump_window_events(WindowEvents& events);

}  // namespace talvo
