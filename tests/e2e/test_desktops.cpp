// Full screen on real desktops: a window manager with its panel, as users run them.
// The picture must lie above the panel, whole, and the panel come back at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "display/layout.hpp"
#include "expected_figure.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

class OnDesktop : public ::testing::TestWithParam<WindowManager> {};

TEST_P(OnDesktop, TheWholePictureLiesAboveThePanelAndTheEndGivesItBack) {
  auto visited = std::async(std::launch::async, visited_pixels, TimeOfDay{12, 34, 56, 78}, 1,
                            points_to_settle);
  TalvoSession session({.arguments = {"--time", "12:34:56.78"}, .desktop = GetParam()});
  ASSERT_TRUE(session.picture_appears());
  // A panel pixel or a picture moved or cut shows as lit pixels off the orbit.
  EXPECT_EQ(wait_for_figure(session, visited.get(), {0, 0, 1024, 768}), "");
  const Picture covered = session.screen().screenshot();

  session.screen().press("a");  // typed where the focus is: the program must have it
  EXPECT_EQ(session.end(), "exit 0");
  // Back as it was drawn before, or drawn anew and no longer under the picture: a
  // loaded panel may finish drawing its items only after the first look at it.
  const Rect panel = session.desktop().panel();
  const auto panel_back = [&](const Picture& shot) {
    const bool drawn_anew = share_alike(shot, covered, panel) < 0.1 &&
                            share_of_colour(shot, shot.at(panel.x, panel.y), panel) < 0.99;
    return share_alike(shot, session.desktop().before(), panel) > 0.9 || drawn_anew;
  };
  EXPECT_TRUE(panel_back(session.picture_when(panel_back))) << "the panel did not come back";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OnDesktop,
                         ::testing::Values(WindowManager::icewm, WindowManager::xfwm4,
                                           WindowManager::openbox),
                         [](const auto& manager) { return name_of(manager.param); });

// A manager that offers no full-screen state would frame an ordinary window, pushing
// it partly off the screen: the picture covers the screen exactly, unframed.
TEST(OnDesktopWithoutFullScreen, ThePictureCoversTheScreenUnframed) {
  auto visited = std::async(std::launch::async, visited_pixels, TimeOfDay{12, 34, 56, 78}, 1,
                            points_to_settle);
  TalvoSession session({.arguments = {"--time", "12:34:56.78"}, .desktop = WindowManager::twm});
  ASSERT_TRUE(session.picture_appears());
  const Rect place = session.screen().window_place("talvo");
  EXPECT_EQ(std::tuple(place.x, place.y, place.width, place.height), std::tuple(0, 0, 1024, 768));
  EXPECT_EQ(wait_for_figure(session, visited.get(), {0, 0, 1024, 768}), "");
  session.screen().press("a");
  EXPECT_EQ(session.end(), "exit 0");
}

// A screen too small for the window's default size: window and frame fit between
// the screen's edges and above the taskbar, at 4:3, the whole picture shown.
TEST(OnDesktopWindow, FitsTheUsableAreaWithItsFrame) {
  auto visited = std::async(std::launch::async, visited_pixels, TimeOfDay{12, 34, 56, 78}, 1,
                            points_to_settle);
  TalvoSession session(
      {.arguments = {"--window", "--time", "12:34:56.78"}, .desktop = WindowManager::icewm});
  ASSERT_TRUE(eventually([&] { return session.screen().shows_window("talvo"); }, 20s));
  const Rect taskbar = session.desktop().panel();
  Rect place{};
  // The manager frames the window first and it is fitted after.
  EXPECT_TRUE(eventually(
      [&] {
        place = session.screen().window_place("talvo");
        return place.y > 0 && place.y + place.height <= taskbar.y && place.x > 0 &&
               place.x + place.width < taskbar.width;
      },
      10s))
      << place.x << "," << place.y << " " << place.width << "x" << place.height;
  EXPECT_LE(std::abs(place.width * 3 - place.height * 4), 4) << place.width << "x" << place.height;
  const talvo::ScreenRect picture = talvo::picture_rect(place.width, place.height);
  EXPECT_EQ(
      wait_for_figure(session, visited.get(),
                      {place.x + picture.x, place.y + picture.y, picture.width, picture.height}),
      "");
  session.screen().press("a");
  EXPECT_EQ(session.end(), "exit 0");
}

