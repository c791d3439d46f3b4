// The terminal that started the program: its keys count as the keyboard's, and its
// jobs stay apart. The job cases run the program under a shell with job control on
// a pseudo-terminal of their own, as a user's shell runs it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "talvo_session.hpp"

namespace e2e {
namespace {

// A key typed at once lands before the window maps; the first poll must take it. A
// lone Esc, with no sequence after it, is a key too, and so are Ctrl+\, Ctrl+S and
// Ctrl+Q, as in the window: no quit signal, no flow control.
TEST(TerminalKeys, TypedAtOnceOrOnceThePictureShowsTheyEndIt) {
  struct Case {
    const char* name;
    const char* typed;
    bool at_once;
  };
  const Case cases[] = {
      {"q at once", "q", true},  {"Esc", "\x1b", false},    {"Ctrl+\\", "\x1c", false},
      {"Ctrl+S", "\x13", false}, {"Ctrl+Q", "\x11", false},
  };
  for (const Case& c : cases) {
    TalvoSession session;
    if (!c.at_once) {
      ASSERT_TRUE(session.picture_appears()) << c.name;
    }
    session.terminal().type(c.typed);
    EXPECT_EQ(session.end(), "exit 0") << c.name;
    EXPECT_TRUE(same_settings(session.terminal().settings(), session.terminal().first_settings()))
        << c.name;
    if (!c.at_once) {
      EXPECT_EQ(session.terminal().take_output(), "") << c.name << " was echoed";
    }
  }
}

// Runs `argv` in a session of its own whose controlling terminal is `terminal`, on
// all three standard streams (bash keeps its jobs apart only so).
ChildProcess on_terminal(std::vector<std::string> argv, const Terminal& terminal,
                         const std::vector<std::string>& environment) {
  argv.insert(argv.begin(), {"setsid", "-c"});
  return ChildProcess(argv, environment,
                      {{STDIN_FILENO, terminal.far_end()},
                       {STDOUT_FILENO, terminal.far_end()},
                       {STDERR_FILENO, terminal.far_end()}});
}

// Runs `script` in bash with job control on `terminal`; the script gets the program
// as $0.
ChildProcess job_shell(const std::string& script, const Terminal& terminal,
                       const std::vector<std::string>& environment) {
  return on_terminal({"bash", "-c", "set -m; " + script, talvo_program()}, terminal, environment);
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

// `kill -STOP` or `kill -TTOU`, then `fg`, in an interactive shell: no handler sees
// such a stop, and the shell puts its own settings back meanwhile. Continued, the
// program takes the terminal again, and a key typed there ends it.
TEST(TerminalJobs, StoppedUnseenAndContinuedByFgItEndsAtAKey) {
  for (const int stop : {SIGSTOP, SIGTTOU}) {
    const TemporaryDirectory directory;
    const VirtualScreen screen(640, 480);
    const Terminal terminal;
    std::vector<std::string> environment = talvo_base_environment(directory.path());
    environment.insert(environment.end(), {screen.display_variable(),
                                           "HOME=" + directory.path().string(), "PS1=ready$ "});
    ChildProcess shell =
        on_terminal({"bash", "--norc", "--noprofile", "-i"}, terminal, environment);
    output_until(terminal, "ready$ ");
    terminal.type(std::string("'") + talvo_program() + "' --window\n");
    ASSERT_TRUE(eventually([&] { return screen.shows_window("talvo"); }, 20s)) << stop;
    const pid_t program = terminal.foreground_group();
    ASSERT_EQ(kill(program, stop), 0);
    EXPECT_NE(output_until(terminal, "ready$ ").find("Stopped"), std::string::npos) << stop;

    terminal.type("fg\n");
    ASSERT_TRUE(eventually([&] { return terminal.foreground_group() == program; }, 10s)) << stop;
    terminal.type("q");
    EXPECT_TRUE(eventually([&] { return terminal.foreground_group() != program; }, 10s))
        << "a key at the terminal did not end it after signal " << stop;
    terminal.type("echo status $?; exit\n");
    EXPECT_NE(output_until(terminal, "status 0").find("status 0"), std::string::npos) << stop;
    EXPECT_EQ(describe(shell.wait_for_exit(10s)), "exit 0") << stop;
  }
}

// A thread of the program's, other than its first, that takes `signal_number`: a
// signal sent to the whole program may run its handler on any such thread.
pid_t other_thread_taking(pid_t pid, int signal_number) {
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    const pid_t thread = std::stoi(task.path().filename().string());
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line) && !line.starts_with("SigBlk:")) continue;
    const std::uint64_t blocked =
        std::stoull(line.substr(line.find_first_not_of("SigBlk:\t")), nullptr, 16);
    if (thread != pid && (blocked >> (signal_number - 1) & 1) == 0) return thread;
  }
  return 0;
}

enum class StopBy { typed_ctrl_z, signal_on_another_thread };

class CtrlZ : public testing::TestWithParam<StopBy> {};

// Ctrl+Z at the error prompt: the shell gets its terminal back as it was; `fg` gives
// the prompt its keys again, and one of them ends it. So too when the stop's handler
// runs on one of the program's other threads, while its first one waits for the key.
TEST_P(CtrlZ, AtThePromptGivesTheTerminalBackTillFg) {
  const TemporaryDirectory directory;
  const Terminal terminal;
  ChildProcess shell = job_shell("\"$0\"; echo stopped; read -r line; fg; echo \"status $?\"",
                                 terminal, talvo_base_environment(directory.path()));
  output_until(terminal, "Hit any key");
  ASSERT_TRUE(eventually(
      [&] { return !same_settings(terminal.settings(), terminal.first_settings()); }, 10s));
  if (GetParam() == StopBy::typed_ctrl_z) {
    terminal.type("\x1a");
  } else {
    const pid_t program = terminal.foreground_group();
    const pid_t thread = other_thread_taking(program, SIGTSTP);
    ASSERT_NE(thread, 0) << "no other thread takes the stop";
    ASSERT_EQ(syscall(SYS_tgkill, program, thread, SIGTSTP), 0);
  }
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

INSTANTIATE_TEST_SUITE_P(TerminalJobs, CtrlZ,
                         testing::Values(StopBy::typed_ctrl_z, StopBy::signal_on_another_thread),
                         [](const auto& stop) {
                           return stop.param == StopBy::typed_ctrl_z ? "Typed" : "OnAnotherThread";
                         });

}  // namespace
}  // namespace e2e
