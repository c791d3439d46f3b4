// What talvo-render does to what it finds at its output's name: a regular file is
// replaced whole and keeps its mode, owner and links; anything else is written
// through and never replaced; what cannot be written is refused before the first
// point, and an end by a signal leaves nothing behind.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "render_run.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"

namespace talvo::testing {
namespace {

namespace fs = std::filesystem;

// Points enough to take hours: a run that ends at once has refused before the first.
const std::string endless = "1000000000000";

// Time, points and size are fixed, so runs that differ only in `output` should write the same
// bytes and can be compared with small_picture().
std::vector<std::string> small_render(const fs::path& output) {
  return {"--time", "12:34:56.78", "--points", "2000", "--size", "64x48", "--output", output};
}

// The picture every small render writes, rendered into a fresh file.
std::string small_picture() {
  const TemporaryDirectory directory;
  const fs::path file = directory.path() / "reference.png";
  const RenderRun run = render(small_render(file));
  // No ASSERT here, as googletest's fatal checks need a function that returns void; after a failed
  // render read_file is still called.
  EXPECT_EQ(run.status, 0) << run.messages;
  return read_file(file);
}

void write_text_file(const fs::path& file, const std::string& text) {
  const UniqueFd out = open_file(file, O_WRONLY | O_CREAT | O_TRUNC);
  // A failed ASSERT leaves this helper alone, and the test that called it goes on.
  ASSERT_EQ(write(out.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// What a FIFO's writer wrote, read until it is done or `timeout` has passed. A FIFO
// that never had a writer reports no hang-up, so the poll waits for one.
std::string read_fifo(const fs::path& fifo, Milliseconds timeout) {
  // Without O_NONBLOCK the open itself would wait for a writer, with no regard to `timeout`.
  const UniqueFd in = open_file(fifo, O_RDONLY | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  for (;;) {
    // Worked out anew each round, so that `timeout` bounds the whole read and not the wait for
    // each piece.
    const auto left =
        std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{in.get(), POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return text;
    char buffer[65536];
    const ssize_t got = read(in.get(), buffer, sizeof buffer);
    // Zero bytes mean that no writer has the FIFO open any more. A failed read, below zero, goes
    // round again until the deadline.
    if (got == 0) return text;
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
  }
}

struct stat status_of(const fs::path& path) {
  // Zeroed first, so after a failed lstat the type checks of the callers fail too. lstat does not
  // follow a link, so a link put in a node's place would show as a link.
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Counts whatever lies directly in the folder, hidden names and directories too, so a temporary
// file shows up under any name.
std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(RenderOutput, WritesThroughDevicesAndNeverReplacesThem) {
  if (geteuid() != 0) GTEST_SKIP() << "making device nodes takes root";
  const TemporaryDirectory directory;
  struct Case {
    const char* name;
    unsigned minor;  // of character device 1: 3 discards, 7 is always full
    bool through_link;
    int status;
  };
  const Case cases[] = {
      {"null", 3, false, 0},
      {"full", 7, false, 1},
      {"full-linked", 7, true, 1},
  };
  for (const Case& c : cases) {
    const fs::path node = directory.path() / c.name;
    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, c.minor)), 0) << node;
    fs::path output = node;
    if (c.through_link) {
      output = directory.path() / (std::string(c.name) + ".png");
      // The target is a bare name, which is looked up in the link's own folder.
      fs::create_symlink(c.name, output);
    }
    const RenderRun run = render(small_render(output));
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.messages;
    if (c.status != 0) {
      EXPECT_EQ(
          run.messages,
          fmt::format("talvo-render: {}: cannot write: No space left on device\n", output.string()))
          << c.name;
    }
    // Looks at the node even when the output was a link to it: a file renamed over the device
    // would show here as a regular file.
    const struct stat after = status_of(node);
    EXPECT_TRUE(S_ISCHR(after.st_mode)) << c.name << " is no longer a device";
    EXPECT_EQ(after.st_rdev, makedev(1, c.minor)) << c.name;
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(output)), c.through_link) << c.name;
  }
  // Three nodes and the one link, full-linked.png.
  EXPECT_EQ(entries(directory.path()), 4U) << "a temporary file was left";
}

TEST(RenderOutput, WritesALinksTargetAFifosReaderAndStandardOutput) {
  const std::string picture = small_picture();
  const TemporaryDirectory directory;
  const fs::path& folder = directory.path();

  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string read_from_fifo;
  // The reader needs a thread of its own: render() returns once the program has ended, and a
  // program that opens a FIFO for writing is held until someone reads. The string belongs to that
  // thread until the join.
  std::thread reader([&] { read_from_fifo = read_fifo(fifo, 30s); });
  const RenderRun to_fifo = render(small_render(fifo));
  reader.join();
  EXPECT_EQ(to_fifo.status, 0) << to_fifo.messages;
  // Compared inside EXPECT_TRUE so that a failure prints the length and not the picture's bytes.
  EXPECT_TRUE(read_from_fifo == picture) << "the reader got " << read_from_fifo.size() << " bytes";
  EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));

