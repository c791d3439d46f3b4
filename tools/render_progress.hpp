#pragma once
// How far a long render has come, on one line of the terminal: points (or figures)
// done, the rate and the time left. Shows nothing when standard error is not a
// terminal.

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "system/command_line_conventions.hpp"

namespace talvo {

class RenderProgress {
 public:
  // `what` names the things counted, in the plural.
  RenderProgress(const char* what, std::uint64_t total)
      : shown_(isatty(STDERR_FILENO) == 1),
        what_(what),
        total_(total),
        start_(Clock::now()),
        last_(start_) {}

  // Called every so often with the count done; redraws the line twice a second.
  void at(std::uint64_t done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - last_ < redraw_interval) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = static_cast<double>(done) / seconds;
    write_text(stderr,
               fmt::format("\r{} of {} {}, {:.1f} million a second, {:.0f} s left   ", done, total_,
                           what_, rate * 1e-6, static_cast<double>(total_ - done) / rate));
    drawn_ = true;
  }

  // Ends the line, if one was drawn.
  void finish() const {
    if (drawn_) write_text(stderr, "\n");
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration redraw_interval = std::chrono::milliseconds(500);

  bool shown_;
  bool drawn_ = false;
  const char* what_;
  std::uint64_t total_;
  Clock::time_point start_, last_;
};

}  // namespace talvo
