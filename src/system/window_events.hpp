#pragma once
// The window's events as the program needs them: keys into the keyboard, and the
// request to close. Nothing of the window system shows through.

#include "system/keyboard/keyboard.hpp"

namespace talvo {

enum class WindowRequest { none, close };

// Before the screen opens: the program watches its end signals itself, so the
// window system must install no handlers for them.
void keep_signals_from_window_system();

// Hands every waiting key event to the keyboard, in order; never waits. Called only
// while the screen is open.
WindowRequest pump_window_events(Keyboard& keyboard);

}  // namespace talvo
