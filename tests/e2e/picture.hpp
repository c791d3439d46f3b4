#pragma once
// A screenshot as read back from the X server, and what the tests look at in it.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/frame.hpp"

namespace e2e {

struct Rgb {
  std::uint8_t red, green, blue;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb black{0, 0, 0};

class Picture {
 public:
  // Binary PPM (P6) with 8-bit samples; throws std::runtime_error on anything else.
  static Picture from_ppm(std::string_view ppm);

  int width() const { return width_; }
  int height() const { return height_; }
  // 0 <= x < width, 0 <= y < height.
  Rgb at(int x, int y) const;

 private:
  int width_ = 0, height_ = 0;
  std::string samples_;
};

// A rectangle of the screen, in screen pixels.
struct Rect {
  int x, y, width, height;
};

// One bit per pixel of the program's 640 x 200 frame, row by row from the top-left.
using FramePixels = std::bitset<talvo::frame_pixels>;

constexpr std::size_t frame_index(int column, int row) {
  return static_cast<std::size_t>(row * talvo::frame_width + column);
}

// The screen pixels whose colour is none of the sixteen colours of the RGBI set.
std::size_t count_non_rgbi(const Picture& picture);

// The screen pixels outside `shown` that are not black.
std::size_t count_lit_outside(const Picture& picture, Rect shown);

inline std::size_t count_lit(const Picture& picture) {
  return count_lit_outside(picture, {0, 0, 0, 0});
}

// The frame pixels shown in a colour other than black, when the frame is scaled onto
// `shown`: each is looked at in the middle of its cell, where scaling cannot blur it.
FramePixels lit_frame_pixels(const Picture& picture, Rect shown);

// A few of the pixels set in `pixels`, as "(column,row)" for a failure message.
std::string describe_some(const FramePixels& pixels);

}  // namespace e2e
