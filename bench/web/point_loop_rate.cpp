// The driver's point loop on services that any machine has, so that the web build's
// rate can be set beside the native one: the display in memory, the clock ticked at
// every 1024th reading as the page ticks it, no key until the time is up, and
// software arithmetic, the web's one backend. Prints "points_per_s N" and ends.
//   point_loop_rate SECONDS

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/clock_reading.hpp"
#include "figure/driver.hpp"
#include "system/clock.hpp"
#include "system/display_services.hpp"
#include "system/keyboard/key_string.hpp"
#include "time/monotonic_clock.hpp"
#include "time/system_time.hpp"

namespace talvo::bench {
namespace {

double monotonic_s() { return static_cast<double>(monotonic_ns()) * 1e-9; }

template <ArithBackend Arith>
class LoopServices : public DisplayServices<Arith, LoopServices<Arith>> {
 public:
  LoopServices(Arith& arith, double seconds)
      : DisplayServices<Arith, LoopServices>(arith),
        arith_(arith),
        clock_(ticks_.word(), clock_reading(TimeOfDay{12, 34, 56, 78}, arith)),
        seconds_(seconds) {
    tick();
  }

  void set_screen_mode(std::int16_t mode) {
    this->enter_screen_mode(mode);
    start_s_ = monotonic_s();
  }
  Real seconds_since_midnight() {
    if (--readings_until_look_ == 0) [[unlikely]]
      look();
    bool ticked = false;
    return clock_.reading(arith_, ticked);
  }
  KeyString poll_key() {
    ++points_;
    return time_up_ ? KeyString(std::uint8_t{'q'}) : KeyString();
  }
  [[noreturn]] void end_program() {
    std::printf("points_per_s %.0f\n", static_cast<double>(points_) / (monotonic_s() - start_s_));
    std::exit(0);
  }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace) {
    std::fprintf(stderr, "point_loop_rate: run-time error %d\n", static_cast<int>(error));
    std::exit(1);
  }

 private:
  void look() {
    readings_until_look_ = readings_between_looks;
    tick();
    time_up_ = monotonic_s() - start_s_ >= seconds_;
  }
  void tick() { ticks_.tick(SystemTime::now()); }

  Arith& arith_;
  ClockTicks<SystemTime> ticks_;
  Clock clock_;
  double seconds_, start_s_ = 0;
  static constexpr unsigned readings_between_looks = 1024;  // as the page
  unsigned readings_until_look_ = readings_between_looks;
  bool time_up_ = false;
  std::uint64_t points_ = 0;
};

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo;
  const double seconds = argc > 1 ? std::stod(argv[1]) : 2.0;
  with_arith(ArithKind::soft, [&](auto& arith) {
    bench::LoopServices services(arith, seconds);
    ProgramState state;
    RandomState random;
    run_program(state, random, arith, services);
  });
}
