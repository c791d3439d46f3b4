#pragma once
// The program's real services with one difference: a segment of the run ends when
// its time is up, by a key that the poll reports, instead of ending the process.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "figure/arith/backend.hpp"
#include "figure/run_time_error.hpp"
#include "system/clock.hpp"
#include "system/desktop/platform.hpp"
#include "system/display_services.hpp"
#include "system/keyboard/key_string.hpp"
#include "time/monotonic_clock.hpp"

namespace talvo::bench {

struct SegmentEnded {};

// The clock, the pump and the key poll are the program's own; the deadline is looked
// at on the clock's ticks, as the program looks at its window and signals.
template <ArithBackend Arith>
class BenchServices : public DisplayServices<Arith, BenchServices<Arith>> {
 public:
  // Without a window, keys come only from the bench itself.
  BenchServices(Arith& arith, SignalWatch& signals, bool window)
      : DisplayServices<Arith, BenchServices>(arith),
        arith_(arith),
        window_(window),
        platform_(this->display().frame(), this->display().palette(), ProgramOptions{}, signals,
                  TerminalStreams{.input = true, .output = false}),
        clock_(platform_.clock_word()) {}
  BenchServices(const BenchServices&) = delete;
  BenchServices& operator=(const BenchServices&) = delete;

  // Runs the next segment until `deadline_ns`, when the bench types a key.
  void begin_segment(std::uint64_t deadline_ns) {
    deadline_ns_ = deadline_ns;
    time_is_up_ = false;
  }
  const std::optional<Screen>& screen() const { return platform_.screen(); }

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    if (window_) platform_.open_screen();
  }
  Real seconds_since_midnight() {
    return clock_.reading(arith_, [this] { on_tick(); });
  }
  KeyString poll_key() { return platform_.poll_key(); }
  [[noreturn]] void end_program() { throw SegmentEnded{}; }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    std::fprintf(stderr, "talvo-bench: run-time error %d at %04X:%04X\n", static_cast<int>(error),
                 where.segment, where.offset);
    std::exit(1);
  }

 private:
  void on_tick() {
    platform_.end_if_requested();
    if (time_is_up_ || monotonic_ns() < deadline_ns_) return;
    time_is_up_ = true;
    type_key();
  }
  // As a user would, through the keyboard's one typist: with a window, the segment
  // runs on until the display thread's next pump, and its rate counts those points.
  void type_key() {
    constexpr std::uint16_t q = usage::a + ('q' - 'a');
    platform_.type({q, true, {}});
    platform_.type({q, false, {}});
  }

  Arith& arith_;
  const bool window_;
  Platform platform_;
  Clock clock_;
  std::uint64_t deadline_ns_ = 0;
  bool time_is_up_ = true;  // until the first segment begins
};

}  // namespace talvo::bench
