#pragma once
// The services the driver runs on in the program, on any platform: the display in
// the frame the platform shows, the platform's clock and keys, and its end. A
// platform provides only what differs, as a ProgramPlatform.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <utility>

#include "figure/arith/backend.hpp"
#include "figure/real.hpp"
#include "figure/run_time_error.hpp"
#include "figure/services.hpp"
#include "system/clock.hpp"
#include "system/display_services.hpp"
#include "system/keyboard/key_string.hpp"
#include "system/program_options.hpp"

namespace talvo {

// What the services need of a platform, besides a constructor taking the frame, the
// palette, the options and what else the platform needs.
template <class P>
concept ProgramPlatform = requires(P& platform, const P& shown, std::int16_t number,
                                   ErrorPlace where) {
  // The word the platform's clock publishes (see Clock).
  { shown.clock_word() } -> std::same_as<const std::atomic<std::uint64_t>&>;
  // Opens the screen, or ends with error 5 at the screen mode call.
  { platform.open_screen() } -> std::same_as<void>;
  // Called at every clear of the screen.
  { platform.note_clear() } -> std::same_as<void>;
  // Called before every clock reading: a platform without a timer ticks its clock here.
  { platform.before_reading() } -> std::same_as<void>;
  // On the program's thread, when a reading finds the clock has ticked (every few
  // milliseconds): ends the program if the platform has been asked to; cheap when not.
  { platform.end_if_requested() } -> std::same_as<void>;
  // The key string of the oldest waiting keystroke, or empty.
  { platform.poll_key() } -> std::same_as<KeyString>;
  // Never return.
  { platform.end() } -> std::same_as<void>;
  { platform.report_error(number, where) } -> std::same_as<void>;
};

template <ArithBackend Arith, ProgramPlatform Platform>
class PlatformServices : public DisplayServices<Arith, PlatformServices<Arith, Platform>> {
  using Display = DisplayServices<Arith, PlatformServices>;

 public:
  // `platform_arguments` follow the frame, the palette and the options in the
  // platform's constructor.
  template <class... PlatformArguments>
  PlatformServices(Arith& arith, const ProgramOptions& options,
                   PlatformArguments&&... platform_arguments)
      : Display(arith),
        arith_(arith),
        platform_(this->display().frame(), this->display().palette(), options,
                  std::forward<PlatformArguments>(platform_arguments)...),
        clock_(platform_.clock_word(), replayed_reading(options, arith)) {}
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    platform_.open_screen();
  }
  void clear_screen() {
    Display::clear_screen();
    platform_.note_clear();
  }

  // A replayed reading stands in for the first, the one that seeds the figures. At
  // the clock's ticks the platform may end the program: the driver reads the clock
  // even when it polls no keys.
  Real seconds_since_midnight() {
    platform_.before_reading();
    return clock_.reading(arith_, [this] { platform_.end_if_requested(); });
  }
  KeyString poll_key() { return platform_.poll_key(); }

  // The platform's own turns, where it needs them: the driver takes them between
  // passes of the point loop.
  bool turn_is_due() const requires TakesTurns<Platform> { return platform_.turn_is_due(); }
  void take_turn() requires TakesTurns<Platform> { platform_.take_turn(); }

  [[noreturn]] void end_program() { platform_.end(); }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    platform_.report_error(static_cast<std::int16_t>(error), where);
  }

 private:
  Arith& arith_;
  Platform platform_;
  Clock clock_;
};

}  // namespace talvo
