#pragma once
// What the X desktop around talvo's window is like, for what SDL cannot tell.

#include <cstdint>

namespace talvo::x11 {

// Whether a window manager that keeps to the desktop's common conventions runs on the
// display that DISPLAY names: only one answers a full-screen request, and without it
// SDL would wait in vain for that answer.
bool window_manager_runs();

// Whether such a manager runs and says it takes a window full screen: without one a
// full-screen request goes unanswered.
bool full_screen_offered();

// Has the server paint `window` of `display` (Xlib's) black now and wherever it is
// uncovered before the program draws there.
void paint_black(void* display, std::uint64_t window);

// The descriptor of `display`'s (Xlib's) connection, readable when the server has
// sent something.
int connection_descriptor(void* display);

}  // namespace talvo::x11
