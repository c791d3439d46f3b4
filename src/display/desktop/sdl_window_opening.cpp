// The opening of the SDL screen's window on its display thread: SDL's video started on
// a driver that can serve, the window checked and made ready, and all of it closed again.

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "display/desktop/sdl_display_thread.hpp"
#include "display/desktop/wayland_seat.hpp"
#include "display/desktop/x11_connection.hpp"
#include "display/desktop/x11_desktop.hpp"
#include "display/desktop/x11_faults.hpp"
#include "display/window_icon.hpp"

namespace talvo {
namespace {

// SDL picks these by itself when no display is reachable; a run nobody can see is
// refused unless asked for.
bool is_invisible_driver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
}

bool named_in_video_driver_hint(std::string_view driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  std::string_view names = hint != nullptr ? hint : "";
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    if (name.size() == driver.size() &&
        SDL_strncasecmp(name.data(), driver.data(), driver.size()) == 0) {
      return true;
    }
    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
  }
  return false;
}

// SDL leaves its error empty on some of its failures: the reader still learns whose.
std::string sdl_failure(std::string_view what) {
  const std::string_view error = SDL_GetError();
  return std::string(what) + ": " + (error.empty() ? "SDL gave no reason" : std::string(error));
}

// The figure icon for the task bar and the window switcher; a window without it
// still works, so a failure here is passed over.
void give_icon(SDL_Window* window) {
  // SDL copies the pixels and never writes through the pointer.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(window_icon_argb.data()), window_icon_side, window_icon_side, 32,
      window_icon_side * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// Wayland needs a session's runtime folder; without one its library only adds a
// complaint of its own to standard error before SDL moves on.
void leave_out_wayland_without_a_session() {
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
      SDL_getenv("XDG_RUNTIME_DIR") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

// SDL's Wayland driver crashes on a compositor that offers no seat: where X11 can
// serve instead, SDL is kept to it; otherwise no window is opened.
bool keep_off_a_compositor_without_a_seat(std::string& reason) {
  const bool any_driver = SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr;
  if (!any_driver && !named_in_video_driver_hint("wayland")) return true;
  if (!wayland::compositor_lacks_a_seat()) return true;
  const bool x11_may_serve = any_driver || named_in_video_driver_hint("x11");
  const char* display = SDL_getenv("DISPLAY");
  if (x11_may_serve && display != nullptr && *display != '\0') {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);  // over the variable
    return true;
  }
  reason = "the Wayland compositor offers no seat: no keyboard or pointer could end the program";
  return false;
}

// A user who walks away must be locked out as usual: SDL would otherwise hold the
// system's screen saver and locker off while the program runs.
void let_the_screen_saver_run() { SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); }

// A full-screen window shows no frame, but under Wayland the toolkit that draws one
// (libdecor) maps its surfaces as the window opens: a pointer that meets them first
// gets the toolkit's arrow, which stays over the picture until the pointer moves.
// Without the toolkit the pointer can only meet the window's own surface, where the
// cursor is hidden.
void leave_out_decorations() { SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0"); }

// Keys are read by their codes, never as text, so none need pass through an input
// method: SDL would otherwise hand each key to it and wait for its answer before
// hearing the key itself, a wait as long as the method is slow to answer.
void read_keys_past_any_input_method() { SDL_StopTextInput(); }

// The window's own surface in plain memory, drawn by the program: no renderer to
// make at start-up and no GL round trip at each present. Wayland has no such surface
// of its own, and SDL gives none there but through a renderer.
void draw_into_the_window_surface(std::string_view driver) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, driver == "wayland" ? "1" : "0");
}

}  // namespace

