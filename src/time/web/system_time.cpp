// The browser's clocks, and Node.js's: Date.now() and the page's C library's zone.

#include "time/system_time.hpp"

#include <emscripten/html5.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "time/monotonic_clock.hpp"
#include "time/web/browser_time.hpp"

namespace talvo {

RealTime SystemTime::now() { return real_time_of_ms(emscripten_date_now()); }

std::tm SystemTime::local(std::time_t second) {
  std::tm t{};
  localtime_r(&second, &t);
  return t;
}

void SystemTime::sleep_ns(std::uint64_t ns) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

std::uint64_t elapsed_ns() { return monotonic_ns(); }

}  // namespace talvo
