#pragma once
// The real clock behind seconds_since_midnight. The platform reads the system's time
// of day just after each hundredth and publishes it in one word, as a PC's timer
// interrupt keeps the tick count in memory; a reading loads that word and converts
// only when it has changed, so it costs about one load.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>

#include "figure/arith/backend.hpp"
#include "figure/clock_reading.hpp"
#include "figure/real.hpp"
#include "figure/time_of_day.hpp"
#include "time/system_time.hpp"

namespace talvo {

// The local time of day in hundredths since midnight. The platform's time zone
// (`Zone::local`, a std::tm of a second since the epoch) is asked whenever the second
// changes, so midnight and daylight-saving changes are seen at once.
template <class Zone>
class DayHundredths {
 public:
  explicit DayHundredths(Zone zone = {}) : zone_(zone) {}

  std::int32_t at(const RealTime& now) {
    if (now.seconds != local_second_) {
      local_second_ = now.seconds;
      local_ = zone_.local(now.seconds);
    }
    const TimeOfDay t = time_of_day_at(local_, now.nanoseconds);
    return hundredths_of_day(t);
  }

 private:
  Zone zone_;
  std::time_t local_second_ = std::numeric_limits<std::time_t>::min();
  std::tm local_{};
};

// The word the timer publishes: the hundredths of the day in the low half, the count
// of its ticks in the high half, so that every tick changes it.
namespace clock_tick {
constexpr std::uint64_t word(std::int32_t hundredths_of_day, std::uint32_t ticks) {
  return std::uint64_t{ticks} << 32 | static_cast<std::uint32_t>(hundredths_of_day);
}
constexpr std::int32_t hundredths_of_day(std::uint64_t word) {
  return static_cast<std::int32_t>(word & 0xFFFFFFFFU);
}
}  // namespace clock_tick

// The clock's word and the ticks that publish it, as the platform makes them: from
// its timer thread, or from the program's own thread where it has none.
template <class Zone>
class ClockTicks {
 public:
  explicit ClockTicks(Zone zone = {}) : day_(zone) {}

  // Publishes the time of day at `now`, the real-time clock's reading.
  void tick(const RealTime& now) {
    word_.store(clock_tick::word(day_.at(now), ++ticks_), std::memory_order_relaxed);
  }
  const std::atomic<std::uint64_t>& word() const { return word_; }

 private:
  DayHundredths<Zone> day_;
  std::uint32_t ticks_ = 0;
  std::atomic<std::uint64_t> word_{0};
};

// The program's side of the clock, on the program's thread only.
class Clock {
 public:
  // `first_reading`, when given, stands in for the first reading.
  explicit Clock(const std::atomic<std::uint64_t>& word,
                 std::optional<Real> first_reading = std::nullopt)
      : word_(word), replayed_(first_reading) {}

  // The time of day as last published; `ticked` tells whether the timer has ticked
  // since the last reading: every few milliseconds, whatever the program does between
  // readings. Set by the reading itself, so that between ticks testing it costs nothing.
  template <ArithBackend Arith>
  Real reading(Arith& arith, bool& ticked) {
    const std::uint64_t word = word_.load(std::memory_order_relaxed);
    ticked = word != seen_;
    if (ticked) [[unlikely]]
      take(word, arith);
    return reading_;
  }
  // The same, with `on_tick()` called once a reading finds that the timer has ticked;
  // always inlined, so that the point loop compiles as with the flag tested in place.
  template <ArithBackend Arith, std::invocable OnTick>
  [[gnu::always_inline]] Real reading(Arith& arith, OnTick on_tick) {
    bool ticked = false;
    const Real now = reading(arith, ticked);
    if (ticked) [[unlikely]]
      on_tick();
    return now;
  }

 private:
  // No tick has this word, so that the first reading always comes here.
  static constexpr std::uint64_t no_word = std::numeric_limits<std::uint64_t>::max();

  template <ArithBackend Arith>
  void take(std::uint64_t word, Arith& arith) {
    if (replayed_) {  // seen_ stays unset, so that the next reading comes here too
      reading_ = *std::exchange(replayed_, std::nullopt);
      return;
    }
    const std::int32_t hundredths = clock_tick::hundredths_of_day(word);
    if (seen_ == no_word || hundredths != clock_tick::hundredths_of_day(seen_)) {
      reading_ = clock_reading(hundredths, arith);
    }
    seen_ = word;
  }

  const std::atomic<std::uint64_t>& word_;
  std::optional<Real> replayed_;
  std::uint64_t seen_ = no_word;
  Real reading_ = 0.0F;
};

}  // namespace talvo
