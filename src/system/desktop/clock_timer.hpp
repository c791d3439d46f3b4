#pragma once
// The desktop's clock: a timer thread that ticks the clock's word.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <thread>

#include "system/clock.hpp"
#include "system/desktop/system_time.hpp"

namespace talvo {

// Ticks just after each hundredth begins, and at least every 5 ms, until it is
// stopped. It touches nothing but its word.
class ClockTimer {
 public:
  // Publishes the first tick before it returns. Throws std::system_error when the
  // thread cannot start.
  ClockTimer();
  // Stops the thread; returns within a few milliseconds.
  ~ClockTimer();
  ClockTimer(const ClockTimer&) = delete;
  ClockTimer& operator=(const ClockTimer&) = delete;

  const std::atomic<std::uint64_t>& word() const { return ticks_.word(); }

 private:
  // Publishes the time of day as read now, and gives that reading.
  std::timespec tick();
  void run(std::timespec last);

  ClockTicks<SystemTime> ticks_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace talvo
