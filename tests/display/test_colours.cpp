/*
 * Checks the way from a frame pixel to an output pixel: the frame holds entry numbers, the palette
 * turns an entry into a colour number, and a table turns that number into ARGB as the scaler fills
 * the output. Expected pixels are computed here from the centre of each output pixel, and scaling
 * a few rows is compared with scaling the whole. The last test asks the reverse question, which
 * output rows show given frame rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "display/colours.hpp"

namespace talvo {
namespace {

TEST(Colours, TheSixteenRgbiColours) {
  // Bits 4, 2 and 1 of the number add 170 to red, green and blue, and bit 8 adds 85 to all three.
  // Number 6 is the exception: its green is 85, not 170.
  const Rgb table[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                         {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                         {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                         {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (std::uint8_t number = 0; number < 16; ++number) {
    EXPECT_EQ(rgbi_colour(number), table[number]) << int{number};
  }
  EXPECT_EQ(argb(Rgb{0x12, 0x34, 0x56}), 0xFF123456U);
}

ColourPixels argb_colours() {
  ColourPixels colours{};
  for (std::uint8_t n = 0; n <= max_attribute; ++n) colours[n] = argb(rgbi_colour(n));
  return colours;
}

TEST(Colours, EveryPixelShowsItsEntrysColourAsItIsNow) {
  auto frame = std::make_unique<Frame>();
  // The first and last pixels catch an error at either end of the buffer. Entry 3 is given colour
  // 12, so showing the entry number itself as a colour would fail.
  frame->set(0, 0, 3);
  frame->set(639, 199, 3);
  frame->set(100, 50, 15);
  Palette palette;
  palette.set(3, 12);
  std::vector<std::uint32_t> out(frame_pixels);
  PictureScaler scaler;
  const PixelTarget same_size{out.data(), frame_width, frame_height, frame_width};

  scaler.scale(*frame, palette, argb_colours(), same_size);
  const std::uint32_t light_red = 0xFFFF5555, white = 0xFFFFFFFF, black = 0xFF000000;
  EXPECT_EQ(out[0], light_red);
  EXPECT_EQ(out.back(), light_red);
  EXPECT_EQ(out[50 * frame_width + 100], white);
  EXPECT_EQ(out[1], black);

  // Pixels drawn earlier change with their entry.
  palette.set(3, 1);
  // The frame is not drawn again: only the palette differs, and colour 1 is blue 170, or 0xAA.
  scaler.scale(*frame, palette, argb_colours(), same_size);
  EXPECT_EQ(out[0], 0xFF0000AAU);
  EXPECT_EQ(out.back(), 0xFF0000AAU);
}

// Each output pixel shows the frame pixel under its centre; rows beyond the width
// (the pitch) are left alone. Sizes that divide evenly and sizes that do not.
TEST(Colours, NearestPixelScalingIntoAnyRectangle) {
  auto frame = std::make_unique<Frame>();
  for (int row = 0; row < frame_height; ++row) {
    for (int column = 0; column < frame_width; ++column) {
      // A step of one column changes the value by 7 and a step of one row by 3, modulo 16, so
      // picking an adjacent pixel shows up.
      frame->set(column, row, static_cast<std::uint8_t>((column * 7 + row * 3) % 16));
    }
  }
  const Palette palette;
  const ColourPixels colours = argb_colours();
  PictureScaler scaler;
  for (const auto& [width, height] : {std::pair{1280, 600}, {1024, 768}, {333, 97}, {640, 200}}) {
    const int pitch = width + 3;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch * height), 0x12345678);
    scaler.scale(*frame, palette, colours, {out.data(), width, height, pitch});
    for (int y = 0; y < height; ++y) {
      // The centre y + 1/2 scaled by frame_height / height, doubled to stay in integers. For
      // height 97, y = 2 gives 1000 / 194 = 5 and y = 3 gives 1400 / 194 = 7, so row 6 is not
      // shown.
      const int row = (2 * y + 1) * frame_height / (2 * height);
      for (int x = 0; x < width; ++x) {
        const int column = (2 * x + 1) * frame_width / (2 * width);
        ASSERT_EQ(out[static_cast<std::size_t>(y * pitch + x)], colours[frame->at(column, row)])
            << width << "x" << height << " at " << x << ", " << y;
      }
      ASSERT_EQ(out[static_cast<std::size_t>(y * pitch + width)], 0x12345678U);
    }
  }
}

TEST(Colours, ScalingSomeRowsFillsThoseAsTheWholeAndNoOthers) {
  auto frame = std::make_unique<Frame>();
  // Each row has one non-zero pixel, a column further right than in the row above, so adjacent
  // rows differ.
  for (int row = 0; row < frame_height; ++row)
    frame->set(row % frame_width, row, static_cast<std::uint8_t>(1 + row % 15));
  const Palette palette;
  const ColourPixels colours = argb_colours();
  constexpr int width = 333, height = 97, untouched = 0x12345678;
  std::vector<std::uint32_t> whole(width * height), some(width * height, untouched);
  PictureScaler scaler;
  scaler.scale(*frame, palette, colours, {whole.data(), width, height, width});
  const RowSpan rows{40, 52};
  scaler.scale_rows(*frame, palette, colours, {some.data(), width, height, width}, rows);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto at = static_cast<std::size_t>(y * width + x);
      ASSERT_EQ(some[at], y >= rows.first && y < rows.end ? whole[at] : untouched)
          << x << ", " << y;
    }
  }
}

TEST(Colours, TheOutputRowsThatShowFrameRows) {
  struct Case {
    int first_row, last_row, height;
    RowSpan rows;
  };
  // Spans exclude their end. Row 19 at height 960 covers 91.2 to 96, which holds the centres 91.5
  // to 95.5, so rows 91 to 95. A frame row that no centre hits gives an empty span.
  for (const Case& c : {
           Case{0, 199, 960, {0, 960}},  // the whole picture
           Case{19, 19, 960, {91, 96}},  // the first point's row, 4.8 output rows a row
           Case{0, 0, 200, {0, 1}},      // one to one
           Case{199, 199, 200, {199, 200}},
           Case{5, 5, 97, {2, 3}},  // fewer output rows than frame rows: row 5 is shown
           Case{6, 6, 97, {3, 3}},  // row 6 is not
           Case{10, 20, 0, {0, 0}},
       }) {
    EXPECT_EQ(output_rows_showing(c.first_row, c.last_row, c.height), c.rows)
        << c.first_row << "-" << c.last_row << " in " << c.height;
  }
}

}  // namespace
}  // namespace talvo