// Full screen goes to the monitor under the pointer, the second here: the picture at
// 4:3 there, that monitor's sides black, the first monitor left as it was. Without a
// manager the window is placed there itself; with one, the manager is asked to take
// it full screen there.
class OnTwoMonitors : public ::testing::TestWithParam<std::optional<WindowManager>> {};

TEST_P(OnTwoMonitors, FullScreenIsOnTheMonitorUnderThePointer) {
  constexpr int width = 800, height = 480;
  auto visited = std::async(std::launch::async, visited_pixels, TimeOfDay{12, 34, 56, 78}, 1,
                            points_to_settle);
  TalvoSession session({.width = width,
                        .height = height,
                        .arguments = {"--time", "12:34:56.78"},
                        .desktop = GetParam(),
                        .two_monitors = true});
  const talvo::ScreenRect picture = talvo::picture_rect(width, height);
  EXPECT_EQ(wait_for_figure(session, visited.get(),
                            {width + picture.x, picture.y, picture.width, picture.height}),
            "");
  const Picture shot = session.screen().screenshot();
  EXPECT_EQ(share_of_colour(shot, black, {width, 0, picture.x, height}), 1.0);
  EXPECT_EQ(share_of_colour(shot, black, {width + picture.x + picture.width, 0, picture.x, height}),
            1.0);
  const Rect first{0, 0, width, height};
  const double first_as_it_was = GetParam() ? share_alike(shot, session.desktop().before(), first)
                                            : share_of_colour(shot, Rgb{255, 255, 255}, first);
  EXPECT_GT(first_as_it_was, 0.99);
  session.screen().press("a");
  EXPECT_EQ(session.end(), "exit 0");
}

// xfwm4 knows only monitors with an output, and Xvfb's second has none.
INSTANTIATE_TEST_SUITE_P(WindowManagers, OnTwoMonitors,
                         ::testing::Values(std::nullopt, WindowManager::openbox,
                                           WindowManager::icewm),
                         [](const auto& manager) {
                           return manager.param ? name_of(*manager.param) : "none";
                         });

// Native Wayland, in a compositor nested in the X server: full screen or in a
// window, the picture shows (black where the compositor's own background was), and a
// key typed into the compositor ends the program, with nothing on standard error.
// Full screen, neither the compositor's background nor the pointer shows.
TEST(Wayland, DrawsTakesAKeyAndEnds) {
  for (const bool in_window : {false, true}) {
    std::vector<std::string> arguments{"--window-keys"};
    if (in_window) arguments.emplace_back("--window");
    TalvoSession session({.arguments = arguments,
                          .environment = {"SDL_VIDEODRIVER=wayland"},
                          .desktop = WindowManager::weston});
    const Rect compositor = session.desktop().panel();
    const auto area = static_cast<std::size_t>(compositor.width * compositor.height);
    const auto drawn = [&](const Picture& shot) {
      const std::size_t lit = count_lit(shot) - count_lit_outside(shot, compositor);
      return area - lit > area / 3 && lit > 1000;
    };
    EXPECT_TRUE(drawn(session.picture_when(drawn))) << in_window << session.standard_error();
    if (!in_window) {
      EXPECT_EQ(count_non_rgbi(session.screen().screenshot()), 0U)
          << "the compositor or its cursor shows";
    }
    session.screen().press("a");
    EXPECT_EQ(session.end(), "exit 0") << in_window;
    EXPECT_EQ(session.standard_error(), "") << in_window;
  }
}

}  // namespace
}  // namespace e2e
