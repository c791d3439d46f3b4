#pragma once
// The real screen: a full-screen window that shows the frame through the palette at
// 4:3, centred, black around it, with crisp pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/frame.hpp"

namespace talvo {

// What the window shows, as 0xAARRGGBB pixels row by row.
struct ShownPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

class Screen {
 public:
  // Starts SDL's video (and with it its event queue) and opens the window at the
  // desktop's size with the mouse cursor hidden. Gives nothing, with SDL's reason in
  // `reason`, when no window can be opened; SDL's offscreen and dummy drivers count
  // as none unless SDL_VIDEODRIVER names them.
  static std::optional<Screen> open(std::string& reason);

  Screen(Screen&&) noexcept;
  Screen& operator=(Screen&&) noexcept;
  // Closes the window and stops SDL's video, which gives the desktop back as it was;
  // SDL itself is shut down too when no other part of it is still in use.
  ~Screen();

  // Shows the frame through the palette now. Never waits for the display's refresh.
  void present(const Frame& frame, const Palette& palette);

  // Presents only when due (see RefreshPacer); costs next to nothing otherwise. Call
  // it often (every few milliseconds) with a monotonic time.
  void refresh_if_due(std::uint64_t now_ns, const Frame& frame, const Palette& palette);

  // Composes the picture as present() would and reads it back without showing it.
  ShownPicture compose_and_read(const Frame& frame, const Palette& palette);

 private:
  struct Parts;
  explicit Screen(std::unique_ptr<Parts> parts);
  void compose(const Frame& frame, const Palette& palette);

  std::unique_ptr<Parts> parts_;
};

}  // namespace talvo
