#pragma once
// Which of several monitors full screen belongs on: SDL takes a screen that spans
// them for one display.

#include <optional>

namespace talvo::x11 {

struct Monitor {
  int x, y, width, height;
};

// The monitor under the pointer on the display DISPLAY names, as Xinerama tells them
// (the server's own, or its monitors as RandR defines them); none where there is only
// one monitor or the server cannot tell.
std::optional<Monitor> monitor_under_pointer();

}  // namespace talvo::x11
