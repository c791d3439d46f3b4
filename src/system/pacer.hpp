#pragma once
// Lets points through at a given rate, in batches of about a hundredth of a second,
// so that between batches the program can sleep rather than spin.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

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

// A platform's key polls, one per point, let through at the pace once one is set:
// after every batch the platform rests until the time that next_batch gives.
class PacedPolls {
 public:
  void set_pace(std::uint64_t points_per_second) {
    pacer_.emplace(points_per_second);
    polls_until_rest_ = pacer_->batch();
  }

  // Counts a poll; true when it ends a batch, and the platform is to rest.
  bool batch_done() { return --polls_until_rest_ == 0; }

  // Begins the next batch at the monotonic time `now_ns`; gives the time before which
  // its points must not be drawn, or nothing when no pace is set.
  std::optional<std::uint64_t> next_batch(std::uint64_t now_ns) {
    if (!pacer_) {
      polls_until_rest_ = unpaced;
      return std::nullopt;
    }
    polls_until_rest_ = pacer_->batch();
    return pacer_->after_batch(now_ns);
  }

 private:
  // Never reached at any speed: unpaced, the count only runs down.
  static constexpr std::uint64_t unpaced = std::numeric_limits<std::uint64_t>::max();

  std::optional<Pacer> pacer_;
  std::uint64_t polls_until_rest_ = unpaced;
};

}  // namespace talvo
