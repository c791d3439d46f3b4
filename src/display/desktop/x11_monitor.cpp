// Xinerama and the pointer for the monitor to take.

#include "display/desktop/x11_monitor.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <span>

#include "display/desktop/x11_question.hpp"

namespace talvo::x11 {
namespace {

// Matches the pointer's position, in root window coordinates, against the rectangles Xinerama
// lists, all over one short-lived connection; a question that gets no answer ends in nullopt.
struct Point {
  int x, y;
};

std::optional<Point> pointer_on(Display* display) {
  Window root = None, child = None;
  int x = 0, y = 0, in_child_x = 0, in_child_y = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &in_child_x,
                    &in_child_y, &buttons) != True) {
    return std::nullopt;  // on another screen of the display
  }
  return Point{x, y};
}

// The right and bottom edges are outside: with x_org 0 and width 1920, x = 1919 is held and 1920
// falls to a neighbour starting there.
bool holds(const XineramaScreenInfo& monitor, Point point) {
  return point.x >= monitor.x_org && point.x < monitor.x_org + monitor.width &&
         point.y >= monitor.y_org && point.y < monitor.y_org + monitor.height;
}

std::optional<Monitor> monitor_under_pointer_on(Display* display) {
  int count = 0;
  XineramaScreenInfo* listed = XineramaQueryScreens(display, &count);
  if (listed == nullptr) return std::nullopt;
  const std::span monitors(listed, static_cast<std::size_t>(count));
  std::optional<Monitor> found;
  const std::optional<Point> pointer = pointer_on(display);
  if (pointer && monitors.size() > 1) {
    // Where monitors overlap, as when mirrored, the first listed wins.
    const auto under = std::ranges::find_if(
        monitors, [&](const XineramaScreenInfo& monitor) { return holds(monitor, *pointer); });
    if (under != monitors.end())
      found = Monitor{under->x_org, under->y_org, under->width, under->height};
  }
  // `under` points into this list, so its numbers are copied into `found` before the list is
  // freed.
  XFree(listed);
  return found;
}

}  // namespace

std::optional<Monitor> monitor_under_pointer() {
  // The empty optional is the answer when no connection opens.
  return ask_the_server(monitor_under_pointer_on, std::optional<Monitor>{});
}

}  // namespace talvo::x11
