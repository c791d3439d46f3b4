#pragma once
// What goes wrong between the screen and an X server. Xlib's own handlers end the
// program with status 1 on any refused request, and abruptly when the connection is
// lost; these take their place.

#include <string>

namespace talvo::x11 {

// Once SDL's video has started on X11 (it puts in handlers of its own then). From now
// on a refused request is noted, and a lost connection ends the program at once with
// one line on standard error and status 1: the server took the window with it.
void take_over_error_handling();

// `put_back` (safe in a signal handler) runs just before a lost connection ends the
// program, on whichever thread noticed it.
void before_lost_connection_ends(void (*put_back)() noexcept);

// Whether a request failed because the window is gone: someone destroyed it.
bool window_gone();

// The first refused request since the last call, other than those on a gone window,
// described for a person; empty when there was none.
std::string take_refusal();

// Returns once the server has handled every request sent so far, so that any refusal
// among them is noted. `display` is Xlib's Display.
void sync(void* display);

}  // namespace talvo::x11
