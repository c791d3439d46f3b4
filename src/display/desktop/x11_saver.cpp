// Xlib for the screen saver: the few calls SDL has no word for.

#include "display/desktop/x11_saver.hpp"

#include <X11/Xlib.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "display/desktop/x11_question.hpp"

namespace talvo::x11 {
namespace {

// The question's refusal is its answer, and nothing to note for the program.
bool window_exists(Display* display, Window window) {
  const auto earlier = XSetErrorHandler(pass_over);
  XWindowAttributes attributes{};
  const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
  XSetErrorHandler(earlier);
  return exists;
}

}  // namespace

SaverWindow find_saver_window(std::uint64_t id) {
  errno = 0;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const int error = errno;
    return {0, "cannot open a second connection to the X server" +
                   (error != 0 ? std::string(": ") + std::strerror(error) : std::string())};
  }
  SaverWindow found{id == 0 ? DefaultRootWindow(display) : id, {}};
  if (!window_exists(display, static_cast<Window>(found.id))) {
    found = {0, fmt::format("the X server has no window 0x{:X}", id)};
  }
  XCloseDisplay(display);
  return found;
}

// Event masks are kept per client, so this one's asks nothing of the daemon's.
void watch_only_its_shape(void* display, std::uint64_t window) {
  XSelectInput(static_cast<Display*>(display), static_cast<Window>(window), StructureNotifyMask);
}

}  // namespace talvo::x11
