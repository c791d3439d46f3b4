/*
 * Checks how the picture is fitted into an output: its rectangle against worked sizes, then the
 * rectangle and its border together by painting both and counting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "display/layout.hpp"

namespace talvo {
namespace {

TEST(Layout, LargestCentred4By3Rectangle) {
  // Fractions are cut off. At 2560x1600 the width is 1600 * 4 / 3 = 2133 and the left margin 427 /
  // 2 = 213; at 1001x751 the height is 1001 * 3 / 4 = 750.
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

// Every output pixel lies in exactly one of the picture and its border.
TEST(Layout, TheBorderAndThePictureCoverTheOutputOnce) {
  for (const auto& [width, height] : {std::pair{1920, 1080}, {1280, 1024}, {1001, 751}, {7, 3}}) {
    std::vector<int> cover(static_cast<std::size_t>(width * height), 0);
    const auto paint = [&](const ScreenRect& r) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) ++cover[static_cast<std::size_t>(y * width + x)];
      }
    };
    paint(picture_rect(width, height));
    for (const ScreenRect& r : picture_border(width, height)) paint(r);
    // A gap leaves a 0 and an overlap a 2, so either one lowers the count of ones.
    EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), width * height) << width << "x" << height;
  }
}

}  // namespace
}  // namespace talvo
