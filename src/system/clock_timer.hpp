#pragma once
// The platform's timer thread behind the clock, on the platform's own time (`Time`:
// `now()`, the real-time clock, `local(second)`, a std::tm, and `sleep_ns(ns)`, a sleep
// on the clock that the platform's waits are measured on), as SystemTime gives.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include "system/clock.hpp"
#include "time/system_time.hpp"

namespace talvo {

// Ticks just after each hundredth begins, and at least every 5 ms, until it is
// stopped. It touches nothing but its word.
template <class Time>
class BasicClockTimer {
 public:
  // Publishes the first tick before it returns. Throws std::system_error when the
  // thread cannot start.
  BasicClockTimer() {
    const RealTime first = tick();
    try {
      thread_ = std::thread([this, first] { run(first); });
    } catch (const std::system_error& failure) {
      throw std::system_error(failure.code(), "cannot start the clock's timer");
    }
  }
  // Stops the thread; returns within a few milliseconds.
  ~BasicClockTimer() {
    stopping_.store(true, std::memory_order_relaxed);
    thread_.join();
  }
  BasicClockTimer(const BasicClockTimer&) = delete;
  BasicClockTimer& operator=(const BasicClockTimer&) = delete;

  const std::atomic<std::uint64_t>& word() const { return ticks_.word(); }

 private:
  static constexpr long hundredth_ns = 10'000'000;
  static constexpr long longest_sleep_ns = 5'000'000;
  // Wakes a little after the hundredth has begun rather than a little before it.
  static constexpr long wake_margin_ns = 50'000;

  // Until just after the next hundredth of the real-time clock, or 5 ms if sooner.
  // The sleep is the platform's, so a clock set back, stopped or raced (as a faked
  // one may be) never holds the timer up for longer nor wakes it more often.
  static long sleep_ns_after(const RealTime& now) {
    return std::min(hundredth_ns - now.nanoseconds % hundredth_ns + wake_margin_ns,
                    longest_sleep_ns);
  }

  // Publishes the time of day as read now, and gives that reading.
  RealTime tick() {
    const RealTime now = Time::now();
    ticks_.tick(now);
    return now;
  }

  void run(RealTime last) {
    while (!stopping_.load(std::memory_order_relaxed)) {
      Time::sleep_ns(static_cast<std::uint64_t>(sleep_ns_after(last)));
      last = tick();
    }
  }

  ClockTicks<Time> ticks_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace talvo
