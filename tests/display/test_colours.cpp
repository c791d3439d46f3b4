#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "display/colours.hpp"

namespace talvo {
namespace {

TEST(Colours, TheSixteenRgbiColours) {
  const Rgb table[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                         {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                         {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                         {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (std::uint8_t number = 0; number < 16; ++number) {
    EXPECT_EQ(rgbi_colour(number), table[number]) << int{number};
  }
  EXPECT_EQ(argb(Rgb{0x12, 0x34, 0x56}), 0xFF123456U);
}

TEST(Colours, EveryPixelShowsItsEntrysColourAsItIsNow) {
  auto frame = std::make_unique<Frame>();
  frame->set(0, 0, 3);
  frame->set(639, 199, 3);
  frame->set(100, 50, 15);
  Palette palette;
  palette.set(3, 12);
  auto out = std::make_unique<std::array<std::uint32_t, frame_pixels>>();

  render_argb(*frame, palette, *out);
  const std::uint32_t light_red = 0xFFFF5555, white = 0xFFFFFFFF, black = 0xFF000000;
  EXPECT_EQ((*out)[0], light_red);
  EXPECT_EQ(out->back(), light_red);
  EXPECT_EQ((*out)[50 * frame_width + 100], white);
  EXPECT_EQ((*out)[1], black);

  // Pixels drawn earlier change with their entry.
  palette.set(3, 1);
  render_argb(*frame, palette, *out);
  EXPECT_EQ((*out)[0], 0xFF0000AAU);
  EXPECT_EQ(out->back(), 0xFF0000AAU);
}

}  // namespace
}  // namespace talvo
