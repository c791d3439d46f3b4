#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "display/desktop/screen.hpp"

namespace talvo {
namespace {

int pump_nothing() { return -1; }

TEST(Screen, NoReachableDisplayIsRefusedWithAReason) {
  // SDL reads its video driver and display from the environment when the video starts.
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const auto frame = std::make_unique<Frame>();
  const Palette palette;
  std::string reason;
  EXPECT_FALSE(
      Screen::open(ScreenKind::full_screen, *frame, palette, pump_nothing, reason).has_value());
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace talvo
