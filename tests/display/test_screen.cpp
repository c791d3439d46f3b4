#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "display/colours.hpp"
#include "display/screen.hpp"
#include "figure/colouring.hpp"

namespace talvo {
namespace {

// SDL reads its video driver from the environment when the video starts.
void use_video_driver(const char* video) {
  if (video != nullptr) {
    setenv("SDL_VIDEODRIVER", video, 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

void pump_nothing() {}

TEST(Screen, NoReachableDisplayIsRefusedWithAReason) {
  use_video_driver(nullptr);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const auto frame = std::make_unique<Frame>();
  const Palette palette;
  std::string reason;
  EXPECT_FALSE(
      Screen::open(ScreenKind::full_screen, *frame, palette, pump_nothing, reason).has_value());
  EXPECT_FALSE(reason.empty());
}

// The dummy driver's desktop is 1024 x 768, so the picture fills it.
TEST(Screen, ShowsEveryPixelInItsExactColourWithCrispScaling) {
  use_video_driver("dummy");
  auto frame = std::make_unique<Frame>();
  for (int row = 0; row < frame_height; ++row) {
    for (int column = 0; column < frame_width; ++column) {
      frame->set(column, row, static_cast<std::uint8_t>((column / 40 + row) % 16));
    }
  }
  Palette palette;
  for (std::uint8_t i = 0; i <= max_attribute; ++i) {
    palette.set(i, static_cast<std::uint8_t>(palette_permutation[i]));
  }
  std::string reason;
  std::optional<Screen> screen =
      Screen::open(ScreenKind::full_screen, *frame, palette, pump_nothing, reason);
  ASSERT_TRUE(screen.has_value()) << reason;
  const ShownPicture shown = screen->present_and_read();
  ASSERT_EQ(shown.width, 1024);
  ASSERT_EQ(shown.height, 768);

  // Nearest scaling: no blend of neighbouring colours anywhere.
  std::set<std::uint32_t> colours;
  for (std::uint8_t i = 0; i <= max_attribute; ++i) colours.insert(argb(rgbi_colour(i)));
  for (const std::uint32_t pixel : shown.argb)
    ASSERT_TRUE(colours.contains(pixel)) << std::hex << pixel;

  // The middle of each frame pixel shows its attribute's colour.
  for (int row = 0; row < frame_height; row += 7) {
    for (int column = 20; column < frame_width; column += 40) {
      const auto x = static_cast<std::size_t>((2 * column + 1) * shown.width / (2 * frame_width));
      const auto y = static_cast<std::size_t>((2 * row + 1) * shown.height / (2 * frame_height));
      const Rgb expected = rgbi_colour(palette.colour(frame->at(column, row)));
      ASSERT_EQ(shown.argb[y * static_cast<std::size_t>(shown.width) + x], argb(expected))
          << column << ", " << row;
    }
  }
}

}  // namespace
}  // namespace talvo
