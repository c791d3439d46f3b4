#pragma once
// Lets points through at a given rate, in batches of about a hundredth of a second,
// so that between batches the program can sleep rather than spin.

#include <algorithm>
#include <cstdint>

namespace talvo {

class Pacer {
 public:
  // No machine draws a billion points a second; the bound keeps the sums exact.
  static constexpr std::uint64_t fastest = 1'000'000'000;

  // points_per_second from 1 up.
  explicit Pacer(std::uint64_t points_per_second)
      : rate_(std::clamp<std::uint64_t>(points_per_second, 1, fastest)),
        batch_(std::max<std::uint64_t>(1, rate_ / batches_per_second)) {}

  // Points in every batch.
  std::uint64_t batch() const { return batch_; }

  // Counts a batch as drawn by the monotonic time `now_ns`; gives the time before
  // which the next batch must not begin. One that has fallen far behind (no points
  // for a while, as in the minutes after midnight, or a machine slower than the
  // rate) starts afresh rather than catch up in a burst.
  std::uint64_t after_batch(std::uint64_t now_ns) {
    drawn_ += batch_;
    if (drawn_ >= rate_) {
      drawn_ -= rate_;
      origin_ns_ += ns_per_second;
    }
    const std::uint64_t due_ns = origin_ns_ + drawn_ * ns_per_second / rate_;
    if (now_ns <= due_ns + behind_ns) return due_ns;
    origin_ns_ = now_ns;
    drawn_ = 0;
    return now_ns;
  }

 private:
  static constexpr std::uint64_t ns_per_second = 1'000'000'000;
  static constexpr std::uint64_t batches_per_second = 100;
  static constexpr std::uint64_t behind_ns = 50'000'000;

  std::uint64_t rate_, batch_;
  std::uint64_t origin_ns_ = 0;  // the schedule runs from here...
  std::uint64_t drawn_ = 0;      // ...with this many points drawn since, fewer than rate_
};

}  // namespace talvo
