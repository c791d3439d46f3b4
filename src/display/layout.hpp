#pragma once
// Where the picture goes on the screen: shown at 4:3 whatever the screen's shape.

#include <array>

namespace talvo {

// A window of its own opens at twice the frame's width at 4:3, where there is room;
// one smaller than the least would show nothing recognisable.
inline constexpr int default_window_width = 1280, default_window_height = 960;
inline constexpr int smallest_window_width = 160, smallest_window_height = 120;

struct ScreenRect {
  int x, y, width, height;
  friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The largest 4:3 rectangle that fits an output of that many pixels, centred; sizes
// and offsets are rounded down.
constexpr ScreenRect picture_rect(int output_width, int output_height) {
  const bool wider_than_4_3 = output_width * 3 > output_height * 4;
  const int width = wider_than_4_3 ? output_height * 4 / 3 : output_width;
  const int height = wider_than_4_3 ? output_height : output_width * 3 / 4;
  return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}

// The rest of the output around that picture: above, below, left and right of it,
// some of them empty. Together with the picture they cover the output once.
constexpr std::array<ScreenRect, 4> picture_border(int output_width, int output_height) {
  const ScreenRect p = picture_rect(output_width, output_height);
  const int below = p.y + p.height, right = p.x + p.width;
  return {{{0, 0, output_width, p.y},
           {0, below, output_width, output_height - below},
           {0, p.y, p.x, p.height},
           {right, p.y, output_width - right, p.height}}};
}

}  // namespace talvo
