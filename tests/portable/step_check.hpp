#pragma once
// Checks the software map step as the program runs it, native where that is exact,
// against the same step evaluated exactly, on the machine it runs on.

#include "report.hpp"

namespace talvo::portable {

// Several figures, the two that spiral into the denormals among them, point by point;
// then one of those with the unit's settings spoilt and kept again.
void check_native_step(Report& report);

}  // namespace talvo::portable
