// The other ways the program ends: its input runs out, there is no display, a signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "filed_run.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

TEST(ProgramEnd, EmptyStandardInputEndsItAtTheFirstPoll) {
  TalvoSession session({.input = Input::empty_file});
  EXPECT_EQ(session.end(15s), "exit 0");
  EXPECT_EQ(session.standard_output(), "");
  EXPECT_EQ(session.standard_error(), "");
  EXPECT_FALSE(session.screen().shows_window("talvo"));
}

// The display unset, or one that refuses the connection.
class WithoutDisplay : public testing::TestWithParam<bool> {};

// Standard input is a terminal but standard output a file, so there is no prompt to
// wait on: the report, the reason on standard error, status 1.
TEST_P(WithoutDisplay, ReportsIllegalFunctionCallAndEndsWithStatus1) {
  const Terminal terminal;
  std::vector<std::string> environment;
  std::optional<HeldDisplay> refusing;
  if (GetParam()) {
    environment.push_back(refusing.emplace(HeldDisplay::Connections::refused).display_variable());
  }
  FiledRun talvo({talvo_program()}, environment, terminal.far_end());

  EXPECT_EQ(describe(talvo.process().wait_for_exit(15s)), "exit 1");
  EXPECT_EQ(talvo.output(),
            "\r\nIllegal function call in module TALVO    at address 0001:0010\r\n");
  const std::string error = talvo.errors();
  EXPECT_TRUE(error.ends_with('\n') && std::count(error.begin(), error.end(), '\n') == 1)
      << "not one line: " << error;
}

INSTANTIATE_TEST_SUITE_P(Displays, WithoutDisplay, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return param.param ? "Unreachable" : "Unset";
                         });

struct SignalCase {
  const char* name;
  int signal_number;
  SessionOptions options;
};

class Signalled : public testing::TestWithParam<SignalCase> {};

// Also when no key is polled (the blank minutes) and while standard input is awaited.
TEST_P(Signalled, EndsInOrderWithStatus0) {
  TalvoSession session(GetParam().options);
  ASSERT_TRUE(session.picture_appears());
  session.talvo().send_signal(GetParam().signal_number);
  EXPECT_EQ(session.end(5s), "exit 0");
  EXPECT_FALSE(session.screen().shows_window("talvo"));
  EXPECT_TRUE(same_settings(session.terminal().settings(), session.terminal().first_settings()));
  EXPECT_EQ(session.terminal().take_output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Signalled,
    testing::Values(SignalCase{"TermWhileDrawing", SIGTERM, {}},
                    SignalCase{"TermInTheBlankMinutes", SIGTERM, {.time_of_day = "00:01:00"}},
                    SignalCase{"TermWhileAwaitingInput", SIGTERM, {.input = Input::silent_pipe}},
                    SignalCase{"IntInTheBlankMinutes", SIGINT, {.time_of_day = "00:01:00"}},
                    SignalCase{"HupWhileDrawing", SIGHUP, {}}),
    [](const testing::TestParamInfo<SignalCase>& param) { return param.param.name; });

}  // namespace
}  // namespace e2e
