#include "system/desktop/clock_timer.hpp"

#include <chrono>
#include <system_error>

namespace talvo {
namespace {

constexpr long hundredth_ns = 10'000'000;
constexpr long longest_sleep_ns = 5'000'000;
// Wakes a little after the hundredth has begun rather than a little before it.
constexpr long wake_margin_ns = 50'000;

// Until just after the next hundredth of the real-time clock, or 5 ms if sooner. The
// wait is measured on the monotonic clock, so a clock set back or stopped (as a faked
// one may be) never holds the timer up for longer.
long sleep_ns_after(const std::timespec& now) {
  return std::min(hundredth_ns - now.tv_nsec % hundredth_ns + wake_margin_ns, longest_sleep_ns);
}

}  // namespace

ClockTimer::ClockTimer() {
  const std::timespec first = tick();
  try {
    thread_ = std::thread([this, first] { run(first); });
  } catch (const std::system_error& failure) {
    throw std::system_error(failure.code(), "cannot start the clock's timer");
  }
}

ClockTimer::~ClockTimer() {
  stopping_.store(true, std::memory_order_relaxed);
  thread_.join();
}

std::timespec ClockTimer::tick() {
  const std::timespec now = SystemTime::now();
  ticks_.tick(now);
  return now;
}

void ClockTimer::run(std::timespec last) {
  while (!stopping_.load(std::memory_order_relaxed)) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(sleep_ns_after(last)));
    last = tick();
  }
}

}  // namespace talvo
