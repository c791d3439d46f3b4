// The real screen in a private X server: what it shows, read back from the server.

#include <SDL.h>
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

// Takes SDL's events as the program's pump does, and drops them; SDL hears of the
// window's exposure only while its events are taken.
int pump_and_drop() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) continue;
  return -1;
}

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

// A full screen on a private X server whose screen is 4:3, so the picture fills it.
class ShownScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DISPLAY", server_.display_variable().substr(std::string("DISPLAY=").size()).c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    for (std::uint8_t i = 0; i <= max_attribute; ++i) {
      palette_.set(i, static_cast<std::uint8_t>(palette_permutation[i]));
    }
    std::string reason;
    screen_ = Screen::open(ScreenKind::full_screen, *frame_, palette_, pump_and_drop, reason);
    ASSERT_TRUE(screen_.has_value()) << reason;
  }

  // The first screenshot that shows the frame through the palette, or the last taken.
  e2e::Picture frame_shown() const {
    std::optional<e2e::Picture> shot;
    e2e::eventually(
        [&] {
          shot = server_.screenshot();
          return wrongly_shown(*shot, *frame_, palette_) == 0;
        },
        e2e::Milliseconds(15'000));
    return *shot;
  }

  const e2e::VirtualScreen server_{1024, 768};
  const std::unique_ptr<Frame> frame_ = striped_frame();
  Palette palette_;
  std::optional<Screen> screen_;
};

TEST_F(ShownScreen, ShowsEveryPixelInItsExactColourWithCrispScaling) {
  const e2e::Picture shot = frame_shown();
  ASSERT_EQ(shot.width(), 1024);
  ASSERT_EQ(shot.height(), 768);
  // Nearest scaling: no blend of neighbouring colours anywhere.
  EXPECT_EQ(e2e::count_non_rgbi(shot), 0U);
  EXPECT_EQ(wrongly_shown(shot, *frame_, palette_), 0);
}

// A still frame is presented only when something calls for it: the window uncovered
// (the server keeps nothing of a covered window), or the palette changed alone.
TEST_F(ShownScreen, ShowsAStillFrameAgainWhenUncoveredOrRecoloured) {
  ASSERT_EQ(wrongly_shown(frame_shown(), *frame_, palette_), 0);
  {
    const e2e::CoveringWindow cover(server_, {0, 0, 1024, 768});
    ASSERT_TRUE(
        e2e::eventually([&] { return e2e::count_lit(server_.screenshot()) == 1024U * 768U; },
                        e2e::Milliseconds(15'000)))
        << "the cover did not show";
  }
  EXPECT_EQ(wrongly_shown(frame_shown(), *frame_, palette_), 0) << "not drawn again when uncovered";

  for (std::uint8_t i = 0; i <= max_attribute; ++i) {
    palette_.set(i, static_cast<std::uint8_t>(max_attribute - palette_permutation[i]));
  }
  EXPECT_EQ(wrongly_shown(frame_shown(), *frame_, palette_), 0) << "the new palette not shown";
}

}  // namespace
}  // namespace talvo
