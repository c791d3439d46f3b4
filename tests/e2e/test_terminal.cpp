// The terminal that started the program: its keys count as the keyboard's, and its
// jobs stay apart. The job cases run the program under a shell with job control on
// a pseudo-terminal of their own, as a user's shell runs it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "talvo_session.hpp"

namespace e2e {
namespace {

// A key typed at once lands before the window maps; the first poll must take it. A
// lone Esc, with no sequence after it, is a key too.
TEST(TerminalKeys, TypedAtOnceOrOnceThePictureShowsTheyEndIt) {
  for (const bool at_once : {true, false}) {
    TalvoSession session;
    if (!at_once) {
      ASSERT_TRUE(session.picture_appears());
    }
    session.terminal().type(at_once ? "q" : "\x1b");
    EXPECT_EQ(session.end(), "exit 0") << at_once;
    EXPECT_TRUE(same_settings(session.terminal().settings(), session.terminal().first_settings()));
    if (!at_once) {
      EXPECT_EQ(session.terminal().take_output(), "") << "the key was echoed";
    }
  }
}

// Runs `script` in bash with job control, in a session of its own whose controlling
// terminal is `terminal`, on all three standard streams (bash keeps its jobs apart
// only so); the script gets the program as $0.
ChildProcess job_shell(const std::string& script, const Terminal& terminal,
                       const std::vector<std::string>& environment) {
  return ChildProcess({"setsid", "-c", "bash", "-c", "set -m; " + script, talvo_program()},
                      environment,
                      {{STDIN_FILENO, terminal.far_end()},
                       {STDOUT_FILENO, terminal.far_end()},
                       {STDERR_FILENO, terminal.far_end()}});
}

std::string output_until(const Terminal& terminal, const std::string& wanted) {
  std::string shown;
  eventually(
      [&] {
        shown += terminal.take_output();
        return shown.find(wanted) != std::string::npos;
      },
      15s);
  return shown;
}

// `talvo &`: drawing in the background, it neither stops for the terminal nor takes
// what is typed there, which the shell reads once it has ended.
TEST(TerminalJobs, InTheBackgroundTheTerminalStaysTheShells) {
  const TemporaryDirectory directory;
  const VirtualScreen screen(640, 480);
  const Terminal terminal;
  std::vector<std::string> environment = talvo_base_environment(directory.path());
  environment.push_back(screen.display_variable());
  const std::string pid_file = (directory.path() / "pid").string();
  ChildProcess shell = job_shell("\"$0\" & echo $! >" + pid_file +
                                     "; wait $!; echo \"status $?\"; read -r -t 5 line;"
                                     " echo \"left:$line\"",
                                 terminal, environment);
  ASSERT_TRUE(eventually([&] { return screen.shows_window("talvo"); }, 20s));
  terminal.type("a\n");
  std::string talvo_pid;
  ASSERT_TRUE(eventually([&] { return !(talvo_pid = read_file(pid_file)).empty(); }, 5s));
  talvo_pid.pop_back();
  // A read from the background would stop it at its next look, a few milliseconds on.
  std::this_thread::sleep_for(500ms);
  std::ifstream stat("/proc/" + talvo_pid + "/stat");
  std::string pid, name, state;
  stat >> pid >> name >> state;
  EXPECT_NE(state, "T") << "stopped in the background";
  EXPECT_EQ(kill(std::stoi(talvo_pid), SIGTERM), 0);
  const std::string shown = output_until(terminal, "left:");
  EXPECT_NE(shown.find("status 0"), std::string::npos) << shown;
  EXPECT_NE(shown.find("left:a"), std::string::npos) << shown;
  EXPECT_EQ(describe(shell.wait_for_exit(10s)), "exit 0");
  EXPECT_TRUE(same_settings(terminal.settings(), terminal.first_settings()));
}

// Ctrl+Z at the error prompt: the shell gets its terminal back as it was; `fg` gives
// the prompt its keys again, and one of them ends it.
TEST(TerminalJobs, CtrlZAtThePromptGivesTheTerminalBackTillFg) {
  const TemporaryDirectory directory;
  const Terminal terminal;
  ChildProcess shell = job_shell("\"$0\"; echo stopped; read -r line; fg; echo \"status $?\"",
                                 terminal, talvo_base_environment(directory.path()));
  output_until(terminal, "Hit any key");
  ASSERT_TRUE(eventually(
      [&] { return !same_settings(terminal.settings(), terminal.first_settings()); }, 10s));
  terminal.type("\x1a");
  output_until(terminal, "stopped");
  EXPECT_TRUE(same_settings(terminal.settings(), terminal.first_settings()))
      << "the stopped prompt left the terminal changed";

  terminal.type("\n");
  EXPECT_TRUE(eventually(
      [&] { return !same_settings(terminal.settings(), terminal.first_settings()); }, 10s))
      << "fg did not give the prompt its keys back";
  terminal.type_at_prompt("a");
  EXPECT_NE(output_until(terminal, "status").find("status 1"), std::string::npos);
  EXPECT_EQ(describe(shell.wait_for_exit(10s)), "exit 0");
  EXPECT_TRUE(same_settings(terminal.settings(), terminal.first_settings()));
}

}  // namespace
}  // namespace e2e
