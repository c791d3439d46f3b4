/*
 * Starts helper programs with posix_spawnp, collects their output and makes sure they are reaped.
 * run_command shows the whole path: it opens a pipe, hands the write end to a ChildProcess, reads
 * until end of file and then waits for the exit status, all against one deadline. ChildProcess
 * records the wait status once it has reaped the child, and its other methods consult that record
 * before touching the process id. The remaining functions prepare files, directories and commands
 * for such children, or measure the processor time they use.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace talvo::testing {
namespace {

[[noreturn]] void throw_errno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// The array ends in the null pointer that the spawn call needs to find its end. The pointers lead
// into `strings`, which must outlive the result and stay unchanged while it is in use.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Owns the list of descriptor changes the child carries out before its program starts. They are
// applied in the order of `redirects`, so a later entry sees the effect of an earlier one. Copying
// is ruled out because two owners would destroy the same list.
class FileActions {
 public:
  explicit FileActions(const std::vector<Redirect>& redirects) {
    posix_spawn_file_actions_init(&actions_);
    // glibc clears close-on-exec when both descriptors are the same.
    for (const Redirect& r : redirects) {
      if (r.parent_fd == Redirect::closed) {
        posix_spawn_file_actions_addclose(&actions_, r.child_fd);
      } else {
        posix_spawn_file_actions_adddup2(&actions_, r.parent_fd, r.child_fd);
      }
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
  // posix_spawnp returns its error number instead of setting errno, so the returned value is what
  // gets thrown.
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
    // The time left is worked out afresh on every pass, so a helper that keeps writing small
    // pieces cannot stretch the limit.
    const auto left =
        std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
      throw std::runtime_error("a helper program did not finish in time");
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw_errno(errno, "read from a helper program");
    // A read of 0 bytes means that every copy of the write end is closed, not merely that the
    // helper is silent for now.
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, assigning an object to itself would close the descriptor and then keep its
  // number.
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
  // errno is read here, so the call that produced `fd` must be the last one that could have
  // changed it.
  if (fd < 0) throw_errno(errno, what);
  return UniqueFd(fd);
}

UniqueFd open_file(const std::filesystem::path& file, int flags) {
  return checked_fd(open(file.c_str(), flags | O_CLOEXEC, 0600), file.c_str());
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string path_variable() {
  const char* path = std::getenv("PATH");
  return std::string("PATH=") + (path ? path : "/usr/bin:/bin");
}

TemporaryDirectory::TemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X's in place, so the name has to be a writable string, and it is
  // the finished path afterwards. An empty TMPDIR counts as unset.
  std::string name = std::string(base && *base ? base : "/tmp") + "/talvo-test-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw_errno(errno, "mkdtemp");
  path_ = name;
}

TemporaryDirectory::~TemporaryDirectory() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::vector<Redirect>& redirects)
    : pid_(spawn(argv, environment, redirects)) {}

// The source is left with -1, so its destructor neither kills nor reaps the child that now belongs
// to this object.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

ChildProcess::~ChildProcess() {
  // Once a status is recorded the child has been reaped and the system may give its id to another
  // process, so no signal may be sent to it.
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
        // WNOHANG makes waitpid return 0 while the child still runs, so the condition fails and is
        // tried again. A recorded status skips the call, since a child can be reaped only once;
        // later calls return the same status at once.
        if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
      },
      timeout);
  return status_;
}

std::string describe(std::optional<int> wait_status) {
  if (!wait_status) return "running";
  if (WIFEXITED(*wait_status)) return fmt::format("exit {}", WEXITSTATUS(*wait_status));
  return fmt::format("signal {}", WTERMSIG(*wait_status));
}

CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment, Milliseconds timeout,
                          bool join_error) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw_errno(errno, "pipe");
  const UniqueFd reader(ends[0]);
  UniqueFd writer(ends[1]);
  std::vector<Redirect> redirects{{STDOUT_FILENO, writer.get()}};
  if (join_error) redirects.push_back({STDERR_FILENO, writer.get()});
  ChildProcess child(argv, environment, redirects);
  // The parent's copy of the write end must go before reading starts; while it is open, read_all
  // would never see end of file and would run into the deadline.
  writer = UniqueFd();
  // Output is drained before waiting, because a child that fills the pipe blocks until someone
  // reads. If this throws, the destructor of `child` kills it.
  std::string output = read_all(reader.get(), deadline);
  const auto left =
      std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
  // A limit of zero still gives one try, as `eventually` tests the condition before the clock, so
  // a child that has already ended is not reported as late.
  const std::optional<int> status = child.wait_for_exit(std::max(left, Milliseconds(0)));
  if (!status) throw std::runtime_error(argv[0] + " did not end in time");
  return {*status, std::move(output)};
}

std::vector<std::string> as_nobody(std::vector<std::string> command) {
  command.insert(command.begin(),
                 {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  return command;
}

void give_to_nobody(const std::filesystem::path& file) {
  const passwd* user = getpwnam("nobody");
  if (user == nullptr) throw std::runtime_error("no user \"nobody\" on this machine");
  if (chown(file.c_str(), user->pw_uid, user->pw_gid) != 0) {
    throw_errno(errno, "cannot give " + file.string() + " to user \"nobody\"");
  }
}

Milliseconds processor_time(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string line{std::istreambuf_iterator<char>(stat), {}};
  // The name is in parentheses and may itself hold spaces or parentheses, so the search is for the
  // last one; adding 2 steps over it and the space to field 3.
  std::istringstream fields(line.substr(line.rfind(')') + 2));  // after the name
  std::string field;
  // Fields 3 to 13 are dropped, eleven in all, which leaves the stream at user time, field 14,
  // followed by system time.
  for (int skipped = 3; skipped < 14; ++skipped) fields >> field;  // state .. cmajflt
  long user_ticks = 0, system_ticks = 0;
  fields >> user_ticks >> system_ticks;
  // Ticks are multiplied before dividing to keep the fraction: at 100 ticks a second, 7 ticks give
  // 70 ms.
  return Milliseconds((user_ticks + system_ticks) * 1000 / sysconf(_SC_CLK_TCK));
}

bool rests_within(const std::vector<pid_t>& processes, double fraction, Milliseconds window,
                  Milliseconds timeout) {
  const auto used = [&] {
    Milliseconds total{0};
    for (const pid_t process : processes) total += processor_time(process);
    return total;
  };
  return eventually(
      [&] {
        const Milliseconds before = used();
        std::this_thread::sleep_for(window);
        // With a window of 500 ms and a fraction of 0.1, the processes together must use less than
        // 50 ms. The timeout is looked at only between stretches, so the last one may end after
        // it.
        return static_cast<double>((used() - before).count()) <
               fraction * static_cast<double>(window.count());
      },
      timeout);
}

}  // namespace talvo::testing
