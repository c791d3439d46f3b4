#pragma once
// The keyboard buffer: keystrokes wait here, oldest first, until a poll takes them.
// One thread puts them in (the platform's event pump) and one takes them out (the
// program's), without a lock.

#include <cstddef>

#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard_table.hpp"
#include "system/single_producer_ring.hpp"

namespace talvo {

class KeyBuffer {
 public:
  // As many as the BIOS keeps.
  static constexpr std::size_t capacity = 15;

  // The putting thread's: a keystroke behind those waiting; when the buffer is full it
  // is lost.
  void push(Keystroke key) { keys_.push(key); }

  // The taking thread's, as the rest.
  bool empty() const { return keys_.empty(); }
  void clear() {
    while (keys_.pop()) {
    }
  }

  // Takes keystrokes until one is not skipped and returns its key string, or returns the
  // empty string at once when none waits. Never waits, never allocates.
  KeyString poll() {
    while (!keys_.empty()) {  // the usual answer, without an optional on the way
      const Keystroke key = *keys_.pop();
      if (!is_skipped(key)) return key_string_of(key);
    }
    return {};
  }

 private:
  SingleProducerRing<Keystroke, capacity> keys_;
};

}  // namespace talvo
