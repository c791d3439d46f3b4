#pragma once
// The services the driver runs on in the Windows program: the display on the real
// screen, the real clock, the window's keys or standard input, and the real end.

#include "figure/arith/backend.hpp"
#include "system/platform_services.hpp"
#include "system/windows/platform.hpp"

namespace talvo {

// Constructed with the options, how the program shows itself and the console streams.
template <ArithBackend Arith>
using WindowsServices = PlatformServices<Arith, Platform>;

}  // namespace talvo
