// Xlib for the desktop around the window.

#include "display/desktop/x11_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "display/desktop/x11_question.hpp"

namespace talvo::x11 {
namespace {

// The 32-bit values of `window`'s property, at most `most` of them; none when it holds
// no values of that type. Xlib gives them as longs, whatever their width.
std::vector<unsigned long> property_values(Display* display, Window window, Atom property,
                                           Atom type, long most) {
  Atom found_type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, most, False, type, &found_type, &format,
                         &count, &left, &data) == Success &&
      found_type == type && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

// The window that `window`'s property names, if it holds one.
std::optional<Window> window_named_by(Display* display, Window window, Atom property) {
  const std::vector<unsigned long> values =
      property_values(display, window, property, XA_WINDOW, 1);
  if (values.size() != 1) return std::nullopt;
  return values.front();
}

// Whether the property of the root window lists `wanted` among its atoms.
bool root_lists(Display* display, Atom property, Atom wanted) {
  constexpr long most_atoms = 1024;
  const std::vector<unsigned long> atoms =
      property_values(display, DefaultRootWindow(display), property, XA_ATOM, most_atoms);
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

// Checking for a window of the manager's that names itself, a stale property left
// by a manager gone is not taken for a running one.
bool manager_runs_on(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const std::optional<Window> manager = window_named_by(display, DefaultRootWindow(display), check);
  return manager && window_named_by(display, *manager, check) == manager;
}

}  // namespace

bool window_manager_runs() { return ask_the_server(manager_runs_on, false); }

bool full_screen_offered() {
  return ask_the_server(
      [](Display* display) {
        return manager_runs_on(display) &&
               root_lists(display, XInternAtom(display, "_NET_SUPPORTED", False),
                          XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
      },
      false);
}

void paint_black(void* display, std::uint64_t window) {
  auto* x = static_cast<Display*>(display);
  XSetWindowBackground(x, static_cast<Window>(window), BlackPixel(x, DefaultScreen(x)));
  XClearWindow(x, static_cast<Window>(window));
}

int connection_descriptor(void* display) {
  return ConnectionNumber(static_cast<Display*>(display));
}

}  // namespace talvo::x11
