#pragma once
// The keyboard as the program sees it: key events and typed characters go in on one
// thread, the platform's event pump, and key strings come out of polls on one other,
// the program's (or both on the same thread).

#include <array>
#include <cstddef>
#include <cstdint>

#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard_buffer.hpp"
#include "system/keyboard/keyboard_event.hpp"

namespace talvo {

class Keyboard {
 public:
  // The event pump's, as on_typed and on_typing_paused: called for every key event;
  // stores what the press typed.
  void on_event(const KeyEvent& event);

  // Stores a character typed at a terminal as the keystroke of that code; NUL is
  // Ctrl+2, as terminals send it. An escape sequence of a key (ESC [ A for Up) is
  // stored as that key's press; one the PC keyboard has no key for, as nothing.
  void on_typed(std::uint8_t character);
  // Says that nothing more has been typed for now: an ESC still open is the Esc key,
  // and bytes of a sequence cut short are the characters they are.
  void on_typing_paused();

  // The polling thread's, as has_waiting and discard_waiting: the key string of the
  // oldest waiting keystroke, or empty; returns at once.
  KeyString poll() { return buffer_.poll(); }
  // One load: false only when poll would return the empty string; always true once
  // hold_looking was called, for a poller with more to do on every poll.
  bool worth_a_poll() const { return buffer_.worth_a_poll(); }
  void hold_looking() { buffer_.hold_looking(); }

  // Whether a keystroke waits, whatever its key string would be.
  bool has_waiting() const { return !buffer_.empty(); }

  // Throws away every waiting keystroke.
  void discard_waiting() { buffer_.clear(); }

 private:
  void compose(std::uint8_t digit);
  void deliver_composed();
  void push_typed(std::uint8_t character);
  void deliver_sequence();

  // Longer than any key's sequence; one that grows longer is no key's.
  static constexpr std::size_t longest_sequence = 12;

  KeyBuffer buffer_;
  std::uint8_t composed_ = 0;  // code typed so far with Alt and the keypad digits
  // The bytes typed after an ESC that may begin a key's sequence.
  bool escape_open_ = false;
  std::array<std::uint8_t, longest_sequence> sequence_{};
  std::size_t sequence_size_ = 0;
};

}  // namespace talvo
