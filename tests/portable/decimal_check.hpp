#pragma once
// Checks that a figure's numbers read and write alike on this machine: decimal input
// rounded to the nearest Real, and the shortest output read back to the same bits.

#include "report.hpp"

namespace talvo::portable {

void check_decimal_text(Report& report);

}  // namespace talvo::portable
