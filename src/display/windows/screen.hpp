#pragma once
// The screen on Windows (a PlatformScreen): a window covering its monitor above the
// taskbar (a screen saver's covering every monitor, the picture on each), a window of
// its own among the others, or a screen saver's preview inside a window handed over.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/frame.hpp"
#include "display/platform_screen.hpp"

namespace talvo {

// The whole monitor (as a program), every monitor (as a screen saver that mouse
// moves end), a resizable window, or a child filling a window handed over (a saver's
// preview).
enum class ScreenKind { full_screen, saver, window, preview };

class Screen {
 public:
  using Kind = ScreenKind;
  // Called on the display thread with each message for the window before the screen
  // looks at it; true when it was handled there. Must not block.
  using EventHandler = std::function<bool(UINT message, WPARAM w, LPARAM l)>;
  // The preview's window.
  using HostWindow = HWND;

  // Starts the display thread, which opens the window of that kind (`parent` is the
  // preview's window, else unused) and hands the window's messages to `hook`, as
  // PlatformScreen says.
  static std::optional<Screen> open(ScreenKind kind, const Frame& frame, const Palette& palette,
                                    EventHandler hook, std::string& reason,
                                    HostWindow parent = nullptr);

  Screen(Screen&&) noexcept;
  Screen& operator=(Screen&&) noexcept;
  // Stops the display thread, which destroys the window.
  ~Screen();

  // As PlatformScreen says; a preview's window going takes the screen's along.
  bool window_lost() const;

 private:
  struct DisplayThread;
  explicit Screen(std::unique_ptr<DisplayThread> display_thread);

  std::unique_ptr<DisplayThread> display_thread_;
};

}  // namespace talvo
