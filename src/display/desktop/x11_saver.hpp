#pragma once
// What a screen saver needs of Xlib itself: the root window, and a window handed
// over that is watched without being changed.

#include <cstdint>

namespace talvo::x11 {

// The root window of the display that DISPLAY names, or 0 when none can be reached.
std::uint64_t root_window();

// From now on `display` (Xlib's Display) hears of the window's resizes and of its
// end, and of nothing else of it: no keys, no pointer. The window itself and what
// other clients hear of it stay as they are.
void watch_only_its_shape(void* display, std::uint64_t window);

}  // namespace talvo::x11
