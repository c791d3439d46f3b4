#pragma once
// Services for driving the program in tests: a scripted clock, scripted keys and a
// log of every call, in order.

#include <fmt/format.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "figure/real.hpp"
#include "figure/run_time_error.hpp"

namespace talvo::testing {

struct ProgramEnded {};
struct ErrorRaised {
  RunTimeError error;
  ErrorPlace where;
};
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the test's clock script ran out") {}
};

struct FakeKey {
  bool pressed = false;
  bool empty() const { return !pressed; }
};

class FakeServices {
 public:
  std::vector<std::string> log;
  // Readings handed out in order; the last one repeats `repeat_last` more times.
  std::deque<Real> readings;
  std::size_t repeat_last = 0;
  // Polls (counted from 1) that find a key.
  std::vector<std::size_t> key_at_polls;
  std::size_t polls = 0;
  // Every plot raises error 6, as a point outside the 32-bit pixel range does.
  bool plot_faults = false;

  void set_screen_mode(std::int16_t mode) { log.push_back(fmt::format("mode {}", mode)); }
  void clear_screen() { log.emplace_back("clear"); }
  void set_palette_entry(std::int16_t attribute, std::int32_t colour) {
    log.push_back(fmt::format("palette {} {}", attribute, colour));
  }
  void set_world_window(Real x1, Real y1, Real x2, Real y2) {
    log.push_back(fmt::format("window {} {} {} {}", x1, y1, x2, y2));
  }
  void plot_point(Real x, Real y, std::int16_t attribute) {
    log.push_back(fmt::format("plot {} {} {}", x, y, attribute));
    if (plot_faults) raise_error(RunTimeError::overflow, place::plot_point);
  }
  Real seconds_since_midnight() {
    if (readings.empty()) throw ScriptExhausted();
    const Real reading = readings.front();
    if (readings.size() > 1) {
      readings.pop_front();
    } else if (repeat_last-- == 0) {
      readings.pop_front();
    }
    log.push_back(fmt::format("read {}", reading));
    return reading;
  }
  FakeKey poll_key() {
    ++polls;
    log.emplace_back("poll");
    for (std::size_t at : key_at_polls) {
      if (at == polls) return FakeKey{true};
    }
    return FakeKey{};
  }
  [[noreturn]] void end_program() {
    log.emplace_back("end");
    throw ProgramEnded{};
  }
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace where) {
    log.push_back(fmt::format("error {}", static_cast<int>(error)));
    throw ErrorRaised{error, where};
  }

  std::size_t count(std::string_view prefix) const {
    std::size_t n = 0;
    for (const std::string& entry : log) n += entry.starts_with(prefix) ? 1 : 0;
    return n;
  }
};

}  // namespace talvo::testing
