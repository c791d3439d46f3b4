#pragma once
// What the X desktop around talvo's window is like, for what SDL cannot tell.

namespace talvo::x11 {

// Whether a window manager that keeps to the desktop's common conventions runs on the
// display that DISPLAY names: only one answers a full-screen request, and without it
// SDL would wait in vain for that answer.
bool window_manager_runs();

}  // namespace talvo::x11
