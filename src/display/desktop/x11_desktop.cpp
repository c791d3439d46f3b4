// Xlib for the desktop around the window.

#include "display/desktop/x11_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace talvo::x11 {
namespace {

// The window that `window`'s property names, if it holds one.
std::optional<Window> window_named_by(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::optional<Window> named;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &left, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    named = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

// Checking for a window of the manager's that names itself, a stale property left
// by a manager gone is not taken for a running one; asking about a window gone is
// refused, and the refusal is passed over.
int pass_over(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool window_manager_runs() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const auto earlier_handler = XSetErrorHandler(pass_over);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const std::optional<Window> manager = window_named_by(display, DefaultRootWindow(display), check);
  const bool runs = manager && window_named_by(display, *manager, check) == manager;
  XSync(display, False);
  XSetErrorHandler(earlier_handler);
  XCloseDisplay(display);
  return runs;
}

void paint_black(void* display, std::uint64_t window) {
  auto* x = static_cast<Display*>(display);
  XSetWindowBackground(x, static_cast<Window>(window), BlackPixel(x, DefaultScreen(x)));
  XClearWindow(x, static_cast<Window>(window));
}

}  // namespace talvo::x11
