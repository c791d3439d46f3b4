#pragma once
// The services the driver runs on in the real program: the display on the real
// screen, the real clock, the window's keys or standard input, and the real end.

#include "figure/arith/backend.hpp"
#include "system/desktop/platform.hpp"
#include "system/platform_services.hpp"

namespace talvo {

// Constructed with the options, the end signals' watch and the terminal streams.
template <ArithBackend Arith>
using RealServices = PlatformServices<Arith, Platform>;

}  // namespace talvo
