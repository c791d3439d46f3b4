// The SDL screen's window of each kind: full screen, a window among the others framed
// to fit the usable area, or a saver daemon's window taken over.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "display/desktop/sdl_display_thread.hpp"
#include "display/desktop/x11_desktop.hpp"
#include "display/desktop/x11_saver.hpp"
#include "display/layout.hpp"
#include "time/desktop/elapsed_time.hpp"

namespace talvo {
namespace {

// A screen saver should cost next to nothing: each present of a whole screen costs
// the program and the server about as much as drawing at a gentle pace, so it
// presents ten times a second, as a slowly growing figure needs.
constexpr std::chrono::milliseconds saver_refresh_period{100};

// The desktop less its panels, as the window manager tells it; all of it otherwise.
SDL_Rect usable_area(const SDL_DisplayMode& desktop) {
  SDL_Rect usable{0, 0, desktop.w, desktop.h};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    return {0, 0, desktop.w, desktop.h};
  }
  return usable;
}

// The window manager's frame is known only once it has framed the window: the
// window is then made small enough that frame and all fit the usable area, centred
// there. A manager that frames nothing in a fifth of a second leaves it as it is.
void fit_with_its_frame(SDL_Window* window, const SDL_Rect& usable) {
  constexpr std::uint64_t longest_wait_ns = 200'000'000, look_every_ns = 5'000'000;
  int top = 0, left = 0, bottom = 0, right = 0;
  const std::uint64_t start = elapsed_ns();
  for (;;) {
    SDL_PumpEvents();  // the events stay queued for the display thread's pump
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right > 0) break;
    if (elapsed_ns() - start >= longest_wait_ns) return;
    wait_for_ready(nullptr, 0, look_every_ns);
  }
  const int room_width = usable.w - left - right, room_height = usable.h - top - bottom;
  if (room_width < smallest_window_width || room_height < smallest_window_height) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // A manager may have cut one side to fit by itself, leaving the other as it was.
  const ScreenRect size = picture_rect(std::min(width, room_width), std::min(height, room_height));
  if (size.width != width || size.height != height) {
    width = size.width;
    height = size.height;
    SDL_SetWindowSize(window, width, height);
  }
  SDL_SetWindowPosition(window, usable.x + left + (room_width - width) / 2,
                        usable.y + top + (room_height - height) / 2);
}

}  // namespace

// A window manager keeps its panels above an ordinary window, however large, so
// one that offers full screen is asked for it; a Wayland compositor always answers.
bool Screen::DisplayThread::asks_for_full_screen(std::string_view driver) {
  return driver == "wayland" || (driver == "x11" && x11::full_screen_offered());
}

// The monitor under the pointer where X11 tells of several, as users expect; the
// whole desktop otherwise.
std::optional<x11::Monitor> Screen::DisplayThread::full_screen_monitor(std::string_view driver) {
  return driver == "x11" ? x11::monitor_under_pointer() : std::nullopt;
}

// Full screen as the window manager gives it, or, where none offers it, a window
// covering the monitor or desktop that no manager frames or moves (override-redirect):
// SDL would wait in vain for an answer to the request, and a manager without full
// screen would frame the window, pushing it partly off the screen.
SDL_Window* Screen::DisplayThread::full_screen_window(const SDL_DisplayMode& desktop,
                                                      const std::optional<x11::Monitor>& monitor,
                                                      bool requested) {
  if (requested && monitor) {
    // Placed on the monitor before it asks: the manager takes it full screen there.
    SDL_Window* made =
        SDL_CreateWindow("talvo", monitor->x, monitor->y, monitor->width, monitor->height,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (made == nullptr) return nullptr;
    if (SDL_SetWindowFullscreen(made, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SDL_DestroyWindow(made);
      return nullptr;
    }
    SDL_ShowWindow(made);
    return made;
  }
  if (requested) {
    return SDL_CreateWindow("talvo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desktop.w,
                            desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
  }
  const SDL_Rect area = monitor ? SDL_Rect{monitor->x, monitor->y, monitor->width, monitor->height}
                                : SDL_Rect{0, 0, desktop.w, desktop.h};
  SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
  SDL_Window* made = SDL_CreateWindow("talvo", area.x, area.y, area.w, area.h,
                                      SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_ResetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT);
  return made;
}

auto Screen::DisplayThread::framing_of(std::string_view driver) -> Framing {
  if (driver == "wayland") return Framing::unmeasured;
  return driver == "x11" && x11::window_manager_runs() ? Framing::by_manager : Framing::none;
}

// The default size where the desktop has room for it, else the largest 4:3 that fits.
SDL_Window* Screen::DisplayThread::desktop_window(const SDL_DisplayMode& desktop, Framing framing) {
  SDL_Rect usable = usable_area(desktop);
  // A tenth of the desktop each way is left for the unknown frame and panels.
  if (framing == Framing::unmeasured) usable = {0, 0, usable.w * 9 / 10, usable.h * 9 / 10};
  const ScreenRect size = picture_rect(std::min(usable.w, default_window_width),
                                       std::min(usable.h, default_window_height));
  SDL_Window* made =
      SDL_CreateWindow("talvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                       size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (made == nullptr) return nullptr;
  SDL_SetWindowMinimumSize(made, smallest_window_width, smallest_window_height);
  if (framing == Framing::by_manager) fit_with_its_frame(made, usable);
  return made;
}

// The daemon's window is drawn into and watched, never changed.
bool Screen::DisplayThread::open_saver_window(std::string_view driver) {
  if (driver != "x11") {
    reason = "a screen saver's window is an X window, and SDL is not using X11";
    return false;
  }
  const x11::SaverWindow found = x11::find_saver_window(saver_window);
  if (found.id == 0) {
    reason = found.reason;
    return false;
  }
  const std::uint64_t id = found.id;
  // SDL would mark the window as a drop target (XdndAware) while drops are heard.
  SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id)));
  if (window == nullptr) return fail("cannot take over the window handed over");
  if (!requests_accepted()) return false;
  x11::watch_only_its_shape(x11_display, id);
  if (!can_draw_in_window()) return false;
  period = std::max<SteadyClock::duration>(refresh_period(window), saver_refresh_period);
  return requests_accepted();
}

}  // namespace talvo
