#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::string no_screen_report =
    "\r\nIllegal function call in module TALVO    at address 0001:0010\r\n";

// A path to open, or a descriptor of the test's own to hand over.
struct Stream {
  std::string path;
  int descriptor;
};

// How the program is started: the test's own environment without any display, and
// with a private runtime directory so that no library complains of a missing one.
struct Start {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  Stream input{"/dev/null", -1};
  Stream output{"", -1};  // a file of the test's own when neither is given

  Start& with_arguments(std::vector<std::string> given) { return set(arguments, std::move(given)); }
  Start& with_environment(std::vector<std::string> given) {
    return set(environment, std::move(given));
  }
  Start& reading(std::string path) { return set(input, Stream{std::move(path), -1}); }
  Start& reading(int descriptor) { return set(input, Stream{"", descriptor}); }
  Start& writing(std::string path) { return set(output, Stream{std::move(path), -1}); }
  Start& writing(int descriptor) { return set(output, Stream{"", descriptor}); }

 private:
  template <class Field>
  Start& set(Field& field, Field given) {
    field = std::move(given);
    return *this;
  }
};

struct Outcome {
  int status = -1;  // the exit status, or minus the signal that killed it
  std::string out, err;
};

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> environment_with(const std::vector<std::string>& added) {
  static const char* const removed[] = {
      "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=", "NO87="};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool keep = true;
    for (const char* name : removed)
      keep = keep && std::strncmp(*entry, name, std::strlen(name)) != 0;
    if (keep) environment.emplace_back(*entry);
  }
  environment.push_back("XDG_RUNTIME_DIR=" + ::testing::TempDir());
  environment.insert(environment.end(), added.begin(), added.end());
  return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

class Running {
 public:
  explicit Running(Start start) : start_(std::move(start)) {
    const std::string base = ::testing::TempDir() + "talvo_" + std::to_string(getpid());
    out_path_ = base + ".out";
    err_path_ = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    hand_over(actions, 0, start_.input, O_RDONLY);
    hand_over(actions, 1, owns_output() ? Stream{out_path_, -1} : start_.output,
              O_WRONLY | O_CREAT | O_TRUNC);
    hand_over(actions, 2, Stream{err_path_, -1}, O_WRONLY | O_CREAT | O_TRUNC);
    std::vector<std::string> arguments{TALVO_PROGRAM};
    arguments.insert(arguments.end(), start_.arguments.begin(), start_.arguments.end());
    std::vector<std::string> environment = environment_with(start_.environment);
    const int failed = posix_spawn(&pid_, TALVO_PROGRAM, &actions, nullptr,
                                   pointers_to(arguments).data(), pointers_to(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) ADD_FAILURE() << "cannot start " << TALVO_PROGRAM;
  }

  // Whether the end signals are held back yet, so that sending one now cannot kill it.
  bool watches_signals() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    const unsigned long end_signals =
        1UL << (SIGHUP - 1) | 1UL << (SIGINT - 1) | 1UL << (SIGTERM - 1);
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:"))
        return (std::stoul(line.substr(7), nullptr, 16) & end_signals) == end_signals;
    }
    return false;
  }

  void send(int signal) const { kill(pid_, signal); }

  // Waits for the end, for ten seconds at most: a program that hangs is killed.
  Outcome finish() {
    int status = 0;
    for (int waited_ms = 0; waitpid(pid_, &status, WNOHANG) == 0; waited_ms += 10) {
      if (waited_ms == 10'000) {
        ADD_FAILURE() << "the program did not end";
        kill(pid_, SIGKILL);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status),
            owns_output() ? read_file(out_path_) : "", read_file(err_path_)};
  }

 private:
  bool owns_output() const { return start_.output.path.empty() && start_.output.descriptor < 0; }

  static void hand_over(posix_spawn_file_actions_t& actions, int child_descriptor,
                        const Stream& stream, int flags) {
    if (stream.descriptor >= 0) {
      posix_spawn_file_actions_adddup2(&actions, stream.descriptor, child_descriptor);
    } else {
      posix_spawn_file_actions_addopen(&actions, child_descriptor, stream.path.c_str(), flags,
                                       0600);
    }
  }

  Start start_;
  std::string out_path_, err_path_;
  pid_t pid_ = -1;
};

Outcome run(Start start) { return Running(std::move(start)).finish(); }

std::size_t lines_in(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Program, WithoutAScreenReportsIllegalFunctionCallAndFails) {
  struct Case {
    const char* name;
    Start start;
    std::string out;
  };
  const Case cases[] = {
      {"plain", Start(), no_screen_report},
      {"arguments passed over", Start().with_arguments({"figure", "-x", "--fast"}),
       no_screen_report},
      {"a time to replay", Start().with_arguments({"--time", "12:34:56.78"}), no_screen_report},
      {"NO87 shown", Start().with_environment({"NO87=  software please"}),
       "software please\r\n" + no_screen_report},
      {"blank NO87", Start().with_environment({"NO87= "}), no_screen_report},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.start);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.out, c.out) << c.name;
    EXPECT_EQ(lines_in(outcome.err), 1U) << c.name << ": " << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("talvo: cannot open the screen: ")) << c.name;
  }
}

TEST(Program, AnswersHelpAndVersion) {
  const Outcome help = run(Start().with_arguments({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  const Outcome version = run(Start().with_arguments({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, TALVO_VERSION "\n");
  EXPECT_EQ(help.err + version.err, "");
}

TEST(Program, RefusesABadTimeBeforeAnyScreenWithOneLine) {
  for (const char* time : {"25:00:00.00", "12:60", "abc"}) {
    const Outcome outcome = run(Start().with_arguments({"--time", time}));
    EXPECT_EQ(outcome.status, 2) << time;
    EXPECT_EQ(outcome.out, "") << time;
    EXPECT_EQ(lines_in(outcome.err), 1U) << time << ": " << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("talvo: --time")) << time << ": " << outcome.err;
  }
}

// SDL's dummy driver, named, gives a screen nobody sees, so the driver reaches its polls.
const std::string unseen_screen = "SDL_VIDEODRIVER=dummy";

TEST(Program, EndsAtTheFirstByteOrTheEndOfStandardInput) {
  const std::string text = ::testing::TempDir() + "talvo_text";
  std::ofstream(text) << "q";
  struct Case {
    const char* name;
    Start start;
  };
  const Case cases[] = {
      {"empty input", Start().with_environment({unseen_screen})},
      {"a byte", Start().with_environment({unseen_screen}).reading(text)},
      {"full output", Start().with_environment({unseen_screen, "NO87=x"}).writing("/dev/full")},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.start);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(outcome.err, "") << c.name;
  }
}

TEST(Program, AnOutputThatCannotBeWrittenIsNoCrash) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  close(pipe_ends[0]);
  const Outcome to_closed_pipe = run(Start().writing(pipe_ends[1]));
  close(pipe_ends[1]);
  EXPECT_EQ(to_closed_pipe.status, 1);
  EXPECT_EQ(run(Start().writing("/dev/full")).status, 1);
}

TEST(Program, EndSignalsEndItInOrderWhileInputIsAwaited) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    Running program(Start().with_environment({unseen_screen}).reading(pipe_ends[0]));
    for (int tries = 0; tries < 2000 && !program.watches_signals(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    program.send(signal);
    const Outcome outcome = program.finish();
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    EXPECT_EQ(outcome.status, 0) << strsignal(signal);
    EXPECT_EQ(outcome.out + outcome.err, "") << strsignal(signal);
  }
}

}  // namespace
