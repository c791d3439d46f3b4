// Keys typed into the program's window.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace e2e
