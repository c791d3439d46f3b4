/*
 * Starts the built program as a child process and checks its exit status and what it writes to
 * standard output and standard error. A Start gathers arguments, variables and streams; Running
 * launches the child from it and, in finish, waits for the end and turns the result into an
 * Outcome. Tests that only need the result call run, while those that send a signal or watch the
 * child keep a Running of their own. No display is in the environment, so a run either fails for
 * want of a screen, is refused earlier, or uses the dummy video driver that its test names.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process.hpp"
#include "support/programs.hpp"
#include "system/version.hpp"

namespace talvo::testing {
namespace {

// Expected on standard output; the reason the screen could not be opened goes to standard error
// instead.
const std::string no_screen_report =
    "\r\nIllegal function call in module TALVO    at address 0001:0010\r\n";

// A path to open, or a descriptor of the test's own to hand over.
struct Stream {
  std::string path;
  // Used when it is 0 or more, and then the path is ignored. It stays the test's to close.
  int descriptor;
};

// How the program is started: with no display in its environment, only the given
// variables added.
struct Start {
  std::vector<std::string> arguments;
  // Added after the base environment that all runs share.
  std::vector<std::string> environment;
  Stream input{"/dev/null", -1};
  Stream output{"", -1};  // a file of the test's own when neither is given

  // The setters return the Start itself, so calls can be chained on a temporary. The reference
  // lasts only to the end of the full expression, so a test must copy the Start or use it up
  // there.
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
  // out stays empty when the test supplied the output stream itself; only a file made by Running
  // is read back.
  std::string out, err;
};

class Running {
 public:
  explicit Running(const Start& start)
      : own_output_(start.output.path.empty() && start.output.descriptor < 0),
        input_(hand_over(start.input, O_RDONLY)),
        output_(hand_over(own_output_ ? Stream{out_path(), -1} : start.output,
                          O_WRONLY | O_CREAT | O_TRUNC)),
        error_(open_file(err_path(), O_WRONLY | O_CREAT | O_TRUNC)),
        program_(arguments(start), environment(start),
                 {{STDIN_FILENO, descriptor(input_, start.input)},
                  {STDOUT_FILENO, descriptor(output_, start.output)},
                  {STDERR_FILENO, error_.get()}}) {}

  // Whether the end signals are held back yet, so that sending one now cannot kill it.
  bool watches_signals() const {
    // The SigBlk line is a hexadecimal mask in which signal n has bit n - 1: SIGHUP (1), SIGINT
    // (2) and SIGTERM (15) together make 0x4003. All three bits must be set. A status file that
    // cannot be read counts as not yet.
    std::ifstream status("/proc/" + std::to_string(program_.pid()) + "/status");
    const unsigned long end_signals =
        1UL << (SIGHUP - 1) | 1UL << (SIGINT - 1) | 1UL << (SIGTERM - 1);
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:"))
        return (std::stoul(line.substr(7), nullptr, 16) & end_signals) == end_signals;
    }
    return false;
  }

  void send(int signal) const { program_.send_signal(signal); }
  bool ends_within(Milliseconds wait) { return program_.wait_for_exit(wait).has_value(); }

  // Waits for the end, for ten seconds at most: a program that hangs is killed.
  Outcome finish() {
    std::optional<int> status = program_.wait_for_exit(10s);
    if (!status) {
      ADD_FAILURE() << "the program did not end";
      program_.send_signal(SIGKILL);
      status = program_.wait_for_exit(10s);
    }
    // This is a raw wait status, to be taken apart with the W macros: an exit with 1 gives 1, a
    // death by SIGKILL gives -9. The 0 stands in when even the kill brought no status, and by then
    // the failure has been recorded.
    const int wait_status = status.value_or(0);
    // The files are read only after the wait, when the program has written all it will.
    return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status),
            own_output_ ? read_file(out_path()) : "", read_file(err_path())};
  }

 private:
  std::filesystem::path out_path() const { return directory_.path() / "out"; }
  std::filesystem::path err_path() const { return directory_.path() / "err"; }

  static std::vector<std::string> arguments(const Start& start) {
    std::vector<std::string> arguments{talvo_program()};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    return arguments;
  }

  std::vector<std::string> environment(const Start& start) const {
    // The directory that holds the captured output also serves as the private runtime directory,
    // so each run starts with its own.
    std::vector<std::string> environment = talvo_base_environment(directory_.path());
    environment.insert(environment.end(), start.environment.begin(), start.environment.end());
    return environment;
  }

  // A path is opened here; a descriptor of the test's own is handed over as it is.
  static UniqueFd hand_over(const Stream& stream, int flags) {
    // An empty UniqueFd means that the descriptor is only lent, so that Running does not close
    // what the test owns.
    return stream.descriptor >= 0 ? UniqueFd() : open_file(stream.path, flags);
  }
  static int descriptor(const UniqueFd& opened, const Stream& stream) {
    // Must mirror hand_over: the opened file comes first, and the lent descriptor is used only
    // when nothing was opened here.
    return opened.get() >= 0 ? opened.get() : stream.descriptor;
  }

  // Members are initialized in this order, and it matters: the output paths and the environment
  // need the directory, output_ needs own_output_, and the child needs all three descriptors open.
  // Destruction runs the other way, the child first and the directory last.
  TemporaryDirectory directory_;
  bool own_output_;
  UniqueFd input_, output_, error_;
  ChildProcess program_;
};

Outcome run(const Start& start) { return Running(start).finish(); }

// Counts newlines, so a last line without one is not counted; a count of 1 also proves that the
// line was ended.
std::size_t lines_in(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Program, WithoutAScreenReportsIllegalFunctionCallAndFails) {
  struct Case {
    const char* name;
    Start start;
    std::string out;
  };
  // The NO87 cases fix how its text is shown: leading spaces are dropped, a line end follows, and
  // a blank value prints nothing at all, not even an empty line.
  const Case cases[] = {
      {"plain", Start(), no_screen_report},
      {"keys from the window", Start().with_arguments({"--window-keys"}), no_screen_report},
      {"a time to replay, paced, in a window",
       Start().with_arguments({"--time", "12:34:56.78", "--pace", "10", "--window"}),
       no_screen_report},
      {"NO87 shown", Start().with_environment({"NO87=  software please"}),
       "software please\r\n" + no_screen_report},
      {"blank NO87", Start().with_environment({"NO87= "}), no_screen_report},
      {"NO87 shown, x87 asked for",
       Start().with_arguments({"--arith", "x87"}).with_environment({"NO87=x87 unit"}),
       "x87 unit\r\n" + no_screen_report},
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
  EXPECT_TRUE(help.out.starts_with("Usage: talvo [OPTION]...\n")) << help.out;
  std::size_t at = 0;
  for (const char* part :
       {"--version", "--window-keys", "Keys:", "Standard input:", "Exit status:"}) {
    // Each search starts from the previous match, which checks the order. Once a part is missing,
    // at is npos and the later searches fail as well.
    at = help.out.find(part, at);
    EXPECT_NE(at, std::string::npos) << "in this order: " << part << "\n" << help.out;
  }
  const Outcome version = run(Start().with_arguments({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "talvo " TALVO_VERSION
                         "\nCopyright (c) 2026 The talvo developers. MIT License: free to use, "
                         "change and share; no warranty.\n");
  EXPECT_EQ(help.err + version.err, "");
}

// Refused on standard error before any screen is looked for: no error report.
TEST(Program, RefusesWhatItDoesNotUnderstandWithTwoLines) {
  struct Case {
    std::vector<std::string> arguments;
    // Only the beginning of the message, so a case may stop before its end.
    const char* reason;
    std::vector<std::string> environment = {};
  };
  // The window ids are chosen at the limits: 4294967297 is 2^32 + 1, which would turn into 1 if
  // cut to 32 bits, and 0x20000000 is the first number that needs more than 29 bits. The conflicts
  // with a window id are tried both as an option and through XSCREENSAVER_WINDOW.
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "unrecognized option '-x'"},
      {{"--window-keys", "figure"}, "extra operand 'figure'"},
      {{"--time", "25:00:00.00"}, "--time: takes a time of day HH:MM:SS.hh"},
      {{"--time", "12:60"}, "--time: takes a time of day"},
      {{"--time", "abc"}, "--time: takes a time of day"},
      {{"--pace", "0"},
       "--pace: takes a whole number of at least 1, or 10^E with E from 0 to 18, "
       "not 0"},
      {{"--pace", "10^19"}, "--pace: takes a whole number of at least 1, or 10^E"},
      {{"--arith", "vax"}, "--arith: takes x87 or soft, not vax"},
      {{"--window-id", "0x"}, "--window-id: takes an X window id in decimal or 0x hex, "},
      {{"-window-id", "0"}, "--window-id: takes an X window id"},
      {{"--window-id", "4294967297"}, "--window-id: takes an X window id"},
      {{"--window-id", "0x20000000"}, "--window-id: takes an X window id"},
      {{"--", "figure"}, "extra operand 'figure'"},
      {{"--", "--window"}, "extra operand '--window'"},
      {{"--root", "--window"}, "--window cannot be used with --root"},
      {{"--window", "--window-id", "7"}, "--window cannot be used with --window-id"},
      {{"--window"}, "--window cannot be used with XSCREENSAVER_WINDOW", {"XSCREENSAVER_WINDOW=7"}},
      {{"--window-keys", "--root"}, "--window-keys cannot be used with --root"},
      {{"--window-keys", "-window-id", "7"}, "--window-keys cannot be used with --window-id"},
      {{"--window-keys"},
       "--window-keys cannot be used with XSCREENSAVER_WINDOW",
       {"XSCREENSAVER_WINDOW=0x7"}},
      {{"--pace", "5", "--pace", "6"}, "option '--pace' was given more than once"},
      {{"--window", "--window"}, "option '--window' was given more than once"},
      {{"--window=false"}, "option '--window' doesn't allow an argument"},
  };
  for (const Case& c : cases) {
    const Outcome outcome =
        run(Start().with_arguments(c.arguments).with_environment(c.environment));
    const std::string what = c.arguments.front();
    // Status 2 sets a refusal apart from the 1 of a screen that cannot be opened.
    EXPECT_EQ(outcome.status, 2) << what;
    EXPECT_EQ(outcome.out, "") << what;
    EXPECT_TRUE(outcome.err.starts_with(std::string("talvo: ") + c.reason)) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with("\nTry 'talvo --help' for more information.\n"))
        << outcome.err;
    EXPECT_EQ(lines_in(outcome.err), 2U) << outcome.err;
  }
}

// SDL's dummy driver, named, gives a screen nobody sees, so the driver reaches its polls.
const std::string unseen_screen = "SDL_VIDEODRIVER=dummy";

TEST(Program, EndsAtTheFirstByteOrTheEndOfStandardInput) {
  const std::string text = ::testing::TempDir() + "talvo_text";
  // The unnamed stream is destroyed at the end of this statement, so the byte is in the file
  // before a program reads it.
  std::ofstream(text) << "q";
  struct Case {
    const char* name;
    Start start;
  };
  // Cases that name no input read /dev/null, which ends at once. In the full output case the NO87
  // text cannot be written, and the program must still end with 0.
  const Case cases[] = {
      {"empty input", Start().with_environment({unseen_screen})},
      {"a byte", Start().with_environment({unseen_screen}).reading(text)},
      {"full output", Start().with_environment({unseen_screen, "NO87=x"}).writing("/dev/full")},
      {"-- ending the options", Start().with_environment({unseen_screen}).with_arguments({"--"})},
      {"an empty XSCREENSAVER_WINDOW",
       Start().with_environment({unseen_screen, "XSCREENSAVER_WINDOW="})},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.start);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(outcome.err, "") << c.name;
  }
}

// A bad id from the environment gets status 2 like a bad option, but the message names the
// variable and quotes its value. An empty value is not refused, as the test above shows.
TEST(Program, RefusesAWindowIdFromTheDaemonThatIsNone) {
  for (const std::string id : {"window", "4294967297", "0x20000000"}) {
    const Outcome outcome = run(Start().with_environment({"XSCREENSAVER_WINDOW=" + id}));
    EXPECT_EQ(outcome.status, 2) << id;
    EXPECT_TRUE(
        outcome.err.starts_with("talvo: XSCREENSAVER_WINDOW is no window id: '" + id + "'\n"))
        << outcome.err;
  }
}

// A launcher's /dev/null: with --window-keys its end is no key.
TEST(Program, TakesKeysFromTheWindowWhateverStandardInputIs) {
  Running program(Start().with_environment({unseen_screen}).with_arguments({"--window-keys"}));
  // Without --window-keys the end of /dev/null would have ended the program at once, so still
  // running after half a second shows that it is ignored.
  EXPECT_FALSE(program.ends_within(500ms)) << "ended at the end of its standard input";
  program.send(SIGTERM);
  const Outcome outcome = program.finish();
  // Status 0 rather than -15 shows that the program handled SIGTERM and was not killed by it.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out + outcome.err, "");
}

TEST(Program, AnOutputThatCannotBeWrittenIsNoCrash) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  // With the reading end closed before the start, a write fails and raises SIGPIPE. Status 1
  // below, not -13, shows that the signal does not kill the program.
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
    // Waits at most 2000 times 5 ms, ten seconds. A signal sent before the program blocks it could
    // kill it, and the status would be negative.
    for (int tries = 0; tries < 2000 && !program.watches_signals(); ++tries) {
      std::this_thread::sleep_for(5ms);
    }
    program.send(signal);
    const Outcome outcome = program.finish();
    // The test keeps the writing end open until the program has ended. Closing it sooner would end
    // the input, which also gives status 0 and would hide whether the signal had worked.
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    EXPECT_EQ(outcome.status, 0) << strsignal(signal);
    EXPECT_EQ(outcome.out + outcome.err, "") << strsignal(signal);
  }
}

}  // namespace
}  // namespace talvo::testing
