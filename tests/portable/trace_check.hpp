#pragma once
// Checks that the backend chosen on this machine is the one its long double allows,
// and that it reproduces the known orbit bit for bit.

#include "report.hpp"

namespace talvo::portable {

// The x87 backend exists exactly where long double is the x87 format, and the
// automatic choice takes it there and the software backend elsewhere.
void check_backend_choice(Report& report);

// Through the automatic choice, the reference figures: the seeds from known clock
// readings, their figures' parameters, the first figure's points, and the parameter
// at both ends of its range.
void check_reference_trace(Report& report);

}  // namespace talvo::portable
