// The one place where the display meets SDL. Every SDL video call is made on the
// display thread; the program's thread only starts it and stops it.

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "display/colours.hpp"
#include "display/desktop/screen.hpp"
#include "display/desktop/wayland_seat.hpp"
#include "display/desktop/window_icon.hpp"
#include "display/desktop/x11_connection.hpp"
#include "display/desktop/x11_desktop.hpp"
#include "display/desktop/x11_faults.hpp"
#include "display/desktop/x11_saver.hpp"
#include "display/display_thread.hpp"
#include "display/layout.hpp"
#include "system/desktop/elapsed_time.hpp"

namespace talvo {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int fallback_refresh_hz = 60;
// A window system that has not opened the window by then is taken to be hung.
constexpr std::chrono::milliseconds answer_limit{5000};
// Set once, when a display thread is left inside Xlib; read as the program ends.
std::atomic<bool> given_up{false};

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

SteadyClock::duration refresh_period(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : fallback_refresh_hz;
  return std::chrono::nanoseconds(1'000'000'000 / hz);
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

// Without a session bus, SDL's search for an input method would have the bus library
// launch one for the program, which reads no text; an address of no known transport
// fails at once instead.
void keep_off_a_session_bus_never_running() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Keys are read by their codes, never as text: the input method's compose table,
// which Xlib and xkbcommon would parse as the window system starts, is one of the
// program's own with no sequences. xkbcommon cannot read an empty file (nor
// /dev/null), so it holds a comment; it lives in memory, open as long as the program
// runs, so that no file need be installed. Without it the locale's table serves, only
// more slowly.
void leave_the_compose_table_empty() {
  constexpr std::string_view no_sequences = "# keys are read by their codes\n";
  const int table = memfd_create("talvo-compose", MFD_CLOEXEC);
  if (table < 0) return;
  if (write(table, no_sequences.data(), no_sequences.size()) !=
      static_cast<ssize_t>(no_sequences.size())) {
    close(table);
    return;
  }
  setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(table)).c_str(), 1);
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
  if (wayland::compositor_seat() != wayland::Seat::missing) return true;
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

// The window's own surface in plain memory, drawn by the program: no renderer to
// make at start-up and no GL round trip at each present. Wayland has no such surface
// of its own, and SDL gives none there but through a renderer.
void draw_into_the_window_surface(std::string_view driver) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, driver == "wayland" ? "1" : "0");
}

// The frame rows that hold an attribute other than 0, if any do.
std::optional<RowSpan> rows_drawn_on(const Frame& frame) {
  const auto pixels = frame.pixels();
  const auto row_drawn_on = [&pixels](int row) {
    const auto begin = pixels.begin() + row * frame_width;
    return std::any_of(begin, begin + frame_width, [](std::uint8_t pixel) { return pixel != 0; });
  };
  RowSpan rows{0, frame_height};
  while (rows.first < frame_height && !row_drawn_on(rows.first)) ++rows.first;
  if (rows.first == frame_height) return std::nullopt;
  while (!row_drawn_on(rows.end - 1)) --rows.end;
  return rows;
}

ColourPixels colour_pixels(const SDL_PixelFormat* format) {
  ColourPixels pixels{};
  for (std::uint8_t number = 0; number <= max_attribute; ++number) {
    const Rgb colour = rgbi_colour(number);
    pixels[number] = SDL_MapRGB(format, colour.red, colour.green, colour.blue);
  }
  return pixels;
}

}  // namespace

// What the display thread owns and what the program's thread shares with it. The
// thread lives as long as this does; destroying it stops the thread first.
struct Screen::DisplayThread {
  const ScreenKind kind;
  const std::uint64_t saver_window;
  EventHandler pump_events;

  // Shared with the program's thread.
  WindowOpening opening;
  PresentCount presents;
  // Readable once the display thread is to stop: its sleeps between refreshes are
  // relative waits on it, which no faked clock can stretch.
  const int stop_descriptor;
  // Readable once the opening is decided, so that the program's thread can wait for
  // it for a limited time: a server that accepts and never answers holds the display
  // thread in Xlib for ever.
  const int opened_descriptor;

