#include "trace_check.hpp"

#include <array>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

#include "arith.hpp"
#include "orbit.hpp"

namespace talvo::portable {
namespace {

constexpr bool long_double_is_x87_format = std::numeric_limits<long double>::digits == 64 &&
                                           std::numeric_limits<long double>::max_exponent == 16384;

struct PointBits {
  std::uint32_t x, y, w;
};

// Points 0 to 8 of the figure drawn from state 0x62A1C3.
constexpr std::array<PointBits, 9> reference_points = {{{0x00000000, 0x4141999A, 0x00000000},
                                                        {0x41418FB1, 0x4128B300, 0x4128B300},
                                                        {0x41A8AEAF, 0x40C1BA5E, 0x41913670},
                                                        {0x41C1A28D, 0xBE966E80, 0x41A654F5},
                                                        {0x41A3FB5A, 0xC0D19A64, 0x418D3BF4},
                                                        {0x4131B013, 0xC12CB468, 0x411B424C},
                                                        {0xBF8B4A25, 0xC13DC1CC, 0xBF411B94},
                                                        {0xC149C9CE, 0xC1147AB2, 0xC125E3F7},
                                                        {0xC19D2B88, 0xC06D5B28, 0xC182904C}}};

struct FigureBits {
  std::uint32_t state, a;
};

// The figures that follow the seed from 12:34:56.78.
constexpr std::array<FigureBits, 3> reference_figures = {
    {{0x62A1C3, 0x3F58A871}, {0x4A857A, 0x3F52A15E}, {0xEA7655, 0x3F7A9D95}}};

template <class Arith>
void check_points(ProgramState& s, Arith& m, Report& report) {
  for (std::size_t i = 0; i < reference_points.size(); ++i) {
    const std::string point = "point " + std::to_string(i);
    report.expect_bits(point + " x", real_bits(s.x), reference_points[i].x);
    report.expect_bits(point + " y", real_bits(s.y), reference_points[i].y);
    report.expect_bits(point + " w", real_bits(s.w), reference_points[i].w);
    map_step(s, m);
  }
}

template <class Arith>
void check_seeded_figures(Arith& m, Report& report) {
  const Real reading = real_from_bits(0x4730F0C8);  // 12:34:56.78
  report.expect_bits("reading widened", double_bits(static_cast<double>(reading)),
                     std::uint64_t{0x40E61E1900000000});
  RandomState random;
  seed_random(random, static_cast<double>(reading));
  report.expect_bits("seeded state", random.value, std::uint32_t{0x5EFF00});

  ProgramState s;
  for (std::size_t figure = 0; figure < reference_figures.size(); ++figure) {
    start_figure(s, random, m);
    const std::string name = "figure " + std::to_string(figure + 1);
    report.expect_bits(name + " state", random.value, reference_figures[figure].state);
    report.expect_bits(name + " a", real_bits(s.a), reference_figures[figure].a);
    if (figure == 0) {
      report.expect_bits(name + " b", real_bits(s.b), std::uint32_t{0x3F7FF2E5});
      report.expect_bits(name + " c", real_bits(s.c), std::uint32_t{0x3E9D5E3C});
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
