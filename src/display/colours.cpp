/*
 * Maps output pixels to frame pixels by their centres and fills 32-bit pixels from the frame
 * through the palette. Finding the rows to redraw and drawing them share one mapping, so a partial
 * redraw matches a full one.
 */
#include "display/colours.hpp"

#include <algorithm>

namespace talvo {
namespace {

// The frame pixel whose span holds the centre of output pixel `at` of `length`.
constexpr int source_under(int at, int length, int source_length) {
  // Doubling keeps the half-pixel centre in integers: 2 output pixels over 5 source ones take
  // 1*5/4 = 1 and 3*5/4 = 3.
  return static_cast<int>((std::int64_t{2} * at + 1) * source_length / (std::int64_t{2} * length));
}

}  // namespace

RowSpan output_rows_showing(int first_row, int last_row, int height) {
  RowSpan rows{0, height};
  while (rows.first < height && source_under(rows.first, height, frame_height) < first_row) {
    ++rows.first;
  }
  // Stopping at `first` leaves an empty span when shrinking skips all the wanted frame rows.
  while (rows.end > rows.first && source_under(rows.end - 1, height, frame_height) > last_row) {
    --rows.end;
  }
  return rows;
}

void PictureScaler::map_columns(int width) {
  columns_.resize(static_cast<std::size_t>(width));
  for (int column = 0; column < width; ++column) {
    columns_[static_cast<std::size_t>(column)] =
        static_cast<std::uint16_t>(source_under(column, width, frame_width));
  }
}

// Output rows under the same frame row are copies of the first of them.
void PictureScaler::scale_rows(const Frame& frame, const Palette& palette,
                               const ColourPixels& colours, PixelTarget target, RowSpan rows) {
  // The map's size doubles as its key, so only a new width rebuilds it.
  if (columns_.size() != static_cast<std::size_t>(target.width)) map_columns(target.width);
  ColourPixels shown{};
  for (std::uint8_t attribute = 0; attribute <= max_attribute; ++attribute) {
    shown[attribute] = colours[palette.colour(attribute)];
  }
  const auto pixels = frame.pixels();
  // No frame row is -1, so the span's first row is always composed, never copied.
  int last_source_row = -1;
  const std::uint32_t* last_row = nullptr;
  for (int row = rows.first; row < rows.end; ++row) {
    std::uint32_t* out = target.pixels + row * target.pitch;
    const int source_row = source_under(row, target.height, frame_height);
    if (source_row == last_source_row) {
      std::copy_n(last_row, target.width, out);
      continue;
    }
    const std::uint8_t* in = pixels.data() + source_row * frame_width;
    for (int column = 0; column < target.width; ++column) {
      out[column] = shown[in[columns_[static_cast<std::size_t>(column)]]];
    }
    last_source_row = source_row;
    last_row = out;
  }
}

}  // namespace talvo
