#pragma once
// When the screen is next refreshed from the frame while a figure is drawn: never
// more often than the display shows pictures, and seldom enough that presenting
// takes about 5% of the time, yet several times a second however slow it is.

#include <algorithm>
#include <cstdint>

namespace talvo {

class RefreshPacer {
 public:
  static constexpr std::uint64_t cost_share = 20;  // interval per unit of present cost
  static constexpr std::uint64_t longest_interval_ns = 250'000'000;

  explicit RefreshPacer(std::uint64_t refresh_period_ns) : refresh_period_ns_(refresh_period_ns) {}

  // True before the first present and once an interval has passed since the last.
  bool due(std::uint64_t now_ns) const { return now_ns >= next_due_ns_; }

  // Notes a present made at now_ns that took cost_ns; the cost is smoothed over the
  // last few presents so that one slow one does not stall the picture.
  void presented(std::uint64_t now_ns, std::uint64_t cost_ns) {
    smoothed_cost_ns_ = (smoothed_cost_ns_ * 3 + cost_ns) / 4;
    next_due_ns_ = now_ns + interval_ns();
  }

  std::uint64_t interval_ns() const {
    return std::max(refresh_period_ns_,
                    std::min(smoothed_cost_ns_ * cost_share, longest_interval_ns));
  }

 private:
  std::uint64_t refresh_period_ns_;
  std::uint64_t smoothed_cost_ns_ = 0;
  std::uint64_t next_due_ns_ = 0;
};

}  // namespace talvo
