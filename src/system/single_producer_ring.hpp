#pragma once
// A fixed ring between exactly two threads, one putting in and one taking out, that
// never waits and never allocates.

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <optional>

namespace talvo {

template <class T, std::size_t Capacity>
class SingleProducerRing {
 public:
  // The producer's: false, and the value lost, when the ring is full.
  bool push(const T& value) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail % slot_count] = value;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // The consumer's: whether nothing waits.
  bool empty() const {
    return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
  }

  // The consumer's: the oldest value, or nothing when the ring is empty.
  std::optional<T> pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
    const T value = slots_[head % slot_count];
    head_.store(head + 1, std::memory_order_release);
    return value;
  }

 private:
  // A power of two, so that the counts wrap cleanly.
  static constexpr std::size_t slot_count = std::bit_ceil(Capacity);

  std::array<T, slot_count> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace talvo
