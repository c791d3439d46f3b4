#pragma once
// Programs a test starts: spawned with a chosen environment and chosen descriptors,
// and killed when the owner goes, so that a failing test leaves nothing behind.

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace talvo::testing {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// The child's descriptor `child_fd` becomes a copy of the parent's `parent_fd`, or is
// closed when `parent_fd` is `closed`.
struct Redirect {
  static constexpr int closed = -1;

  int child_fd;
  int parent_fd;
};

// A descriptor closed by its destructor. The tests open every descriptor close-on-exec,
// so that a child gets only the ones it is handed.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  int release();

 private:
  int fd_;
};

// Throws std::system_error when the descriptor is bad.
UniqueFd checked_fd(int fd, const char* what);
// Opens close-on-exec, creating with mode 0600; throws std::system_error on failure.
UniqueFd open_file(const std::filesystem::path& file, int flags);
// The whole file, or nothing when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// "PATH=..." as the test's own, so that a child finds the same helper programs.
std::string path_variable();

// A fresh directory under TMPDIR, removed with all it holds.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ChildProcess {
 public:
  // Starts argv[0] (searched in PATH) with exactly that environment; throws when it
  // cannot be started. Descriptors not redirected are not inherited.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::vector<Redirect>& redirects);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  // Kills the child if it still runs and reaps it.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  void send_signal(int signal_number) const;
  // The wait status once the child has ended, or nothing if it still runs after `timeout`.
  std::optional<int> wait_for_exit(Milliseconds timeout);

 private:
  pid_t pid_;
  std::optional<int> status_;
};

// The processor time a process has used so far, all its threads together.
Milliseconds processor_time(pid_t pid);

// Whether, within `timeout`, a stretch of `window` passes in which the processes
// together use less than `fraction` of one core. One stretch may cost more on a
// loaded machine (the kernel charges whole ticks) or just after a start; a process
// that keeps busy costs as much in every one.
bool rests_within(const std::vector<pid_t>& processes, double fraction, Milliseconds window,
                  Milliseconds timeout);

// What a wait status says: "exit N", "signal N", or "running" when there is none.
std::string describe(std::optional<int> wait_status);

struct CommandResult {
  int status;  // wait status
  std::string output;
};

// Whether it ended by exiting with 0.
inline bool succeeded(const CommandResult& result) {
  return WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
}

// Runs a helper program to its end and collects its standard output; throws when it
// does not end within `timeout`. Its standard error goes where the test's goes, unless
// `join_error` sends it into the output too.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment, Milliseconds timeout,
                          bool join_error = false);

// `command` run by user "nobody" in group "nogroup" alone, as an ordinary user runs it
// (through setpriv, which takes root).
std::vector<std::string> as_nobody(std::vector<std::string> command);
// Gives `file` to user "nobody" and that user's group; throws when there is no such
// user or the file cannot be given.
void give_to_nobody(const std::filesystem::path& file);

// Tries `condition` every few milliseconds until it holds or `timeout` has passed;
// the machine may be loaded, so the tests poll rather than sleep a fixed time.
template <class Condition>
bool eventually(Condition condition, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace talvo::testing
