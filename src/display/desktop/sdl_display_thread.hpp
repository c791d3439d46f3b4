#pragma once
// The SDL screen's display thread: what it owns and what the program's thread shares
// with it. Its work is told in a file for each part: the thread's life with the
// screen (sdl_screen.cpp), the opening (sdl_window_opening.cpp), the window of each
// kind (sdl_window_kinds.cpp), the refresh and its presents (sdl_refresh.cpp) and the
// events (sdl_screen_events.cpp).

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "display/colours.hpp"
#include "display/desktop/screen.hpp"
#include "display/desktop/x11_monitor.hpp"
#include "display/display_thread.hpp"

namespace talvo {

// The thread lives as long as this does; destroying it stops the thread first.
struct Screen::DisplayThread {
  using SteadyClock = std::chrono::steady_clock;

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
                const Palette& shown_palette, EventHandler pump);
  DisplayThread(const DisplayThread&) = delete;
  DisplayThread& operator=(const DisplayThread&) = delete;
  ~DisplayThread();

  // The thread's life with the screen (sdl_screen.cpp): `run` is the thread's body.
  void run();
  void wait_for_the_opening(std::chrono::milliseconds limit) const;

  // The opening (sdl_window_opening.cpp).
  bool open_window();
  bool no_display(std::string sdl_word);
  void raise_unless_wayland(std::string_view driver) const;
  void paint_black_where_nothing_is_shown();
  bool can_draw_in_window();
  bool requests_accepted();
  static SteadyClock::duration refresh_period(SDL_Window* window);
  bool fail(std::string_view what);
  void close_window();

  // The window of each kind (sdl_window_kinds.cpp).
  // Who puts a frame around a desktop window: nobody (X11 alone), a window manager
  // that says how wide it is, or the program's own toolkit under Wayland, where the
  // compositor tells neither the frame nor its panels.
  enum class Framing { none, by_manager, unmeasured };
  static bool asks_for_full_screen(std::string_view driver);
  static std::optional<x11::Monitor> full_screen_monitor(std::string_view driver);
  static SDL_Window* full_screen_window(const SDL_DisplayMode& desktop,
                                        const std::optional<x11::Monitor>& monitor, bool requested);
  static Framing framing_of(std::string_view driver);
  static SDL_Window* desktop_window(const SDL_DisplayMode& desktop, Framing framing);
  bool open_saver_window(std::string_view driver);

  // The refresh and its presents (sdl_refresh.cpp).
  void refresh_until_stopped();
  bool stopped_before_the_first_drawing(std::uint64_t longest_wait_ns);
  bool stop_comes_within(std::uint64_t ns) const;
  SDL_Surface* surface();
  void compose(SDL_Surface* target, RowSpan rows);
  void present_what_changed();
  void show_only_the_rows_drawn_on(SDL_Surface* target);
  void present_on(SDL_Surface* target);

  // The events (sdl_screen_events.cpp).
  void take_events();
  bool stopped_taking_events_until(std::uint64_t deadline);
  static int note_exposure(void* display_thread, SDL_Event* event);
};

}  // namespace talvo
