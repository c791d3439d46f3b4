// The picture on the screen, with the clock stopped so that the figure is known.

#include <gtest/gtest.h>

#include <future>

#include "expected_figure.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

struct ScreenCase {
  int width, height;
  Rect picture;  // the largest 4:3 rectangle, centred
};

class PictureOnScreen : public testing::TestWithParam<ScreenCase> {};

// Every lit cell must be one the figure visits, sampled where the 4:3 rectangle puts
// it: a picture stretched, shifted or of another figure fails.
TEST_P(PictureOnScreen, ShowsTheFirstFigureAt4To3InRgbiColours) {
  const ScreenCase screen = GetParam();
  auto visited =
      std::async(std::launch::async, visited_pixels, TimeOfDay{12, 34, 56}, 1, points_to_settle);
  TalvoSession session({.width = screen.width, .height = screen.height});
  ASSERT_TRUE(session.picture_appears());
  const FramePixels figure = visited.get();

  EXPECT_EQ(wait_for_figure(session, figure, screen.picture), "");
  const Picture shot = session.screen().screenshot();
  EXPECT_EQ(count_non_rgbi(shot), 0U);
  EXPECT_EQ(count_lit_outside(shot, screen.picture), 0U);
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureOnScreen,
                         testing::Values(ScreenCase{1024, 768, {0, 0, 1024, 768}},
                                         ScreenCase{1280, 720, {160, 0, 960, 720}}),
                         [](const testing::TestParamInfo<ScreenCase>& param) {
                           return std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height);
                         });

}  // namespace
}  // namespace e2e
