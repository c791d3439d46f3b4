#pragma once
// The sixteen displayable colours, and the picture scaled into 32-bit pixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/frame.hpp"

namespace talvo {

struct Rgb {
  std::uint8_t red, green, blue;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The RGBI colour of a colour number 0-15: bits I, R, G, B (8, 4, 2, 1); a set colour
// bit gives 2/3 of full, the I bit adds 1/3; number 6 has its green at 1/3 (brown).
constexpr Rgb rgbi_colour(std::uint8_t number) {
  const bool intense = (number & 8) != 0;
  const auto level = [intense](bool on) {
    return static_cast<std::uint8_t>((on ? 170 : 0) + (intense ? 85 : 0));
  };
  const Rgb colour{level((number & 4) != 0), level((number & 2) != 0), level((number & 1) != 0)};
  return number == 6 ? Rgb{colour.red, 85, colour.blue} : colour;
}

// 0xAARRGGBB with full alpha.
constexpr std::uint32_t argb(Rgb colour) {
  return 0xFF000000U | static_cast<std::uint32_t>(colour.red) << 16 |
         static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}

// The output's own 32-bit pixel for each colour number.
using ColourPixels = std::array<std::uint32_t, max_attribute + 1>;

// Where a picture of 32-bit pixels goes: `width` x `height` pixels, rows `pitch`
// pixels apart.
struct PixelTarget {
  std::uint32_t* pixels;
  int width, height;
  std::ptrdiff_t pitch;
};

// Rows `first` to `end` - 1 of an output.
struct RowSpan {
  int first = 0, end = 0;
  friend constexpr bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The rows of an output `height` rows high that the scaling below fills from frame
// rows `first_row` to `last_row`; empty when height is 0.
RowSpan output_rows_showing(int first_row, int last_row, int height);

// Nearest-pixel scaling: each output pixel shows the frame pixel under its centre, in
// the colour its attribute's palette entry holds now. Keeps the column map of the
// last width, so that scaling again to the same size allocates nothing.
class PictureScaler {
 public:
  void scale(const Frame& frame, const Palette& palette, const ColourPixels& colours,
             PixelTarget target) {
    scale_rows(frame, palette, colours, target, {0, target.height});
  }
  // Fills only the target's rows `rows`, as scale fills them.
  void scale_rows(const Frame& frame, const Palette& palette, const ColourPixels& colours,
                  PixelTarget target, RowSpan rows);

 private:
  void map_columns(int width);

  std::vector<std::uint16_t> columns_;  // the frame column under each output column
};

}  // namespace talvo
