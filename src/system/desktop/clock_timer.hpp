#pragma once
// The desktop's clock: the timer thread on the system's time.

#include "system/clock_timer.hpp"
#include "system/desktop/system_time.hpp"

namespace talvo {

using ClockTimer = BasicClockTimer<SystemTime>;

}  // namespace talvo
