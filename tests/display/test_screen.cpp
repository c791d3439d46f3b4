#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "display/colours.hpp"
#include "display/screen.hpp"
#include "figure/colouring.hpp"

namespace talvo {
namespace {

// SDL reads its drivers from the environment when the video starts. The window's
// own surface stays in plain memory, as the software renderer alone needs.
void use_drivers(const char* video, const char* render) {
  if (video != nullptr) {
    setenv("SDL_VIDEODRIVER", video, 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  setenv("SDL_RENDER_DRIVER", render, 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

TEST(Screen, NoReachableDisplayIsRefusedWithAReason) {
  use_drivers(nullptr, "software");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string reason;
  EXPECT_FALSE(Screen::open(reason).has_value());
  EXPECT_FALSE(reason.empty());
}

// The dummy driver's desktop is 1024 x 768, so the picture fills it.
TEST(Screen, ShowsEveryPixelInItsExactColourWithCrispScaling) {
  use_drivers("dummy", "software");
  std::string reason;
  std::optional<Screen> screen = Screen::open(reason);
  ASSERT_TRUE(screen.has_value()) << reason;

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
  screen->present(*frame, palette);
  const ShownPicture shown = screen->compose_and_read(*frame, palette);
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
