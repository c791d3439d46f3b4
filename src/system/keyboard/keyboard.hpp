#pragma once
// The keyboard as the program sees it: key events go in as the window's events are pumped,
// key strings come out of polls.

#include <cstdint>

#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard_buffer.hpp"
#include "system/keyboard/keyboard_event.hpp"

namespace talvo {

class Keyboard {
 public:
  // Called for every key event while the events are pumped; stores what the press typed.
  void on_event(const KeyEvent& event);

  // Stores a character typed at a terminal as the keystroke of that code; NUL is
  // Ctrl+2, as terminals send it.
  void on_typed(std::uint8_t character);

  // The key string of the oldest waiting keystroke, or empty; returns at once.
  KeyString poll() { return buffer_.poll(); }

  // Whether a keystroke waits, whatever its key string would be.
  bool has_waiting() const { return !buffer_.empty(); }

  // Throws away every waiting keystroke.
  void discard_waiting() { buffer_.clear(); }

 private:
  void compose(std::uint8_t digit);
  void deliver_composed();

  KeyBuffer buffer_;
  std::uint8_t composed_ = 0;  // code typed so far with Alt and the keypad digits
};

}  // namespace talvo
