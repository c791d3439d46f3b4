// Output that cannot be written fails every program with one line on standard error
// and status 1, wherever the write fails: in the middle, at the last flush, at close.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/programs.hpp"

namespace talvo::testing {
namespace {

// Where standard output goes.
enum class Sink {
  full,    // a file that may not grow (ulimit -f 0, SIGXFSZ ignored)
  broken,  // a pipe no one reads, SIGPIPE ignored
  closed,
};

struct Failure {
  std::string status;
  std::string messages;  // standard error
};

Failure run_into(Sink sink, const std::vector<std::string>& command) {
  const TemporaryDirectory directory;
  const std::string out = directory.path() / "out";
  const std::string redirect = sink == Sink::full     ? "ulimit -f 0 && exec \"$@\" >" + out
                               : sink == Sink::closed ? "exec \"$@\" >&-"
                                                      : "exec \"$@\"";
  // In the folder, so that nothing else is touched even by a program that writes a file.
  std::vector<std::string> argv{"/bin/sh", "-c", "cd \"$0\" && trap '' PIPE XFSZ && " + redirect,
                                directory.path()};
  argv.insert(argv.end(), command.begin(), command.end());
  int output[2], messages[2];
  EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(messages, O_CLOEXEC), 0);
  close(output[0]);  // no one reads
  const UniqueFd output_end(output[1]), messages_read(messages[0]);
  UniqueFd messages_end(messages[1]);
  ChildProcess child(argv, {path_variable()}, {{1, output_end.get()}, {2, messages_end.get()}});
  messages_end = UniqueFd();
  const std::string status = describe(child.wait_for_exit(60s));
  std::string text;
  char buffer[4096];  // a few lines: the pipe held them all
  for (ssize_t got; (got = read(messages_read.get(), buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return {status, text};
}

TEST(WriteErrors, AreOneLineAndStatusOneForEveryProgramAndOutput) {
  struct Case {
    std::vector<std::string> command;
    Sink sink;
    std::string reason;
  };
  const std::string trace = trace_program(), render = render_program(), talvo = talvo_program();
  const Case cases[] = {
      {{trace, "--points", "100000"}, Sink::full, "File too large"},
      {{trace, "--points", "3"}, Sink::full, "File too large"},  // the last flush
      {{trace, "--points", "1000000"}, Sink::broken, "Broken pipe"},
      {{trace, "--points", "3"}, Sink::closed, "Bad file descriptor"},
      {{trace, "--help"}, Sink::full, "File too large"},
      {{render, "--help"}, Sink::broken, "Broken pipe"},
      {{render, "--version"}, Sink::closed, "Bad file descriptor"},
      {{talvo, "--help"}, Sink::full, "File too large"},
      {{talvo, "--version"}, Sink::broken, "Broken pipe"},
      {{render, "--points", "1000", "--output", "-"}, Sink::full, "File too large"},
      {{render, "--points", "1000", "--output", "-"}, Sink::broken, "Broken pipe"},
  };
  for (const Case& c : cases) {
    const std::string shown = fmt::format("{}", fmt::join(c.command, " "));
    const std::string program = std::filesystem::path(c.command.front()).filename();
    const Failure failure = run_into(c.sink, c.command);
    EXPECT_EQ(failure.status, "exit 1") << shown << ": " << failure.messages;
    EXPECT_TRUE(failure.messages.starts_with(program + ": ")) << shown << ": " << failure.messages;
    EXPECT_TRUE(failure.messages.ends_with(c.reason + "\n")) << shown << ": " << failure.messages;
    EXPECT_EQ(failure.messages.find('\n'), failure.messages.size() - 1) << shown;
  }
}

}  // namespace
}  // namespace talvo::testing
