// Wayland compositors that run without a screen, as a test or a kiosk runs them: a
// start-up they cannot serve is refused with the report, and no run of the program,
// however short, brings one down.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filed_run.hpp"
#include "headless_compositor.hpp"
#include "refused_start.hpp"
#include "virtual_screen.hpp"

namespace e2e {
namespace {

// With no seat there is nothing to end the program with: SDL crashed there as the
// window opened. The saver's mode needs no seat, but is an X11 mode anyway.
TEST(CompositorWithoutASeat, IsRefusedWithTheReportInEveryMode) {
  HeadlessCompositor weston(Compositor::weston);
  expect_refused_in_each_mode(
      {{}, {"--window-keys"}, {"--window"}, {"--root"}}, weston.client_environment(),
      "the Wayland compositor offers no seat: no keyboard or pointer could end the program");
  EXPECT_TRUE(weston.answers()) << weston.log();
}

// Beside an X server, as a compositor with its X server gives one, X11 serves instead,
// even where Wayland is asked for first.
TEST(CompositorWithoutASeat, LeavesTheWindowToAnXServerBesideIt) {
  HeadlessCompositor weston(Compositor::weston);
  const VirtualScreen screen(640, 480);
  std::vector<std::string> environment = weston.client_environment();
  environment.insert(environment.end(), {screen.display_variable(), "SDL_VIDEODRIVER=wayland,x11"});
  FiledRun talvo({talvo_program()}, environment);
  EXPECT_EQ(describe(talvo.process().wait_for_exit(20s)), "exit 0");
  EXPECT_EQ(talvo.errors(), "");
}

// A run that ends after its first point closes its window while the compositor may
// still be answering what the opening asked; nothing may reach it about the window
// once the window is gone.
TEST(OnePointRun, LeavesTheCompositorRunning) {
  HeadlessCompositor sway(Compositor::sway);
  for (const bool in_window : {false, true}) {
    std::vector<std::string> argv{talvo_program()};
    if (in_window) argv.emplace_back("--window");
    FiledRun talvo(argv, sway.client_environment());
    EXPECT_EQ(describe(talvo.process().wait_for_exit(20s)), "exit 0") << in_window;
    EXPECT_EQ(talvo.errors(), "") << in_window;
    EXPECT_TRUE(sway.answers()) << in_window << sway.log();
  }
}

}  // namespace
}  // namespace e2e
