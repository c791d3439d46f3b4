#include "trace_check.hpp"

#include <array>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

#include "figure/arith/arith.hpp"
#include "figure/orbit.hpp"
#include "reference_trace.hpp"

namespace talvo::portable {
namespace {

constexpr bool long_double_is_x87_format = std::numeric_limits<long double>::digits == 64 &&
                                           std::numeric_limits<long double>::max_exponent == 16384;

using reference::figures;
using reference::first_points;

template <class Arith>
void check_points(ProgramState& s, Arith& m, Report& report) {
  for (std::size_t i = 0; i < first_points.size(); ++i) {
    const std::string point = "point " + std::to_string(i);
    report.expect_bits(point + " x", real_bits(s.x), first_points[i].x);
    report.expect_bits(point + " y", real_bits(s.y), first_points[i].y);
    report.expect_bits(point + " w", real_bits(s.w), first_points[i].w);
    map_step(s, m);
  }
}

template <class Arith>
void check_seeded_figures(Arith& m, Report& report) {
  const Real reading = real_from_bits(reference::reading_bits);
  report.expect_bits("reading widened", double_bits(static_cast<double>(reading)),
                     reference::widened_reading_bits);
  RandomState random;
  seed_random(random, static_cast<double>(reading));
  report.expect_bits("seeded state", random.value, reference::seeded_state);

  ProgramState s;
  for (std::size_t figure = 0; figure < figures.size(); ++figure) {
    start_figure(s, random, m);
    const std::string name = "figure " + std::to_string(figure + 1);
    report.expect_bits(name + " state", random.value, figures[figure].state);
    report.expect_bits(name + " a", real_bits(s.a), figures[figure].a);
    if (figure == 0) {
      report.expect_bits(name + " b", real_bits(s.b), reference::first_b);
      report.expect_bits(name + " c", real_bits(s.c), reference::first_c);
      check_points(s, m, report);
    }
  }
}

template <class Arith>
void check_midnight_figure(Arith& m, Report& report) {
  RandomState random;
  seed_random(random, 0.0);
  report.expect_bits("midnight seeded state", random.value, std::uint32_t{0});
  ProgramState s;
  start_figure(s, random, m);
  report.expect_bits("midnight figure state", random.value, std::uint32_t{0xC39EC3});
  report.expect_bits("midnight figure a", real_bits(s.a), std::uint32_t{0x3F70E7B1});
  report.expect_bits("midnight figure c", real_bits(s.c), std::uint32_t{0x3DF184F0});
}

}  // namespace

void check_backend_choice(Report& report) {
  const ArithKind native = long_double_is_x87_format ? ArithKind::x87 : ArithKind::soft;
  std::cout << "long double: " << std::numeric_limits<long double>::digits
            << " significant bits; automatic backend: " << arith_name(choose_arith(false)) << '\n';
  report.expect(x87_available == long_double_is_x87_format,
                [] { return std::string("x87 backend built without the x87 format or left out"); });
  report.expect(choose_arith(false) == native, [] {
    return "automatic choice is " + std::string(arith_name(choose_arith(false)));
  });
  report.expect(choose_arith(true) == ArithKind::soft,
                [] { return std::string("software requested, yet not chosen"); });
  for (const ArithKind requested : {ArithKind::x87, ArithKind::soft}) {
    const std::string_view ran = with_arith(requested, [](auto& m) { return m.name; });
    const ArithKind expected = x87_available ? requested : ArithKind::soft;
    report.expect(ran == arith_name(expected), [&] {
      return "asked for " + std::string(arith_name(requested)) + ", ran " + std::string(ran);
    });
  }
}

void check_reference_trace(Report& report) {
  with_arith(choose_arith(false), [&report](auto& m) {
    check_seeded_figures(m, report);
    check_midnight_figure(m, report);
    report.expect(m.take_faults() == 0, [] { return std::string("faults raised on the trace"); });
  });
}

}  // namespace talvo::portable
