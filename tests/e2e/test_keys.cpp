// Keys typed into the program's window.

#include <gtest/gtest.h>

#include "filed_run.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

struct KeyCase {
  const char* keys;  // as xdotool names them
  bool ends;
};

class KeyInWindow : public testing::TestWithParam<KeyCase> {};

// A key that must not end the program is followed by a letter that must, so the case
// cannot pass merely because the keys never reached the window.
TEST_P(KeyInWindow, EndsTheProgramInOrderOrNotAtAll) {
  TalvoSession session;
  ASSERT_TRUE(session.picture_appears());

  session.screen().press(GetParam().keys);
  if (!GetParam().ends) {
    EXPECT_EQ(describe(session.talvo().wait_for_exit(1500ms)), "running");
    session.screen().press("a");
  }
  EXPECT_EQ(session.end(), "exit 0");
  EXPECT_FALSE(session.screen().shows_window("talvo"));
  EXPECT_TRUE(same_settings(session.terminal().settings(), session.terminal().first_settings()));
  EXPECT_EQ(session.terminal().take_output(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyInWindow,
                         testing::Values(KeyCase{"a", true}, KeyCase{"F1", true},
                                         KeyCase{"shift", false}, KeyCase{"alt+Return", false}),
                         [](const testing::TestParamInfo<KeyCase>& param) {
                           std::string name = param.param.keys;
                           std::erase(name, '+');
                           return name;
                         });

// The error prompt in a window takes only a key typed once it shows: one that waited
// in the keyboard before does not end it.
TEST(ErrorPromptInWindow, WaitsForAKeyTypedAfterItShows) {
  const VirtualScreen screen(1024, 768);
  FiledRun run({TALVO_ERROR_IN_WINDOW}, {screen.display_variable()});
  ASSERT_TRUE(eventually([&] { return screen.shows_window("talvo"); }, 20s));
  screen.press("a");
  ASSERT_TRUE(
      eventually([&] { return run.output().ends_with("Hit any key to return to system"); }, 10s))
      << run.output();
  EXPECT_EQ(describe(run.process().wait_for_exit(1500ms)), "running")
      << "the key typed before the prompt ended it";
  screen.press("b");
  EXPECT_EQ(describe(run.process().wait_for_exit(10s)), "exit 1");
  EXPECT_EQ(run.output(),
            "\r\nOverflow in module TALVO    at address 0002:0020\r\n"
            "\r\nHit any key to return to system\r\n");
}

// A tool on the program's thread types into the keyboard through the display thread,
// its one typist, while the window's keys come in there too: none of either is lost,
// and the typists never write the keyboard at once.
TEST(TypedByATool, ReachesThePollBesideTheWindowsKeys) {
  const VirtualScreen screen(1024, 768);
  FiledRun run({TALVO_TYPED_IN_WINDOW}, {screen.display_variable()});
  ASSERT_TRUE(eventually([&] { return screen.shows_window("talvo"); }, 20s));
  std::string outcome;
  eventually(
      [&] {
        screen.press("b");
        outcome = describe(run.process().wait_for_exit(100ms));
        return outcome != "running";
      },
      30s);
  EXPECT_EQ(outcome, "exit 0");
}

}  // namespace
}  // namespace e2e
