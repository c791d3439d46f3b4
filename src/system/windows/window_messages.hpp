#pragma once
// The window's messages as the program needs them: key events and the request to
// end, turned into the portable window events on the display thread.

#include "display/windows/screen.hpp"
#include "system/window_events.hpp"

namespace talvo {

// The hook that the screen of `kind` calls with each message. A program's window
// hands its keys and its close button to `events`; a screen saver's asks to end at
// any key, click or mouse move beyond a few pixels, or when it loses the foreground;
// a preview takes nothing. `events` must outlive the screen.
Screen::EventHandler message_hook(ScreenKind kind, WindowEvents& events);

}  // namespace talvo
