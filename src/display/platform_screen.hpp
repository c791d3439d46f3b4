#pragma once
// What every platform's screen offers the platform that opens it: a window of the
// platform's window system showing the frame through the palette at 4:3, centred,
// black around it, with crisp pixels, from a display thread of its own that owns
// the window system's video calls.

#include <concepts>
#include <optional>
#include <string>

#include "display/frame.hpp"

namespace talvo {

// `S::Kind` names at least the whole screen (full_screen) and a resizable window of
// its own among the others (window); `S::EventHandler` is what the display thread
// hands the window system's input to, `S::HostWindow` the window handed over to be
// drawn in, where a kind is shown in one.
template <class S>
concept PlatformScreen = std::movable<S> &&
    requires(const S& screen, typename S::Kind kind, const Frame& frame, const Palette& palette,
             typename S::EventHandler handler, std::string& reason, typename S::HostWindow host) {
  { S::Kind::full_screen } -> std::same_as<typename S::Kind>;
  { S::Kind::window } -> std::same_as<typename S::Kind>;
  // Starts the display thread, which opens the window of that kind and, until the
  // screen is destroyed, shows `frame` through `palette` at the display's refresh
  // when either has changed, and gives the window system's input to `handler`.
  // Both must outlive the screen and are only read, by their atomic loads, so the
  // program draws meanwhile without a race. Gives nothing, with the window
  // system's reason in `reason`, when no window can be opened. Destroying the
  // screen stops the thread, which closes the window.
  { S::open(kind, frame, palette, handler, reason, host) } -> std::same_as<std::optional<S>>;
  // Whether someone other than the program destroyed the window; the program then
  // ends as if it had been closed. Safe to call from any thread.
  { screen.window_lost() } -> std::same_as<bool>;
};

}  // namespace talvo