  // The display thread's own.
  std::string reason;  // why the opening failed
  SDL_Window* window = nullptr;
  void* x11_display = nullptr;     // Xlib's, when SDL draws through X11
  int wake_descriptor = -1;        // as the event pump last gave it
  SteadyClock::duration period{};  // set before the opening is told
  PictureScaler scaler;
  ShownPicture on_screen;  // as it was last presented
  // Whether the window shows black but where a present showed the picture, which the
  // first present then shows only where drawn on.
  bool black_but_for_presents = false;
  std::vector<std::uint32_t> argb_picture;  // for surfaces of other than 32-bit pixels
  SDL_Surface* cleared_surface = nullptr;
  int cleared_width = 0, cleared_height = 0;

  std::thread thread;

  DisplayThread(ScreenKind screen_kind, std::uint64_t saver_x_window, const Frame& shown_frame,
                const Palette& shown_palette, EventHandler pump)
      : kind(screen_kind),
        saver_window(saver_x_window),
        pump_events(std::move(pump)),
        stop_descriptor(eventfd(0, EFD_CLOEXEC)),
        opened_descriptor(eventfd(0, EFD_CLOEXEC)),
        on_screen(shown_frame, shown_palette) {}
  DisplayThread(const DisplayThread&) = delete;
  DisplayThread& operator=(const DisplayThread&) = delete;
  ~DisplayThread() {
    if (thread.joinable()) {
      eventfd_write(stop_descriptor, 1);
      thread.join();
    }
    if (stop_descriptor >= 0) close(stop_descriptor);
    if (opened_descriptor >= 0) close(opened_descriptor);
  }

  void run() {
    const bool opened = open_window();
    const bool showing = opening.decide(opened, reason);
    eventfd_write(opened_descriptor, 1);
    if (showing) refresh_until_stopped();
    close_window();
  }

  // Waits for the opening, but no longer than `limit`: a relative wait that no faked
  // clock can stretch, where the opening's own wait would read the clock.
  void wait_for_the_opening(std::chrono::milliseconds limit) const {
    pollfd watch{opened_descriptor, POLLIN, 0};
    const auto limit_ns = static_cast<std::uint64_t>(std::chrono::nanoseconds(limit).count());
    while (wait_for_ready(&watch, 1, limit_ns) < 0 && errno == EINTR) {
    }
  }

