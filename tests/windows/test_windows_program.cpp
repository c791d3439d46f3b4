// talvo.exe and talvo.scr, cross-built for Windows, under Wine on an Xvfb of each
// case's own: the picture, the keys, standard input, the error report and the saver.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/expected_figure.hpp"
#include "wine_run.hpp"

namespace e2e {
namespace {

constexpr int screen_width = 1024, screen_height = 768;
constexpr Rect whole_screen{0, 0, screen_width, screen_height};

// The programs are the Windows build's: a release build alone skips these tests,
// unless it is told that they must be there (make test builds them first).
class WindowsProgram : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = windows_build_missing();
    if (missing.empty()) return;
    if (std::getenv("TALVO_WINDOWS_REQUIRED") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }

  const FramePixels figure_ = visited_pixels({12, 34, 56, 78}, 1, points_to_settle);
  VirtualScreen screen_{screen_width, screen_height};
  WinePrefix prefix_;
};

void move_mouse(const VirtualScreen& screen, int x, int y) {
  const CommandResult moved =
      run_command({"xdotool", "mousemove", std::to_string(x), std::to_string(y)},
                  {screen.display_variable(), path_variable()}, 10s);
  ASSERT_EQ(moved.status, 0) << moved.output;
}

// The whole screen above everything, at 4:3 with the border black, every lit pixel
// on the replayed reading's first orbit in its RGBI colour; a key ends it with 0.
TEST_F(WindowsProgram, DrawsTheReplayedFigureFullScreenAndEndsOnAKey) {
  WineRun talvo(prefix_, &screen_, windows_program("talvo.exe").string(),
                {"--time", "12:34:56.78"});
  EXPECT_EQ(wait_for_figure_on(screen_, figure_, picture_in(whole_screen)), "")
      << talvo.standard_error();
  screen_.press("a");
  EXPECT_EQ(talvo.exit_status(), 0) << talvo.standard_error();
}

// Not the console: each poll reads a byte of it, and its end ends the program.
TEST_F(WindowsProgram, StandardInputFromAFileEndsTheProgramAtItsEnd) {
  WineRun talvo(prefix_, &screen_, windows_program("talvo.exe").string(), {"--time", "12:34:56.78"},
                {.file_bytes = ""});
  EXPECT_EQ(talvo.exit_status(), 0) << talvo.standard_error();
}

// No display, no window: error 5 at the screen mode call, the report byte for byte.
TEST_F(WindowsProgram, WithoutAScreenReportsError5) {
  WineRun talvo(prefix_, nullptr, windows_program("talvo.exe").string(), {});
  EXPECT_EQ(talvo.exit_status(), 1);
  EXPECT_EQ(talvo.standard_output(),
            "\r\nIllegal function call in module TALVO    at address 0001:0010\r\n");
  EXPECT_NE(talvo.standard_error().find("talvo: cannot open the screen"), std::string::npos);
}

// Up, in RGBI colours only: over the white root, most of the screen black.
bool saver_shows(const VirtualScreen& screen) {
  const Picture picture = screen.screenshot();
  return count_non_rgbi(picture) == 0 &&
         count_lit(picture) < static_cast<std::size_t>(screen_width * screen_height / 2);
}

// The saver takes the whole screen and ends at a key, as Windows' savers do.
TEST_F(WindowsProgram, SaverEndsOnAKey) {
  WineRun saver(prefix_, &screen_, windows_program("talvo.scr").string(), {"/s"});
  ASSERT_TRUE(eventually([&] { return saver_shows(screen_); }, 30s)) << saver.standard_error();
  screen_.press("shift");
  EXPECT_EQ(saver.exit_status(), 0) << saver.standard_error();
}

// A move beyond a few pixels ends it, the twitch of a resting hand does not; the
// argument in either case.
TEST_F(WindowsProgram, SaverEndsOnAMouseMoveBeyondAFewPixels) {
  move_mouse(screen_, 500, 400);
  WineRun saver(prefix_, &screen_, windows_program("talvo.scr").string(), {"/S"});
  ASSERT_TRUE(eventually([&] { return saver_shows(screen_); }, 30s)) << saver.standard_error();
  move_mouse(screen_, 501, 401);
  EXPECT_EQ(saver.exit_status(1s), std::nullopt);
  move_mouse(screen_, 600, 300);
  EXPECT_EQ(saver.exit_status(), 0) << saver.standard_error();
}

}  // namespace
}  // namespace e2e
