#pragma once
// The Gumowski-Mira orbit: each figure's set-up and the step from point to point.
// Every assignment is one extended expression, evaluated in the order written and
// rounded to a Real only when stored.

#include <cmath>
#include <cstdint>
#include <optional>

#include "figure/arith/backend.hpp"
#include "figure/arith/native.hpp"
#include "figure/figure.hpp"
#include "figure/program_state.hpp"
#include "figure/random.hpp"
#include "figure/real.hpp"

namespace talvo {

namespace literal {
inline constexpr Real one = 1.0F;
inline constexpr Real two = 2.0F;
inline constexpr Real four = 4.0F;
inline constexpr Real three_quarters = 0.75F;
}  // namespace literal

// The program's next figure: its parameter drawn, the rest the program's own.
template <ArithBackend Arith>
Figure program_figure(RandomState& random, Arith& arith) {
  const Real r = random_unit(random);
  return Figure{.a = arith.to_real(arith.load(r) / arith.load(literal::four) +
                                   arith.load(literal::three_quarters))};
}

// The program's figure n, counted from 1, the earlier ones still taking their draws.
template <ArithBackend Arith>
Figure nth_program_figure(RandomState& random, std::uint64_t n, Arith& arith) {
  Figure figure;
  for (std::uint64_t f = 1; f <= n; ++f) figure = program_figure(random, arith);
  return figure;
}

// Puts the orbit at the figure's start: c and the first w as the program computes
// them, whatever the figure.
template <ArithBackend Arith>
void start_orbit(ProgramState& s, const Figure& figure, Arith& arith) {
  const auto extended = [&arith](Real v) { return arith.load(v); };
  s.a = figure.a;
  s.b = figure.b;
  s.c = arith.to_real(extended(literal::two) - extended(literal::two) * extended(s.a));
  s.x = figure.x0;
  s.y = figure.y0;
  s.w = arith.to_real(extended(s.a) * extended(s.x) +
                      extended(s.c) / (extended(s.x) * extended(s.x) + extended(literal::one)) *
                          extended(s.x) * extended(s.x));
}

// Draws the program's next figure and puts the orbit at its start.
template <ArithBackend Arith>
void start_figure(ProgramState& s, RandomState& random, Arith& arith) {
  start_orbit(s, program_figure(random, arith), arith);
}

// The step's assignments, each one extended expression of the Reals as last assigned.
namespace step {

template <ArithBackend Arith>
Real x(const ProgramState& s, Arith& arith) {
  return arith.to_real(arith.load(s.b) * arith.load(s.y) + arith.load(s.w));
}

template <ArithBackend Arith>
Real x2(const ProgramState& s, Arith& arith) {
  return arith.to_real(arith.load(s.x) * arith.load(s.x));
}

template <ArithBackend Arith>
Real w(const ProgramState& s, Arith& arith) {
  const auto extended = [&arith](Real v) { return arith.load(v); };
  return arith.to_real(extended(s.a) * extended(s.x) +
                       extended(s.c) / (extended(literal::one) + extended(s.x2)) * extended(s.x2));
}

template <ArithBackend Arith>
Real y(const ProgramState& s, Arith& arith) {
  return arith.to_real(arith.load(s.w) - arith.load(s.x_old));
}

// The assignment evaluated exactly, out of line: the native step's rare way back,
// kept from crowding its loop. The state comes as a copy, so that the loop's own
// never has to be in memory.
template <auto assignment, ArithBackend Arith>
[[gnu::noinline]] Real exactly(ProgramState s, Arith& arith) {
  arith.count_exact_assignment();
  return assignment(s, arith);
}

// The native result where there is one, else the assignment evaluated exactly.
template <auto assignment, ArithBackend Arith>
[[gnu::always_inline]] inline Real native_or_exact(std::optional<Real> stand_in,
                                                   const ProgramState& s, Arith& arith) {
  if (stand_in) [[likely]]
    return *stand_in;
  return exactly<assignment>(s, arith);
}

// x2 natively. A square of at most 2^-150, half the least denormal, rounds to +0 (the
// tie to the even zero): that is given without multiplying, because a product that
// underflows costs some units a slow assist, and on the orbits that spiral into the
// denormals every step would take it.
template <ArithBackend Arith>
[[gnu::always_inline]] inline Real square(const ProgramState& s, Arith& arith) {
  constexpr Real largest_squared_to_zero = 0x1p-75F;
  if (std::fabs(s.x) <= largest_squared_to_zero) return 0.0F;
  return native_or_exact<x2<Arith>>(native::if_finite(s.x * s.x), s, arith);
}

}  // namespace step

// x' = b y + F(x), y' = F(x') - x, with w carrying F(x), every operation in extended.
template <ArithBackend Arith>
void exact_map_step(ProgramState& s, Arith& arith) {
  s.x_old = s.x;
  s.x = step::x(s, arith);
  s.x2 = step::x2(s, arith);
  s.w = step::w(s, arith);
  s.y = step::y(s, arith);
}

// The same step in native arithmetic, assignment by assignment where it is provably
// the same, else exactly. The square of a 24-bit significand has at most 48 bits, so
// its extended value is exact and single precision rounds it just as to_real does.
// The difference of two Reals is rounded twice in the model, to 64 bits and then to
// 24; as 64 >= 2 * 24 + 2, that is the same as rounding it once to 24, which single
// precision does (a difference in the denormal range is exact in both). The products
// of two Reals are exact in double, so b y + w is one rounding there, and F(x) four.
template <ArithBackend Arith>
[[gnu::always_inline]] inline void native_map_step(ProgramState& s, Arith& arith) {
  static_assert(native::rounds_once || sizeof(Arith) == 0,
                "native operations must round once to their own type");
  using step::native_or_exact;
  using step::square;
  s.x_old = s.x;
  const double x = static_cast<double>(s.b) * static_cast<double>(s.y) + static_cast<double>(s.w);
  s.x = native_or_exact<step::x<Arith>>(native::real_near(x, std::fabs(x)), s, arith);
  s.x2 = square(s, arith);
  const double q =
      static_cast<double>(s.c) / (1.0 + static_cast<double>(s.x2)) * static_cast<double>(s.x2);
  const double w = static_cast<double>(s.a) * static_cast<double>(s.x) + q;
  // A zero q (c = 0, or x2 rounded to 0 near the origin) leaves w = a x, exact.
  const double w_magnitude = q == 0 ? 0.0 : std::fabs(w) + std::fabs(q);
  s.w = native_or_exact<step::w<Arith>>(native::real_near(w, w_magnitude), s, arith);
  s.y = native_or_exact<step::y<Arith>>(native::if_finite(s.w - s.x_old), s, arith);
}

// One step of the map, in native arithmetic where the backend allows it.
template <ArithBackend Arith>
[[gnu::always_inline]] inline void map_step(ProgramState& s, Arith& arith) {
  if constexpr (Arith::native_stand_ins) {
    native_map_step(s, arith);
  } else {
    exact_map_step(s, arith);
  }
}

}  // namespace talvo
