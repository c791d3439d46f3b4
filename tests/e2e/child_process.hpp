#pragma once
// Programs the end-to-end tests start: spawned with a chosen environment and chosen
// descriptors, and killed when the owner goes, so that a failing test leaves nothing.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// The child's descriptor `child_fd` becomes a copy of the parent's `parent_fd`.
struct Redirect {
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

  void send_signal(int signal_number) const;
  // The wait status once the child has ended, or nothing if it still runs after `timeout`.
  std::optional<int> wait_for_exit(Milliseconds timeout);

 private:
  pid_t pid_;
  std::optional<int> status_;
};

struct CommandResult {
  int status;  // wait status
  std::string output;
};

// Runs a helper program to its end and collects its standard output; throws when it
// does not end within `timeout`.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment, Milliseconds timeout);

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

}  // namespace e2e
