// The real screen in a private X server: what it shows, read back from the server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "display/colours.hpp"
#include "display/desktop/screen.hpp"
#include "e2e/virtual_screen.hpp"
#include "figure/colouring.hpp"

namespace talvo {
namespace {

void pump_nothing() {}

// Columns of 40 pixels, each row one attribute on: every colour, every row different.
std::unique_ptr<Frame> striped_frame() {
  auto frame = std::make_unique<Frame>();
  for (int row = 0; row < frame_height; ++row) {
    for (int column = 0; column < frame_width; ++column) {
      frame->set(column, row, static_cast<std::uint8_t>((column / 40 + row) % 16));
    }
  }
  return frame;
}

// Where the middle of a frame pixel lands on a screen of that size.
int middle(int frame_position, int frame_size, int screen_size) {
  return (2 * frame_position + 1) * screen_size / (2 * frame_size);
}

// The frame pixels, looked at in their middles, that do not show their colour.
int wrongly_shown(const e2e::Picture& shot, const Frame& frame, const Palette& palette) {
  int wrong = 0;
  for (int row = 0; row < frame_height; row += 7) {
    for (int column = 20; column < frame_width; column += 40) {
      const Rgb want = rgbi_colour(palette.colour(frame.at(column, row)));
      const e2e::Rgb got = shot.at(middle(column, frame_width, shot.width()),
                                   middle(row, frame_height, shot.height()));
      wrong += got == e2e::Rgb{want.red, want.green, want.blue} ? 0 : 1;
    }
  }
  return wrong;
}

// The server's screen is 4:3, so the picture fills it.
TEST(ShownScreen, ShowsEveryPixelInItsExactColourWithCrispScaling) {
  const e2e::VirtualScreen server(1024, 768);
  setenv("DISPLAY", server.display_variable().substr(std::string("DISPLAY=").size()).c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  const std::unique_ptr<Frame> frame = striped_frame();
  Palette palette;
  for (std::uint8_t i = 0; i <= max_attribute; ++i) {
    palette.set(i, static_cast<std::uint8_t>(palette_permutation[i]));
  }
  std::string reason;
  std::optional<Screen> screen =
      Screen::open(ScreenKind::full_screen, *frame, palette, pump_nothing, reason);
  ASSERT_TRUE(screen.has_value()) << reason;

  std::optional<e2e::Picture> shot;
  e2e::eventually(
      [&] {
        shot = server.screenshot();
        return wrongly_shown(*shot, *frame, palette) == 0;
      },
      e2e::Milliseconds(15'000));
  ASSERT_EQ(shot->width(), 1024);
  ASSERT_EQ(shot->height(), 768);
  // Nearest scaling: no blend of neighbouring colours anywhere.
  EXPECT_EQ(e2e::count_non_rgbi(*shot), 0U);
  EXPECT_EQ(wrongly_shown(*shot, *frame, palette), 0);
}

}  // namespace
}  // namespace talvo
