#pragma once
// The services the driver runs on in the browser: the display on the page's canvas,
// the browser's local time of day, the page's keys and the page's end.

#include "system/platform_services.hpp"
#include "system/web/page.hpp"

namespace talvo {

// Constructed with the options.
template <class Arith>
using WebServices = PlatformServices<Arith, Page>;

}  // namespace talvo