bool Screen::DisplayThread::open_window() {
  leave_out_wayland_without_a_session();
  if (!keep_off_a_compositor_without_a_seat(reason)) return false;
  let_the_screen_saver_run();
  if (kind == ScreenKind::full_screen) leave_out_decorations();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return no_display(sdl_failure("cannot start SDL's video"));
  }
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (is_invisible_driver(driver) && !named_in_video_driver_hint(driver)) {
    return no_display("no display is reachable (SDL fell back to its " + std::string(driver) +
                      " driver)");
  }
  draw_into_the_window_surface(driver);
  if (driver == "x11") x11::take_over_error_handling();
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    return fail("cannot read the desktop's size");
  }
  if (kind == ScreenKind::saver) return open_saver_window(driver);
  window =
      kind == ScreenKind::full_screen
          ? full_screen_window(desktop, full_screen_monitor(driver), asks_for_full_screen(driver))
          : desktop_window(desktop, framing_of(driver));
  if (window == nullptr) return fail("cannot open a window");
  give_icon(window);
  read_keys_past_any_input_method();
  SDL_AddEventWatch(note_exposure, this);
  if (!can_draw_in_window()) return false;
  raise_unless_wayland(driver);
  if (kind == ScreenKind::full_screen) SDL_ShowCursor(SDL_DISABLE);
  period = refresh_period(window);
  paint_black_where_nothing_is_shown();
  return requests_accepted();
}

// SDL tells only that X11 is not available: where it was tried, the X server's side
// says why, in place of SDL's own word.
bool Screen::DisplayThread::no_display(std::string sdl_word) {
  const bool x11_tried =
      SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr || named_in_video_driver_hint("x11");
  const std::string why = x11_tried ? x11::why_unreachable(SDL_getenv("DISPLAY")) : "";
  reason = why.empty() ? std::move(sdl_word) : "no display is reachable: " + why;
  return false;
}

// Under Wayland a raise asks the compositor to activate the window, which it may
// answer after a short run has destroyed the window: SDL then sends the activation
// for a surface gone, and a compositor went down on it. A program just started has
// no input of its own to show for the request, so compositors pass it over anyway.
void Screen::DisplayThread::raise_unless_wayland(std::string_view driver) const {
  if (driver != "wayland") SDL_RaiseWindow(window);
}

// The server paints the window black wherever nothing was shown, so that the first
// present need cover only the rows drawn on. The daemon's window is left as it is.
void Screen::DisplayThread::paint_black_where_nothing_is_shown() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  x11::paint_black(info.info.x11.display, info.info.x11.window);
  black_but_for_presents = true;
}

// A display of colour indexes (8 bits a pixel) is refused alike in every mode: SDL
// makes no surface for a window of its own there, and gives one for a window handed
// over that no picture can be converted into.
bool Screen::DisplayThread::can_draw_in_window() {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) {
    reason =
        "cannot draw in the window: the display's pixels are colour indexes or of a format "
        "unknown, not colours";
    return false;
  }
  return SDL_GetWindowSurface(window) != nullptr || fail("cannot draw in the window");
}

// A refused request is only heard of later; the server is waited for here so that a
// window it would not make fails the opening.
bool Screen::DisplayThread::requests_accepted() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  x11_display = info.info.x11.display;
  x11::sync(x11_display);
  reason = x11::take_refusal();
  if (x11::window_gone()) reason = "the window was destroyed as it opened";
  return reason.empty();
}

auto Screen::DisplayThread::refresh_period(SDL_Window* window) -> SteadyClock::duration {
  SDL_DisplayMode mode{};
  return refresh_period_of(SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0);
}

bool Screen::DisplayThread::fail(std::string_view what) {
  reason = sdl_failure(what);
  return false;
}

// SDL puts Xlib's own handlers back before its last word with the server, so the
// refusals of destroying a window already gone are waited for first.
void Screen::DisplayThread::close_window() {
  SDL_DelEventWatch(note_exposure, this);
  if (window != nullptr) SDL_DestroyWindow(window);
  if (x11_display != nullptr) x11::sync(x11_display);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL keeps some state of its own (hints, its bus connection) until it is told
  // to quit, which is right once nothing else of it is in use.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace talvo
