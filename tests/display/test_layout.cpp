#include <gtest/gtest.h>

#include "display/layout.hpp"

namespace talvo {
namespace {

TEST(Layout, LargestCentred4By3Rectangle) {
  const struct {
    int width, height;
    ScreenRect rect;
  } cases[] = {
      {1920, 1080, {240, 0, 1440, 1080}},
      {1024, 768, {0, 0, 1024, 768}},
      {800, 600, {0, 0, 800, 600}},
      {2560, 1600, {213, 0, 2133, 1600}},
      {1280, 1024, {0, 32, 1280, 960}},
      {1366, 768, {171, 0, 1024, 768}},
      {1001, 751, {0, 0, 1001, 750}},
      {641, 481, {0, 0, 641, 480}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picture_rect(c.width, c.height), c.rect) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace talvo