  struct Link {
    fs::path link, target;
  };
  fs::create_directory(folder / "sub");
  // Targets are relative to the link's folder: sub/dangling.png leads to new.png beside sub, which
  // does not exist until the render makes it. chained.png goes through to-file.png to old.png, so
  // it has to come after to-file.png, as the loop makes the links in this order.
  const Link links[] = {
      {folder / "to-file.png", "old.png"},
      {folder / "sub" / "dangling.png", "../new.png"},
      {folder / "chained.png", "to-file.png"},
  };
  write_text_file(folder / "old.png", "old");
  for (const Link& l : links) {
    fs::create_symlink(l.target, l.link);
    const RenderRun run = render(small_render(l.link));
    EXPECT_EQ(run.status, 0) << l.link << ": " << run.messages;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(l.link))) << l.link << " was replaced";
    EXPECT_TRUE(read_file(fs::canonical(l.link)) == picture) << l.link;
  }

  // The folder becomes the shell's $0 and the program with its arguments $@. The shell enters the
  // folder first, so a file wrongly named "-" would appear there, where the check below looks for
  // it. exec hands the program's own exit status back.
  std::vector<std::string> to_standard_output{"/bin/sh", "-c", R"(cd "$0" && exec "$@" >picture)",
                                              folder, render_program()};
  for (const std::string& word : small_render("-")) to_standard_output.push_back(word);
  const CommandResult run = run_command(to_standard_output, {}, 60s, true);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(read_file(folder / "picture") == picture);
  EXPECT_FALSE(fs::exists(folder / "-"));

  // A pipe reached through a link of /proc, as /dev/stdout is one.
  const RenderRun through_proc = render(small_render("/proc/self/fd/1"));
  EXPECT_EQ(through_proc.status, 0);
  // `messages` holds standard output as well, so the picture comes back in it; a single byte on
  // standard error would make the two differ.
  EXPECT_TRUE(through_proc.messages == picture) << through_proc.messages.substr(0, 200);
}

// A name that reaches a descriptor the shell opened is that descriptor: the picture
// goes where it stands, between what was written before and after, and the file
// behind it is never replaced.
TEST(RenderOutput, WritesThroughADescriptorANameReachesAtItsOffset) {
  const std::string picture = small_picture();
  struct Case {
    const char* shell;  // "render NAME" runs the small render into NAME
    std::string bundle;
  };
  const Case cases[] = {
      {"{ echo HEADER; render /dev/stdout; echo TRAILER; } >bundle",
       "HEADER\n" + picture + "TRAILER\n"},
      {"echo earlier >bundle && render /dev/stdout >>bundle", "earlier\n" + picture},
      {"{ echo HEADER >&3; render /dev/fd/3; echo TRAILER >&3; } 3>bundle",
       "HEADER\n" + picture + "TRAILER\n"},
      {"echo HEADER >bundle && render /proc/self/fd/4 4>>bundle", "HEADER\n" + picture},
      {"ln -s /dev/stdout linked.png && { echo HEADER; render linked.png; } >bundle",
       "HEADER\n" + picture},
  };
  // The small render's words, quoted for the shell, with the output's name last.
  std::vector<std::string> words = small_render("");
  words.pop_back();
  std::string render = std::string("render() { '") + render_program() + "'";
  for (const std::string& word : words) render += " '" + word + "'";
  render += " \"$1\"; }";
  for (const Case& c : cases) {
    const TemporaryDirectory directory;
    const std::string script = render + R"( && cd "$0" && )" + c.shell;
    const CommandResult run =
        run_command({"/bin/sh", "-c", script, directory.path()}, {path_variable()}, 60s, true);
    EXPECT_EQ(run.status, 0) << c.shell << ": " << run.output;
    const std::string bundle = read_file(directory.path() / "bundle");
    EXPECT_TRUE(bundle == c.bundle)
        << c.shell << ": " << bundle.size() << " bytes, begins " << bundle.substr(0, 8);
  }
}

