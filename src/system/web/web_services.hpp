#pragma once
// The services the driver runs on in the browser: the display on the page's canvas,
// the browser's local time of day, the page's keys and the page's end.

#include "figure/arith/backend.hpp"
#include "system/platform_services.hpp"
#include "system/web/page.hpp"

namespace talvo {

// Constructed with the options.
template <ArithBackend Arith>
using WebServices = PlatformServices<Arith, Page>;

}  // namespace talvo
