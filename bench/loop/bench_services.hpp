#pragma once
// The program's real services with one difference: a segment of the run ends when
// its time is up, by a key that the poll reports, instead of ending the process.

#include <spawn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "figure/run_time_error.hpp"
#include "system/clock.hpp"
#include "system/display_services.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/keyboard/keyboard.hpp"
#include "system/platform.hpp"

namespace talvo::bench {

struct SegmentEnded {};

inline std::uint64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
         static_cast<std::uint64_t>(now.tv_nsec);
}

template <class Arith>
class BenchServices : public DisplayServices<Arith, BenchServices<Arith>> {
 public:
  // Without a window, keys come from a key buffer that nothing fills.
  BenchServices(Arith& m, SignalWatch& signals, bool window)
      : DisplayServices<Arith, BenchServices>(m), m_(m) {
    if (window) {
      platform_.emplace(this->display().frame(), this->display().palette(), signals,
                        Terminals{.input = true, .output = false});
    }
  }
  BenchServices(const BenchServices&) = delete;
  BenchServices& operator=(const BenchServices&) = delete;

  // Runs the next segment until `deadline_ns`; with a key command, that command is
  // started at the deadline and the segment ends when the poll gets its key.
  void begin_segment(std::uint64_t deadline_ns, bool await_real_key) {
    deadline_ns_ = deadline_ns;
    await_real_key_ = await_real_key;
    time_is_up_ = false;
  }
  std::uint64_t first_plot_ns() const { return first_plot_ns_; }
  // When this segment's time was found to be up.
  std::uint64_t time_up_ns() const { return time_up_ns_; }

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    if (platform_) platform_->open_screen();
  }
  void plot_point(Real x, Real y, std::int16_t attribute) {
    if (first_plot_ns_ == 0) [[unlikely]]
      first_plot_ns_ = monotonic_ns();
    DisplayServices<Arith, BenchServices>::plot_point(x, y, attribute);
  }
  Real seconds_since_midnight() {
    if (platform_) platform_->pump_if_due();
    if (--readings_until_look_ == 0) [[unlikely]]
      look_at_deadline();
    return clock_.reading(m_);
  }
  KeyString poll_key() {
    if (time_is_up_ && !await_real_key_) [[unlikely]]
      return KeyString(std::uint8_t{'q'});
    return platform_ ? platform_->poll_key() : keyboard_.poll();
  }
  [[noreturn]] void end_program() { throw SegmentEnded{}; }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    std::fprintf(stderr, "talvo-bench: run-time error %d at %04X:%04X\n", static_cast<int>(error),
                 where.segment, where.offset);
    std::exit(1);
  }

 private:
  static constexpr unsigned readings_between_looks = 64;

  void look_at_deadline() {
    readings_until_look_ = readings_between_looks;
    if (time_is_up_) return;
    const std::uint64_t now = monotonic_ns();
    if (now < deadline_ns_) return;
    time_is_up_ = true;
    time_up_ns_ = now;
    if (await_real_key_) type_key_in_window();
  }
  // Types a key through the X server, as a user would, without waiting for it.
  static void type_key_in_window() {
    char program[] = "xdotool", verb[] = "key", key[] = "q";
    char* arguments[] = {program, verb, key, nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) {
      std::fprintf(stderr, "talvo-bench: cannot start xdotool\n");
      std::exit(1);
    }
  }
  Arith& m_;
  std::optional<Platform> platform_;
  Keyboard keyboard_;
  Clock<> clock_;
  unsigned readings_until_look_ = readings_between_looks;
  std::uint64_t deadline_ns_ = 0;
  bool await_real_key_ = false;
  bool time_is_up_ = false;
  std::uint64_t time_up_ns_ = 0;
  std::uint64_t first_plot_ns_ = 0;
};

}  // namespace talvo::bench
