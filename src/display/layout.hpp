#pragma once
// Where the picture goes on the screen: shown at 4:3 whatever the screen's shape.

namespace talvo {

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

}  // namespace talvo
