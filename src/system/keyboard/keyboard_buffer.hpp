#pragma once
// The keyboard buffer: keystrokes wait here, oldest first, until a poll takes them.
// One thread puts them in (the platform's event pump) and one takes them out (the
// program's), without a lock.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard_table.hpp"
#include "system/single_producer_ring.hpp"

namespace talvo {

class KeyBuffer {
 public:
  // As many as the BIOS keeps.
  static constexpr std::size_t capacity = 15;

  // The putting thread's: a keystroke behind those waiting; when the buffer is full it
  // is lost. The notice after it is what tells a quick look that it came.
  void push(Keystroke key) {
    keys_.push(key);
    look_.fetch_or(keystroke_came, std::memory_order_acq_rel);
  }

  // The taking thread's, one load: false only when a poll would return the empty
  // string, so that a poller may skip it. Keeps saying true once hold_looking was called.
  bool worth_a_poll() const { return look_.load(std::memory_order_relaxed) != 0; }
  void hold_looking() { look_.fetch_or(held, std::memory_order_relaxed); }

  // The taking thread's, as the rest.
  bool empty() const { return keys_.empty(); }
  void clear() {
    while (keys_.pop()) {
    }
  }

  // Takes keystrokes until one is not skipped and returns its key string, or returns the
  // empty string at once when none waits. Never waits, never allocates.
  KeyString poll() {
    // The notice is taken down before the keys are looked at: one pushed after the
    // look puts it up again, so that no keystroke waits unnoticed.
    if (look_.load(std::memory_order_relaxed) & keystroke_came) [[unlikely]]
      look_.fetch_and(~keystroke_came, std::memory_order_acq_rel);
    while (!keys_.empty()) {  // the usual answer, without an optional on the way
      const Keystroke key = *keys_.pop();
      if (is_skipped(key)) continue;
      if (!keys_.empty()) look_.fetch_or(keystroke_came, std::memory_order_relaxed);
      return key_string_of(key);
    }
    return {};
  }

 private:
  static constexpr std::uint32_t keystroke_came = 1, held = 2;

  SingleProducerRing<Keystroke, capacity> keys_;
  std::atomic<std::uint32_t> look_{0};  // keystroke_came and held
};

}  // namespace talvo
