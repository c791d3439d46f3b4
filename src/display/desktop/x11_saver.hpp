#pragma once
// What a screen saver needs of Xlib itself: the window it is given, found on the
// server, and watched without being changed.

#include <cstdint>
#include <string>

namespace talvo::x11 {

// The window a screen saver draws into, as the server knows it.
struct SaverWindow {
  std::uint64_t id = 0;  // 0 when there is none: `reason` says why
  std::string reason;
};

// `id` once the server of DISPLAY has said that such a window exists, or its root
// window for 0. Asks through a connection of its own, closed before it returns.
SaverWindow find_saver_window(std::uint64_t id);

// From now on `display` (Xlib's Display) hears of the window's resizes and of its
// end, and of nothing else of it: no keys, no pointer. The window itself and what
// other clients hear of it stay as they are.
void watch_only_its_shape(void* display, std::uint64_t window);

}  // namespace talvo::x11
