// Xlib for the screen saver: the few calls SDL has no word for.

#include "display/desktop/x11_saver.hpp"

#include <X11/Xlib.h>

namespace talvo::x11 {

std::uint64_t root_window() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const Window root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return root;
}

// Event masks are kept per client, so this one's asks nothing of the daemon's.
void watch_only_its_shape(void* display, std::uint64_t window) {
  XSelectInput(static_cast<Display*>(display), static_cast<Window>(window), StructureNotifyMask);
}

}  // namespace talvo::x11