  bool open_window() {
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
    window = kind == ScreenKind::full_screen
                 ? full_screen_window(desktop, asks_for_full_screen(driver))
                 : desktop_window(desktop, framing_of(driver));
    if (window == nullptr) return fail("cannot open a window");
    give_icon(window);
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
  bool no_display(std::string sdl_word) {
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
  void raise_unless_wayland(std::string_view driver) const {
    if (driver != "wayland") SDL_RaiseWindow(window);
  }

  // The server paints the window black wherever nothing was shown, so that the first
  // present need cover only the rows drawn on. The daemon's window is left as it is.
  void paint_black_where_nothing_is_shown() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    x11::paint_black(info.info.x11.display, info.info.x11.window);
    black_but_for_presents = true;
  }

  // The daemon's window is drawn into and watched, never changed.
  bool open_saver_window(std::string_view driver) {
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

  // A screen saver should cost next to nothing: each present of a whole screen costs
  // the program and the server about as much as drawing at a gentle pace, so it
  // presents ten times a second, as a slowly growing figure needs.
  static constexpr std::chrono::milliseconds saver_refresh_period{100};

  // A display of colour indexes (8 bits a pixel) is refused alike in every mode: SDL
  // makes no surface for a window of its own there, and gives one for a window handed
  // over that no picture can be converted into.
  bool can_draw_in_window() {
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
  bool requests_accepted() {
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

  // Refusals after the opening change nothing here, but someone meddles with the
  // window or the server: worth a word.
  static void report_refusals() {
    const std::string refusal = x11::take_refusal();
    if (refusal.empty()) return;
    const std::string line = "talvo: " + refusal + "\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  }

  // A window manager keeps its panels above an ordinary window, however large, so
  // one that offers full screen is asked for it; a Wayland compositor always answers.
  static bool asks_for_full_screen(std::string_view driver) {
    return driver == "wayland" || (driver == "x11" && x11::full_screen_offered());
  }

  // Full screen as the window manager gives it, or, where none offers it, a window at
  // the desktop's size that no manager frames or moves (override-redirect): SDL would
  // wait in vain for an answer to the request, and a manager without full screen would
  // frame the window, pushing it partly off the screen.
  static SDL_Window* full_screen_window(const SDL_DisplayMode& desktop, bool requested) {
    if (requested) {
      return SDL_CreateWindow("talvo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desktop.w,
                              desktop.h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    SDL_Window* made = SDL_CreateWindow("talvo", 0, 0, desktop.w, desktop.h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_ResetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT);
    return made;
  }

  // The default size where the desktop has room for it, else the largest 4:3 that fits.
  // Who puts a frame around a desktop window: nobody (X11 alone), a window manager
  // that says how wide it is, or the program's own toolkit under Wayland, where the
  // compositor tells neither the frame nor its panels.
  enum class Framing { none, by_manager, unmeasured };

  static Framing framing_of(std::string_view driver) {
    if (driver == "wayland") return Framing::unmeasured;
    return driver == "x11" && x11::window_manager_runs() ? Framing::by_manager : Framing::none;
  }

  static SDL_Window* desktop_window(const SDL_DisplayMode& desktop, Framing framing) {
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

  // The desktop less its panels, as the window manager tells it; all of it otherwise.
  static SDL_Rect usable_area(const SDL_DisplayMode& desktop) {
    SDL_Rect usable{0, 0, desktop.w, desktop.h};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
      return {0, 0, desktop.w, desktop.h};
    }
    return usable;
  }

  // The window manager's frame is known only once it has framed the window: the
  // window is then made small enough that frame and all fit the usable area, centred
  // there. A manager that frames nothing in a fifth of a second leaves it as it is.
  static void fit_with_its_frame(SDL_Window* window, const SDL_Rect& usable) {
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
    const ScreenRect size =
        picture_rect(std::min(width, room_width), std::min(height, room_height));
    if (size.width != width || size.height != height) {
      width = size.width;
      height = size.height;
      SDL_SetWindowSize(window, width, height);
    }
    SDL_SetWindowPosition(window, usable.x + left + (room_width - width) / 2,
                          usable.y + top + (room_height - height) / 2);
  }

  bool fail(std::string_view what) {
    reason = sdl_failure(what);
    return false;
  }

  // SDL puts Xlib's own handlers back before its last word with the server, so the
  // refusals of destroying a window already gone are waited for first.
  void close_window() {
    SDL_DelEventWatch(note_exposure, this);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (x11_display != nullptr) x11::sync(x11_display);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL keeps some state of its own (hints, its bus connection) until it is told
    // to quit, which is right once nothing else of it is in use.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // Presents and takes the events at each refresh, and takes them as they come in
  // between, until stopped.
  void refresh_until_stopped() {
    const auto period_ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(period).count());
    if (stopped_before_the_first_drawing(period_ns)) return;
    for (std::uint64_t next = elapsed_ns();;) {
      present_what_changed();
      take_events();
      next = std::max(next + period_ns, elapsed_ns());
      if (stopped_taking_events_until(next)) return;
    }
  }

  void take_events() {
    wake_descriptor = pump_events();
    report_refusals();
  }

  // Sleeps till `deadline` but for the input that comes meanwhile, which is taken at
  // once; gives whether the screen was stopped. A descriptor hung up would wake it
  // again and again, so it is left out till the deadline.
  bool stopped_taking_events_until(std::uint64_t deadline) {
    const int connection = x11_display != nullptr ? x11::connection_descriptor(x11_display) : -1;
    std::array<pollfd, 3> watch{pollfd{stop_descriptor, POLLIN, 0}, pollfd{connection, POLLIN, 0},
                                pollfd{wake_descriptor, POLLIN, 0}};
    bool pump_descriptor_hung_up = false;
    for (std::uint64_t now = elapsed_ns(); now < deadline; now = elapsed_ns()) {
      if (wait_for_ready(watch.data(), watch.size(), deadline - now) <= 0) continue;
      if (watch[0].revents != 0) return true;
      if (hung_up(watch[1])) watch[1].fd = -1;
      pump_descriptor_hung_up = pump_descriptor_hung_up || hung_up(watch[2]);
      take_events();
      watch[2].fd = pump_descriptor_hung_up ? -1 : wake_descriptor;
    }
    return false;
  }

  static bool hung_up(const pollfd& watched) {
    return (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  // The program draws its first point a moment after the opening: the first present
  // waits for it, up to a refresh, so that the point is not shown a refresh after a
  // blank window. Gives whether the screen was stopped meanwhile.
  bool stopped_before_the_first_drawing(std::uint64_t longest_wait_ns) {
    constexpr std::uint64_t look_every_ns = 100'000;
    const std::uint64_t until = elapsed_ns() + longest_wait_ns;
    while (!on_screen.take_frame() && elapsed_ns() < until) {
      if (stop_comes_within(look_every_ns)) return true;
    }
    return false;
  }

  bool stop_comes_within(std::uint64_t ns) const {
    pollfd watch{stop_descriptor, POLLIN, 0};
    return wait_for_ready(&watch, 1, ns) == 1;
  }

  // The surface follows the window's size; the picture's place is worked out afresh
  // each time, and the border cleared whenever the surface changes. Only the border:
  // a fresh surface is new memory, slow to touch the first time, and the picture
  // covers the rest anyway.
  SDL_Surface* surface() {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) return nullptr;
    if (target != cleared_surface || target->w != cleared_width || target->h != cleared_height) {
      for (const ScreenRect& r : picture_border(target->w, target->h)) {
        const SDL_Rect border{r.x, r.y, r.width, r.height};
        SDL_FillRect(target, &border, SDL_MapRGB(target->format, 0, 0, 0));
      }
      cleared_surface = target;
      cleared_width = target->w;
      cleared_height = target->h;
      on_screen.ask_for_redraw();
    }
    return target;
  }

  // Drawn straight into a surface of 32-bit pixels, there only the picture's rows
  // `rows`; any other depth through one conversion of the whole picture.
  void compose(SDL_Surface* target, RowSpan rows) {
    const ScreenRect rect = picture_rect(target->w, target->h);
    if (target->format->BytesPerPixel == sizeof(std::uint32_t)) {
      auto* origin = static_cast<std::uint8_t*>(target->pixels) + rect.y * target->pitch +
                     rect.x * static_cast<int>(sizeof(std::uint32_t));
      scaler.scale_rows(on_screen.frame(), on_screen.palette(), colour_pixels(target->format),
                        {reinterpret_cast<std::uint32_t*>(origin), rect.width, rect.height,
                         target->pitch / static_cast<int>(sizeof(std::uint32_t))},
                        rows);
      return;
    }
    // Grows with the window, so a present allocates only after a resize.
    argb_picture.resize(static_cast<std::size_t>(rect.width) *
                        static_cast<std::size_t>(rect.height));
    ColourPixels argb_colours{};
    for (std::uint8_t n = 0; n <= max_attribute; ++n) argb_colours[n] = argb(rgbi_colour(n));
    scaler.scale(on_screen.frame(), on_screen.palette(), argb_colours,
                 {argb_picture.data(), rect.width, rect.height, rect.width});
    auto* origin = static_cast<std::uint8_t*>(target->pixels) + rect.y * target->pitch +
                   rect.x * target->format->BytesPerPixel;
    SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_ARGB8888, argb_picture.data(),
                      rect.width * static_cast<int>(sizeof(std::uint32_t)), target->format->format,
                      origin, target->pitch);
  }

  // Called on the display thread as it takes the window's events.
  static int note_exposure(void* display_thread, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           event->window.event == SDL_WINDOWEVENT_SHOWN)) {
      static_cast<DisplayThread*>(display_thread)->on_screen.ask_for_redraw();
    }
    return 0;
  }

  // A still picture, as while the program waits on its input, costs one comparison
  // per refresh and no present.
  void present_what_changed() {
    if (x11::window_gone()) return;
    SDL_Surface* target = surface();
    if (target == nullptr || !on_screen.take_changes()) return;
    present_on(target);
  }

  // A whole fresh surface, its pages first touched on both sides of the connection,
  // takes many times as long to show as the few rows of the first points.
  void show_only_the_rows_drawn_on(SDL_Surface* target) {
    const std::optional<RowSpan> drawn = rows_drawn_on(on_screen.frame());
    if (!drawn) return;
    const ScreenRect picture = picture_rect(target->w, target->h);
    const RowSpan rows = output_rows_showing(drawn->first, drawn->end - 1, picture.height);
    if (rows.end == rows.first) return;
    compose(target, rows);
    const SDL_Rect band{picture.x, picture.y + rows.first, picture.width, rows.end - rows.first};
    SDL_UpdateWindowSurfaceRects(window, &band, 1);
  }

  // Shown from the copy that the next refresh compares with.
  void present_on(SDL_Surface* target) {
    presents.begin();
    if (black_but_for_presents && on_screen.palette().colour(0) == 0) {
      show_only_the_rows_drawn_on(target);
    } else {
      compose(target, {0, picture_rect(target->w, target->h).height});
      SDL_UpdateWindowSurface(window);
    }
    black_but_for_presents = false;
    presents.end();
  }
};

static_assert(PlatformScreen<Screen>);

std::optional<Screen> Screen::open(ScreenKind kind, const Frame& frame, const Palette& palette,
                                   EventHandler pump_events, std::string& reason,
                                   HostWindow saver_window) {
  auto display_thread =
      std::make_unique<DisplayThread>(kind, saver_window, frame, palette, std::move(pump_events));
  if (display_thread->stop_descriptor < 0 || display_thread->opened_descriptor < 0) {
    reason = std::string("cannot start the display thread: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (!start_display_thread(*display_thread, reason)) return std::nullopt;
  display_thread->wait_for_the_opening(answer_limit);
  switch (display_thread->opening.outcome(reason)) {
    case WindowOpening::Outcome::open:
      return Screen(std::move(display_thread));
    case WindowOpening::Outcome::failed:
      return std::nullopt;
    case WindowOpening::Outcome::undecided:
      break;
  }
  // The thread is stuck inside the window system's library, with its state; the
  // program ends soon after, which takes both away.
  display_thread->thread.detach();
  given_up.store(true, std::memory_order_relaxed);
  static_cast<void>(display_thread.release());
  reason = "the window system did not answer within " +
           std::to_string(answer_limit.count() / 1000) + " s";
  return std::nullopt;
}

Screen::Screen(std::unique_ptr<DisplayThread> display_thread)
    : display_thread_(std::move(display_thread)) {}
Screen::Screen(Screen&&) noexcept = default;
Screen& Screen::operator=(Screen&&) noexcept = default;
Screen::~Screen() = default;

void Screen::before_threads_start() {
  keep_off_a_session_bus_never_running();
  leave_the_compose_table_empty();
}

void Screen::before_abrupt_end(void (*put_back)() noexcept) {
  x11::before_lost_connection_ends(put_back);
}

bool Screen::display_thread_given_up() { return given_up.load(std::memory_order_relaxed); }

bool Screen::window_lost() const { return x11::window_gone(); }

std::uint64_t Screen::presents_begun() const { return display_thread_->presents.begun(); }
std::uint64_t Screen::presents_done() const { return display_thread_->presents.done(); }
std::uint64_t Screen::last_present_ns() const { return display_thread_->presents.last_ns(); }
std::uint64_t Screen::refresh_period_ns() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(display_thread_->period).count());
}

}  // namespace talvo
