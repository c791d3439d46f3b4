#pragma once
// The program's complete set of variables. The random generator's state is not one
// of them: it belongs to the generator (random.hpp), which alone reads and writes it,
// and it lives on across figures while these are set afresh at each.

#include <cstdint>

#include "figure/real.hpp"

namespace talvo {

// The orbit's state. c, w and x2 keep the short names of the map's formulas:
// F(t) = a t + c t^2 / (1 + t^2), so c = 2 - 2a; w = F(x), so the next x is b y + w;
// x2 = x * x, computed once for both of F's uses of it.
struct ProgramState {
  Real a = 0;                     // the figure's map parameter
  Real b = 0;                     // the map's coefficient of y
  Real c = 0;                     // 2 - 2a, the weight of F's second term
  Real x = 0;                     // current point, world x
  Real y = 0;                     // current point, world y
  Real w = 0;                     // F(x) of the current x; the next x is b y + w
  Real start_time = 0;            // clock reading when the figure started
  std::uint64_t point_count = 0;  // points counted since start; never reset
  Real x_old = 0;                 // x before the current step
  Real x2 = 0;                    // x * x of the current step, for both of F's uses
};

}  // namespace talvo
