// talvo.exe and talvo.scr, cross-built for Windows, under Wine on an Xvfb of each
// case's own: the picture, the keys, standard input, the error report and the saver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// No display, no window: error 5 at the screen mode call, the report byte for byte,
// after NO87's value as start-up shows it; a bad option is refused with 2.
TEST_F(WindowsProgram, WithoutAScreenReportsError5) {
  WineRun talvo(prefix_, nullptr, windows_program("talvo.exe").string(), {}, {},
                {"NO87=  in software"});
  EXPECT_EQ(talvo.exit_status(), 1);
  EXPECT_EQ(talvo.standard_output(),
            "in software\r\n\r\nIllegal function call in module TALVO    at address "
            "0001:0010\r\n");
  EXPECT_NE(talvo.standard_error().find(
                "talvo: cannot open the screen: cannot open a window: the system gave no reason"),
            std::string::npos)
      << talvo.standard_error();

  WineRun refused(prefix_, nullptr, windows_program("talvo.exe").string(), {"--no-such"});
  EXPECT_EQ(refused.exit_status(), 2);
  EXPECT_NE(refused.standard_error().find("--no-such"), std::string::npos);
}

// Words a Windows command line does not take are refused with 2 and the reason, as
// the user typed them: the wide command line, not the code page's ASCII of it.
TEST_F(WindowsProgram, RefusesWhatItsCommandLinesDoNotTake) {
  struct Refusal {
    const char* program;
    std::vector<std::string> arguments;
    const char* said;
  };
  const std::vector<Refusal> refusals{
      {"talvo.scr", {"/s", "extra"}, "talvo: /s takes nothing more, not 'extra'\n"},
      {"talvo.scr", {"/p", "0x10"}, "in decimal, not '0x10'\n"},
      {"talvo.scr", {"/c:1234"}, "talvo: there is no window 1234 to own the settings\n"},
      {"talvo.exe", {"－－window"}, "extra operand '－－window'\n"},
      {"talvo.exe", {"--time", "１２:００:００"}, "not １２:００:００\n"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.arguments.back());
    // Wine reads the words in the locale's character set.
    WineRun talvo(prefix_, nullptr, windows_program(refusal.program).string(), refusal.arguments,
                  {}, {"LANG=C.UTF-8"});
    EXPECT_EQ(talvo.exit_status(), 2);
    EXPECT_NE(talvo.standard_error().find(refusal.said), std::string::npos)
        << talvo.standard_error();
  }
}

// The help in Windows' words: the saver's own, none of the desktop's.
TEST_F(WindowsProgram, HelpSpeaksWindowsWords) {
  WineRun help(prefix_, nullptr, windows_program("talvo.exe").string(), {"--help"});
  EXPECT_EQ(help.exit_status(), 0) << help.standard_error();
  const std::string text = help.standard_output();
  for (const char* said : {"talvo.scr /s | /p HWND | /c[:HWND]", "\n  /s ", "\n  /p HWND",
                           "\n  /c, /c:HWND", "--root ", "--window-id HWND", "\n  NO87 "}) {
    EXPECT_NE(text.find(said), std::string::npos) << said << " not in\n" << text;
  }
  for (const char* unsaid : {"X11", "X window", "XSCREENSAVER_WINDOW", "Wayland", "SIGHUP"}) {
    EXPECT_EQ(text.find(unsaid), std::string::npos) << unsaid << " in\n" << text;
  }
}

// Started as a shortcut starts it, with no console and no standard streams, a wrong
// option is said in a message box, and closing it ends the program with 2.
TEST_F(WindowsProgram, RefusalWithoutAConsoleIsShownInAMessageBox) {
  WineRun refused(prefix_, &screen_, "start",
                  {"/wait", "/unix", windows_program("talvo.exe").string(), "--no-such"});
  ASSERT_TRUE(eventually([&] { return screen_.shows_window("talvo"); }, 30s))
      << refused.standard_error();
  run_command({"xdotool", "search", "--name", "^talvo$", "windowfocus", "--sync"},
              {screen_.display_variable(), path_variable()}, 10s);
  screen_.press("Return");
  EXPECT_EQ(refused.exit_status(), 2) << refused.standard_error();
}