TEST(RenderOutput, ReplacesARegularFileWholeKeepingItsModeOwnerAndLinks) {
  const std::string picture = small_picture();
  const TemporaryDirectory directory;
  const bool root = geteuid() == 0;
  struct Case {
    std::string name;
    mode_t mode;
    bool hard_link;
    uid_t owner;  // another user's file, only where the test may make one
  };
  const Case cases[] = {
      {"private.png", 0600, false, geteuid()},
      {"read-only.png", 0444, false, geteuid()},
      {"linked.png", 0640, true, geteuid()},
      {"nobody.png", 0644, false, root ? 65534 : geteuid()},
  };
  for (const Case& c : cases) {
    const fs::path file = directory.path() / c.name;
    write_text_file(file, "old");
    // Set after the text is written, as a file of mode 0444 could not be opened for writing by an
    // ordinary user. chmod is not subject to the umask, so the mode is exact. The group of -1 in
    // the chown leaves the group as it is.
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    ASSERT_EQ(chown(file.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    const fs::path other = directory.path() / ("other-" + c.name);
    if (c.hard_link) fs::create_hard_link(file, other);
    const RenderRun run = render(small_render(file));
    // Root may write whatever the mode says. For others 0444 has no S_IWUSR bit, so the run must
    // end with 1 and leave "old" in place.
    const bool writable = root || (c.mode & S_IWUSR) != 0;
    EXPECT_EQ(run.status, writable ? 0 : 1) << c.name << ": " << run.messages;
    EXPECT_TRUE(read_file(file) == (writable ? picture : "old")) << c.name;
    if (c.hard_link) {
      // Holds only if the picture went into the existing file: a new file renamed over the one
      // name would leave the other link with "old".
      EXPECT_TRUE(read_file(other) == picture) << "the other link of " << c.name;
    }
    const struct stat after = status_of(file);
    // The mask drops the file type bits, which st_mode holds beside the permissions.
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(after.st_uid, c.owner) << c.name;
  }
  // A name that fits, though not with a temporary suffix after it.
  const fs::path longest = directory.path() / std::string(254, 'n');
  const RenderRun run = render(small_render(longest));
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_TRUE(read_file(longest) == picture);
  // Four cases, the second link of linked.png and the long name make six.
  EXPECT_EQ(entries(directory.path()), std::size(cases) + 2) << "a temporary file was left";
}

TEST(RenderOutput, RefusesWhatCannotBeWrittenBeforeTheFirstPoint) {
  const TemporaryDirectory directory;
  fs::create_directory(directory.path() / "taken.png");
  struct Case {
    fs::path output;
    std::string reason;
  };
  const Case cases[] = {
      {directory.path() / "missing" / "figure.png",
       fmt::format("cannot make a file in {}: No such file or directory",
                   (directory.path() / "missing").string())},
      {directory.path() / "taken.png", "Is a directory"},
      {directory.path() / std::string(256, 'n'), "File name too long"},
  };
  for (const Case& c : cases) {
    // A run that began to draw would pass the minute that render() allows, and render() would
    // throw; coming back at all shows that the refusal came first.
    const RenderRun run = render({"--points", endless, "--output", c.output});
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_EQ(run.messages, fmt::format("talvo-render: {}: {}\n", c.output.string(), c.reason));
  }
  EXPECT_EQ(entries(directory.path()), 1U);  // the directory in the way, and nothing beside it
}

// In a sticky folder only a file's owner may replace it, though others may write it.
TEST(RenderOutput, AnotherUsersFileInAStickyFolderIsRefusedBeforeTheFirstPoint) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user takes root";
  if (!succeeded(
          run_command(as_nobody({"test", "-x", render_program()}), {path_variable()}, 10s))) {
    GTEST_SKIP() << "user nobody cannot run " << render_program();
  }
  const TemporaryDirectory directory;
  const fs::path sticky = directory.path() / "shared";
  fs::create_directory(sticky);
  ASSERT_EQ(chmod(directory.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  const fs::path file = sticky / "theirs.png";
  write_text_file(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  const CommandResult run =
      run_command(as_nobody({render_program(), "--points", endless, "--output", file}),
                  {path_variable()}, 60s, true);
  EXPECT_EQ(describe(run.status), "exit 1") << run.output;
  EXPECT_EQ(run.output,
            fmt::format("talvo-render: {}: another user's file in a sticky folder cannot be "
                        "replaced: Operation not permitted\n",
                        file.string()));
  EXPECT_EQ(read_file(file), "old");
  EXPECT_EQ(entries(sticky), 1U) << "a temporary file was left";
}

// A name taken by a folder while the points are computed: the picture cannot be put
// in place, which is said, and nothing is left beside the folder.
TEST(RenderOutput, ANameTakenDuringTheRenderFailsAndLeavesNothing) {
  const TemporaryDirectory directory, logs;
  const fs::path output = directory.path() / "figure.png";
  const fs::path messages = logs.path() / "messages";
  const UniqueFd error_file = open_file(messages, O_WRONLY | O_CREAT | O_TRUNC);
  // About a second of points on a fast machine, to take the name in.
  ChildProcess child(
      {render_program(), "--points", "100000000", "--size", "64x48", "--output", output}, {},
      {{2, error_file.get()}});
  ASSERT_TRUE(eventually([&] { return entries(directory.path()) != 0; }, 30s))
      << "no file was started";
  fs::create_directory(output);
  EXPECT_EQ(describe(child.wait_for_exit(60s)), "exit 1");
  EXPECT_EQ(read_file(messages),
            fmt::format("talvo-render: {}: cannot put the file in place: Is a directory\n",
                        output.string()));
  EXPECT_EQ(entries(directory.path()), 1U);
}

TEST(RenderOutput, APictureTooLargeForTheMemoryFailsBeforeTheFirstPoint) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const TemporaryDirectory directory;
  const fs::path output = directory.path() / "big.png";
  // `ulimit -v` counts in KiB, so the program gets 400,000 KiB of address space for a picture of
  // 16384 * 16384 = 268,435,456 pixels. The limit outlasts the exec. The word "sh" fills $0, so
  // that $@ starts at the program.
  const CommandResult run =
      run_command({"/bin/sh", "-c", R"(ulimit -v 400000 && exec "$@")", "sh", render_program(),
                   "--size", "16384x16384", "--points", endless, "--output", output},
                  {}, 60s, true);
  EXPECT_EQ(describe(run.status), "exit 1") << run.output;
  EXPECT_EQ(run.output,
            "talvo-render: 16384x16384: not enough memory for a picture of this size\n");
  EXPECT_EQ(entries(directory.path()), 0U);
}

TEST(RenderOutput, AnEndingSignalRemovesTheUnfinishedFile) {
  for (const int signal_number :
       {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGRTMIN}) {
    const TemporaryDirectory directory;
    ChildProcess child(
        {render_program(), "--points", endless, "--output", directory.path() / "figure.png"}, {},
        {});
    ASSERT_TRUE(eventually([&] { return entries(directory.path()) != 0; }, 30s))
        << "no file was started";
    child.send_signal(signal_number);
    EXPECT_EQ(describe(child.wait_for_exit(30s)), fmt::format("signal {}", signal_number));
    EXPECT_EQ(entries(directory.path()), 0U) << "after signal " << signal_number;
  }
}

// A terminal on standard error, as a person running a long render has.
class Terminal {
 public:
  Terminal()
      : main_(checked_fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK), "a terminal")) {
    // The program's side can be opened only after the terminal is unlocked, so other_ is opened
    // here and not in the initialiser list.
    grantpt(main_.get());
    unlockpt(main_.get());
    other_ = open_file(ptsname(main_.get()), O_RDWR | O_NOCTTY);
  }
  int program_side() const { return other_.get(); }
  // What the program has written so far.
  const std::string& shown() {
    // The main side is non-blocking, so the loop ends when nothing more is waiting. The text is
    // gathered over calls, so a message that arrives in two pieces is still found by a later
    // search.
    char buffer[4096];
    for (ssize_t got; (got = read(main_.get(), buffer, sizeof buffer)) > 0;) {
      text_.append(buffer, static_cast<std::size_t>(got));
    }
    return text_;
  }

 private:
  UniqueFd main_, other_;
  std::string text_;
};

TEST(RenderOutput, AFarFigureShowsHowFarItHasComeOnATerminal) {
  const TemporaryDirectory directory;
  Terminal terminal;
  // The figure is 2^64 - 1, the largest a 64-bit count can hold, so the run is still on its way
  // when the signal comes. Its standard error, descriptor 2, is the terminal.
  ChildProcess child({render_program(), "--figure", "18446744073709551615", "--points", "0",
                      "--output", directory.path() / "far.png"},
                     {}, {{2, terminal.program_side()}});
  EXPECT_TRUE(eventually(
      [&] {
        return terminal.shown().find(" of 18446744073709551615 figures, ") != std::string::npos;
      },
      30s))
      << terminal.shown();
  child.send_signal(SIGTERM);
  EXPECT_EQ(describe(child.wait_for_exit(30s)), fmt::format("signal {}", SIGTERM));
}

}  // namespace
}  // namespace talvo::testing
