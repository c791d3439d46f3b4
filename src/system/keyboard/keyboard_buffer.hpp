#pragma once
// The keyboard buffer: keystrokes wait here, oldest first, until a poll takes them.

#include <array>
#include <cstdint>

#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard_table.hpp"

namespace talvo {

class KeyBuffer {
 public:
  // As many as the BIOS keeps.
  static constexpr std::uint8_t capacity = 15;

  // Puts a keystroke behind those waiting; when the buffer is full it is lost.
  constexpr void push(Keystroke key) {
    if (count_ == capacity) return;
    slots_[wrap(head_ + count_)] = key;
    ++count_;
  }

  constexpr bool empty() const { return count_ == 0; }
  constexpr void clear() { count_ = 0; }

  // Takes keystrokes until one is not skipped and returns its key string, or returns the
  // empty string at once when none waits. Never waits, never allocates.
  constexpr KeyString poll() {
    while (!empty()) {
      Keystroke key = take_oldest();
      if (!is_skipped(key)) return key_string_of(key);
    }
    return {};
  }

 private:
  static constexpr std::uint8_t wrap(unsigned index) {
    return static_cast<std::uint8_t>(index < capacity ? index : index - capacity);
  }

  constexpr Keystroke take_oldest() {
    Keystroke key = slots_[head_];
    head_ = wrap(head_ + 1U);
    --count_;
    return key;
  }

  std::array<Keystroke, capacity> slots_{};
  std::uint8_t head_ = 0;
  std::uint8_t count_ = 0;
};

}  // namespace talvo