// What Explorer, the taskbar and Properties show of each program: the desktop's
// icon and the version details; talvo's manifest makes the picture crisp at any
// scaling and the settings dialog in the system's look, on the versions it names.
TEST_F(WindowsProgram, ProgramsCarryTheirIconVersionAndManifest) {
  for (const char* program : {"talvo.exe", "talvo.scr", "tools/talvo-trace.exe"}) {
    EXPECT_EQ(missing_icon_or_version(windows_program(program)), "") << program;
  }
  for (const char* program : {"talvo.exe", "talvo.scr"}) {
    const std::vector<std::string> manifests = windows_resources(windows_program(program), 24);
    ASSERT_EQ(manifests.size(), 1U) << program;
    for (const char* part : {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                             "WindowsSettings\">PerMonitorV2",
                             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) {
      EXPECT_NE(manifests.front().find(part), std::string::npos) << program << ": " << part;
    }
  }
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
  screen_.move_pointer(500, 400);
  WineRun saver(prefix_, &screen_, windows_program("talvo.scr").string(), {"/S"});
  ASSERT_TRUE(eventually([&] { return saver_shows(screen_); }, 30s)) << saver.standard_error();
  screen_.move_pointer(501, 401);
  EXPECT_EQ(saver.exit_status(1s), std::nullopt);
  screen_.move_pointer(600, 300);
  EXPECT_EQ(saver.exit_status(), 0) << saver.standard_error();
}

// Both monitors' pictures hold some of the figure in RGBI colours, mostly black as a
// figure is and the desktop is not, and nothing is lit outside them.
bool saver_shows_on_both(const VirtualScreen& screen, Rect first, Rect second) {
  const Picture picture = screen.screenshot();
  const std::size_t lit = count_lit(picture);
  const auto shows_figure = [&](Rect head, std::size_t& in_picture) {
    const Rect shown = picture_in(head);
    in_picture = lit - count_lit_outside(picture, shown);
    return in_picture > 0 && in_picture < static_cast<std::size_t>(shown.width * shown.height / 2);
  };
  std::size_t in_first = 0, in_second = 0;
  return count_non_rgbi(picture) == 0 && shows_figure(first, in_first) &&
         shows_figure(second, in_second) && in_first + in_second == lit;
}

// With two monitors the saver covers both, the figure on each at 4:3 in its own area,
// and a move on the second ends it. Wine finds the monitors through Xinerama when
// told not to ask XRandR; a new prefix learns of them only once the saver's window
// is up, which then grows over them. The prefix comes to rest after the setting:
// a Wine process that reg's server started without a display, still there when the
// saver joins, could give the saver a desktop with no display at all.
TEST_F(WindowsProgram, SaverCoversEveryMonitorAndEndsOnAMoveOnTheSecond) {
  constexpr int head_width = 640, head_height = 480;
  const VirtualScreen two_heads(VirtualScreen::TwoHeads{head_width, head_height});
  WineRun xinerama(prefix_, nullptr, "reg",
                   {"add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "UseXRandR", "/d", "N", "/f"});
  ASSERT_EQ(xinerama.exit_status(60s), 0) << xinerama.standard_error();
  prefix_.wait_till_at_rest();
  two_heads.move_pointer(head_width / 2, head_height / 2);
  WineRun saver(prefix_, &two_heads, windows_program("talvo.scr").string(), {"/s"});
  const Rect first{0, 0, head_width, head_height}, second{head_width, 0, head_width, head_height};
  ASSERT_TRUE(eventually([&] { return saver_shows_on_both(two_heads, first, second); }, 30s))
      << saver.standard_error();
  // Wine passes on moves over a window it has just grown only after a moment: each
  // move is far from where the saver started, and any one ends it.
  int step = 0;
  ASSERT_TRUE(eventually(
      [&] {
        two_heads.move_pointer(head_width * 3 / 2 + (++step % 2) * 20, head_height / 2);
        return saver.exit_status(200ms).has_value();
      },
      20s))
      << saver.standard_error();
  EXPECT_EQ(saver.exit_status(), 0) << saver.standard_error();
}

// A Windows path for a file of the host, through the drive Wine maps the root to.
std::string windows_path(const std::filesystem::path& file) {
  std::string path = "Z:" + file.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The saver's window lies inside the window handed over at its size as that changes,
// and ends when that window is destroyed; both forms of the argument. What it draws
// there Wine does not show: a child window of another process stays blank under it.
TEST_F(WindowsProgram, PreviewFollowsItsWindowAndEndsWithIt) {
  for (const char* form : {"spaced", "joined"}) {
    SCOPED_TRACE(form);
    const TemporaryDirectory steps;
    WineRun host(prefix_, &screen_, windows_program("preview_host.exe").string(),
                 {windows_path(windows_program("talvo.scr")), form, steps.path().string()});
    const auto printed = [&host](const std::string& text) {
      return eventually([&] { return host.standard_output().find(text) != std::string::npos; },
                        30s);
    };
    ASSERT_TRUE(printed("child 400x300\n")) << host.standard_error();
    std::ofstream(steps.path() / "resize");
    EXPECT_TRUE(printed("child 640x480\n")) << host.standard_error();
    std::ofstream(steps.path() / "destroy");
    EXPECT_EQ(host.exit_status(), 0) << host.standard_error();
    EXPECT_EQ(host.standard_output(), "child 400x300\nchild 640x480\nsaver ended with 0\n");
  }
}

// The settings dialog shows the pace, and OK stores the one chosen for the user.
TEST_F(WindowsProgram, SettingsDialogStoresThePace) {
  WineRun settings(prefix_, &screen_, windows_program("talvo.scr").string(), {"/c"});
  ASSERT_TRUE(eventually([&] { return screen_.shows_window("talvo screen saver"); }, 30s))
      << settings.standard_error();
  // The list has the focus: the last choice is full speed.
  run_command({"xdotool", "search", "--name", "talvo screen saver", "windowfocus", "--sync"},
              {screen_.display_variable(), path_variable()}, 10s);
  screen_.press("End");
  screen_.press("Return");
  EXPECT_EQ(settings.exit_status(), 0) << settings.standard_error();
  EXPECT_NE(registry_query(prefix_, "HKCU\\Software\\talvo").find("Pace    REG_DWORD    0x0"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
