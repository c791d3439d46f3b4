#pragma once
// The Gumowski-Mira orbit: each figure's set-up and the step from point to point.
// Every assignment is one extended expression, evaluated in the order written and
// rounded to a Real only when stored.

#include "figure/program_state.hpp"
#include "figure/random.hpp"
#include "figure/real.hpp"

namespace talvo {

namespace literal {
inline constexpr Real zero = 0.0F;
inline constexpr Real one = 1.0F;
inline constexpr Real two = 2.0F;
inline constexpr Real four = 4.0F;
inline constexpr Real three_quarters = 0.75F;
inline constexpr Real b = real_from_bits(0x3F7FF2E5);        // nearest 0.9998
inline constexpr Real start_y = real_from_bits(0x4141999A);  // nearest 12.1
}  // namespace literal

// Draws the figure's parameter and puts the point back to (0, 12.1).
template <class Arith>
void start_figure(ProgramState& s, RandomState& random, Arith& m) {
  const auto E = [&m](Real v) { return m.load(v); };
  const Real r = random_unit(random);
  s.a = m.to_real(E(r) / E(literal::four) + E(literal::three_quarters));
  s.b = literal::b;
  s.c = m.to_real(E(literal::two) - E(literal::two) * E(s.a));
  s.x = literal::zero;
  s.y = literal::start_y;
  s.w = m.to_real(E(s.a) * E(s.x) + E(s.c) / (E(s.x) * E(s.x) + E(literal::one)) * E(s.x) * E(s.x));
}

// One step of the map: x' = b y + F(x), y' = F(x') - x, with w carrying F(x).
template <class Arith>
void map_step(ProgramState& s, Arith& m) {
  const auto E = [&m](Real v) { return m.load(v); };
  s.x_old = s.x;
  s.x = m.to_real(E(s.b) * E(s.y) + E(s.w));
  s.x2 = m.to_real(E(s.x) * E(s.x));
  s.w = m.to_real(E(s.a) * E(s.x) + E(s.c) / (E(literal::one) + E(s.x2)) * E(s.x2));
  s.y = m.to_real(E(s.w) - E(s.x_old));
}

}  // namespace talvo
