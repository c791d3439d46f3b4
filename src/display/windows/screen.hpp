#pragma once
// The real screen on Windows: a window covering its monitor above the taskbar (a
// screen saver's covering every monitor, the picture on each), a window of its own
// among the others, or a screen saver's preview inside a window handed over; each
// shows the frame through the palette at 4:3, centred, black around it, with crisp
// pixels. A display thread of its own owns the window and presents at every refresh
// of the display.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/frame.hpp"

namespace talvo {

// The whole monitor (as a program), every monitor (as a screen saver that mouse
// moves end), a resizable window, or a child filling a window handed over (a saver's
// preview).
enum class ScreenKind { full_screen, saver, window, preview };

class Screen {
 public:
  // Called on the display thread with each message for the window before the screen
  // looks at it; true when it was handled there. Must not block.
  using MessageHook = std::function<bool(UINT message, WPARAM w, LPARAM l)>;

  // Starts the display thread, which opens the window of that kind (`parent` is the
  // preview's window, else unused) and, until the screen closes, shows `frame`
  // through `palette` whenever they have changed, at the display's refresh, and
  // hands the window's messages to `hook`. Both must outlive the screen and are only
  // read. Gives nothing, with the system's reason in `reason`, when no window can be
  // opened.
  static std::optional<Screen> open(ScreenKind kind, const Frame& frame, const Palette& palette,
                                    MessageHook hook, std::string& reason, HWND parent = nullptr);

  // Twice the frame's width at 4:3.
  static constexpr int default_window_width = 1280, default_window_height = 960;

  Screen(Screen&&) noexcept;
  Screen& operator=(Screen&&) noexcept;
  // Stops the display thread, which destroys the window.
  ~Screen();

  // Whether someone other than the program destroyed the window (a preview's window
  // going takes it along). Safe to read from any thread.
  bool window_lost() const;

  // How many presents are done: for tests and tools that wait for the picture.
  std::uint64_t presents_done() const;

 private:
  struct DisplayThread;
  explicit Screen(std::unique_ptr<DisplayThread> display_thread);

  std::unique_ptr<DisplayThread> display_thread_;
};

}  // namespace talvo
