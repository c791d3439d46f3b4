/*
 * Starts helper programs with posix_spawnp and follows them to their end without leaving
 * descriptors or zombies behind. A ChildProcess owns a pid until its status has been collected,
 * and that stored status decides whether the pid may still be signalled or waited for. run_command
 * joins the pieces: it pipes the child's output, reads to end of file and then waits for the exit,
 * all under one deadline.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace e2e {
namespace {

// The error is a parameter because posix_spawnp returns its error number, while the other calls
// here leave theirs in errno.
[[noreturn]] void throw_errno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  // The pointers borrow the strings' own storage, so the strings must outlive the result; the
  // closing null marks the end of the array for posix_spawnp.
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

class FileActions {
 public:
  explicit FileActions(const std::vector<Redirect>& redirects) {
    posix_spawn_file_actions_init(&actions_);
    // glibc clears close-on-exec when both descriptors are the same.
    for (const Redirect& r : redirects) {
      // The copies are made in list order, so a parent_fd equal to an earlier child_fd would name
      // the already replaced descriptor.
      posix_spawn_file_actions_adddup2(&actions_, r.parent_fd, r.child_fd);
    }
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::vector<Redirect>& redirects) {
  const FileActions actions(redirects);
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> env = c_strings(environment);
  pid_t pid = -1;
  if (const int error =
          posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), env.data());
      error != 0) {
    throw_errno(error, "cannot start " + argv[0]);
  }
  return pid;
}

// Reads until end of file; gives up with an exception once `deadline` has passed.
std::string read_all(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    // The remaining time is tested first because poll takes a negative timeout as endless; less
    // than a millisecond left truncates to 0 and counts as expired.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
      throw std::runtime_error("a helper program did not finish in time");
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw_errno(errno, "read from a helper program");
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) close(fd_);
}

int UniqueFd::release() { return std::exchange(fd_, -1); }

UniqueFd checked_fd(int fd, const char* what) {
  if (fd < 0) throw_errno(errno, what);
  return UniqueFd(fd);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::vector<Redirect>& redirects)
    : pid_(spawn(argv, environment, redirects)) {}

// The source is left with pid -1, so its destructor neither kills nor reaps the child that now
// belongs here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

ChildProcess::~ChildProcess() {
  // Once reaped, the pid may be given to an unrelated process, so it must not be signalled again.
  if (pid_ < 0 || status_) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void ChildProcess::send_signal(int signal_number) const {
  if (!status_) kill(pid_, signal_number);
}

std::optional<int> ChildProcess::wait_for_exit(Milliseconds timeout) {
  eventually(
      [this] {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs. A status already stored is kept,
        // since a child can be reaped only once.
        if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
      },
      timeout);
  return status_;
}

CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment, Milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw_errno(errno, "pipe");
  const UniqueFd reader(ends[0]);
  UniqueFd writer(ends[1]);
  ChildProcess child(argv, environment, {{STDOUT_FILENO, writer.get()}});
  // The parent's write end must close here: the pipe reports end of file only when no writer is
  // left, and read_all would otherwise run into its deadline.
  writer = UniqueFd();
  std::string output = read_all(reader.get(), deadline);
  const auto left =
      std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
  // The exit gets only what reading left over: with a 10 s timeout and output ending after 9 s,
  // about 1 s. Even at 0 the status is looked at once.
  const std::optional<int> status = child.wait_for_exit(std::max(left, Milliseconds(0)));
  if (!status) throw std::runtime_error(argv[0] + " did not end in time");
  return {*status, std::move(output)};
}

}  // namespace e2e
