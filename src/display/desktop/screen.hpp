#pragma once
// The desktop's screen (a PlatformScreen): a full-screen window, a desktop
// window of any size, or a saver daemon's window. At each refresh its display thread
// presents only when the frame or the palette changed or the window must be drawn
// again.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/frame.hpp"
#include "display/platform_screen.hpp"

namespace talvo {

// Full screen, a resizable window of its own among the others, or an existing
// X window that a screen saver daemon hands over.
enum class ScreenKind { full_screen, window, saver };

class Screen {
 public:
  using Kind = ScreenKind;
  // Called on the display thread at every refresh, and whenever the window system or
  // the descriptor it last gave has input in between, to take the waiting events;
  // must not block. Gives a descriptor whose input is worth taking at once, or -1.
  using EventHandler = std::function<int()>;
  // A saver daemon's X window; 0 for the root window.
  using HostWindow = std::uint64_t;

  // Starts the display thread, which starts SDL's video and opens, with the mouse
  // cursor hidden, a window over the monitor under the pointer where X11 tells of
  // several, else over the desktop: full screen where the window manager or the
  // compositor offers it, else borderless and unmanaged (full_screen); or a resizable
  // window titled talvo of default_window_width x default_window_height, less where
  // the desktop is smaller, centred on the desktop (window); or takes the X window
  // `saver_window` as it is, following its size, hiding no cursor and hearing no keys
  // from it (saver); then, as PlatformScreen says, calls `pump_events` at each
  // refresh and again as input comes between two refreshes, so that a key is heard at
  // once. A refresh made while the program draws may show a point a refresh late.
  // SDL's offscreen and dummy drivers count as no window unless SDL_VIDEODRIVER names
  // them.
  static std::optional<Screen> open(ScreenKind kind, const Frame& frame, const Palette& palette,
                                    EventHandler pump_events, std::string& reason,
                                    HostWindow saver_window = 0);

  // Spares the window system's libraries the work of services the program never uses,
  // through the environment they read: to be called before any thread starts.
  static void before_threads_start();

  // `put_back` runs, on whichever thread, just before the screen ends the program at
  // once because the window system went away; it must be safe in a signal handler.
  static void before_abrupt_end(void (*put_back)() noexcept);

  // Whether a display thread was given up inside the window system's library, which
  // it may still hold: the process must then end without the library's exit-time
  // teardown, which would free what that thread is using.
  static bool display_thread_given_up();

  Screen(Screen&&) noexcept;
  Screen& operator=(Screen&&) noexcept;
  // Stops the display thread, which closes the window and stops SDL's video, giving
  // the desktop back as it was; SDL itself is shut down too when no other part of it
  // is still in use.
  ~Screen();

  // As PlatformScreen says.
  bool window_lost() const;

  // How many presents have begun and how many are done, and when the last was done
  // (steady clock, in nanoseconds): for tools that time what is shown. Safe to read
  // from any thread.
  std::uint64_t presents_begun() const;
  std::uint64_t presents_done() const;
  std::uint64_t last_present_ns() const;
  // The display's refresh period, which paces the presents.
  std::uint64_t refresh_period_ns() const;

 private:
  struct DisplayThread;
  explicit Screen(std::unique_ptr<DisplayThread> display_thread);

  std::unique_ptr<DisplayThread> display_thread_;
};

}  // namespace talvo
