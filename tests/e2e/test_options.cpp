// The options that keep a figure: a replayed start-up reading, a paced run, a window.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>

#include "display/layout.hpp"
#include "expected_figure.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

// The clock stands at another time of day than the one replayed, so only the
// replayed reading can give that figure.
TEST(Replay, TheFirstFigureIsThatOfTheReadingGivenOnEitherBackend) {
  struct Case {
    const char* time;
    TimeOfDay reading;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"12:34:56.78", {12, 34, 56, 78}, {}, {}},
      {"12:34:56.78", {12, 34, 56, 78}, {"--arith", "x87"}, {"NO87="}},
      {"03:00:00.00", {3, 0, 0, 0}, {}, {"NO87="}},
  };
  for (const Case& c : cases) {
    auto visited = std::async(std::launch::async, visited_pixels, c.reading, 1, points_to_settle);
    std::vector<std::string> arguments = {"--time", c.time};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    TalvoSession session(
        {.time_of_day = "08:15:00", .arguments = arguments, .environment = c.environment});
    ASSERT_TRUE(session.picture_appears()) << c.time;
    EXPECT_EQ(wait_for_figure(session, visited.get(), {0, 0, 1024, 768}), "") << c.time;
    session.screen().press("q");
    EXPECT_EQ(session.end(), "exit 0") << c.time;
  }
}

TEST(Pace, AKeyStillEndsASlowRun) {
  TalvoSession session({.arguments = {"--pace", "1"}});
  ASSERT_TRUE(session.picture_appears());
  session.screen().press("a");
  EXPECT_EQ(session.end(), "exit 0");
}

std::size_t lit_in_window_outside(const Picture& shot, Rect window, Rect picture) {
  std::size_t lit = 0;
  for (int y = window.y; y < window.y + window.height; ++y) {
    for (int x = window.x; x < window.x + window.width; ++x) {
      const bool in_picture = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                              y < picture.y + picture.height;
      lit += !in_picture && shot.at(x, y) != black ? 1 : 0;
    }
  }
  return lit;
}

// On a screen with room for it, the window takes its default size and leaves the
// rest of the screen (white) alone; resized, it shows the picture at 4:3 centred,
// black beside it (every frame pixel still at least one screen pixel).
TEST(Window, OpensAtItsSizeAndLetterboxesThePictureWhenResized) {
  auto visited =
      std::async(std::launch::async, visited_pixels, TimeOfDay{12, 34, 56, 0}, 1, points_to_settle);
  TalvoSession session({.width = 1600, .height = 1200, .arguments = {"--window"}});
  ASSERT_TRUE(session.picture_appears());
  const Rect opened = session.screen().window_place("talvo");
  EXPECT_EQ(opened.width, 1280);
  EXPECT_EQ(opened.height, 960);
  const FramePixels figure = visited.get();
  EXPECT_EQ(wait_for_figure(session, figure, opened), "");
  EXPECT_GT(count_lit_outside(session.screen().screenshot(), opened), 0U);  // the root shows

  session.screen().resize("talvo", 1000, 600);
  Rect resized{};
  ASSERT_TRUE(eventually(
      [&] {
        resized = session.screen().window_place("talvo");
        return resized.width == 1000 && resized.height == 600;
      },
      10s));
  const talvo::ScreenRect inside = talvo::picture_rect(resized.width, resized.height);
  const Rect picture{resized.x + inside.x, resized.y + inside.y, inside.width, inside.height};
  EXPECT_EQ(wait_for_figure(session, figure, picture), "");
  EXPECT_EQ(lit_in_window_outside(session.screen().screenshot(), resized, picture), 0U);

  session.screen().ask_to_close("talvo");
  EXPECT_EQ(session.end(), "exit 0");
}

// The desktop entry's StartupWMClass line.
std::string startup_wm_class_line() {
  std::ifstream entry(TALVO_DESKTOP_ENTRY);
  for (std::string line; std::getline(entry, line);) {
    if (line.starts_with("StartupWMClass=")) return line;
  }
  return "no StartupWMClass in " TALVO_DESKTOP_ENTRY;
}

// Docks match a running window to its launcher by the class that the entry names.
TEST(Window, HasTheClassThatTheDesktopEntryNames) {
  TalvoSession session({.width = 1600, .height = 1200, .arguments = {"--window"}});
  ASSERT_TRUE(eventually([&] { return session.screen().shows_window("talvo"); }, 10s));
  EXPECT_EQ("StartupWMClass=" + session.screen().window_class("talvo"), startup_wm_class_line());
  session.screen().ask_to_close("talvo");
  EXPECT_EQ(session.end(), "exit 0");
}

}  // namespace
}  // namespace e2e
