#include "safe_output.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace talvo {
namespace {

// Links followed before giving up, as the kernel does.
constexpr int most_link_hops = 40;
constexpr std::string_view temporary_suffix = ".XXXXXX";

// Whether a signal's default action ends the process: the others stop it, continue
// it or are ignored, and SIGKILL cannot be caught.
bool ends_by_default(int number) {
  switch (number) {
    case SIGCHLD:
    case SIGCONT:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
    case SIGKILL:
      return false;
    default:
      // The numbers between the named signals and SIGRTMIN are the C library's own.
      return number <= SIGSYS || number >= SIGRTMIN;
  }
}

// Every signal that can end the process while it writes: SIGXFSZ (a file size limit
// met mid-picture), SIGPIPE, SIGUSR1, SIGALRM, the real-time ones and the rest.
sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (ends_by_default(number)) sigaddset(&set, number);
  }
  return set;
}

// The process's one temporary file, for the signal handler: it may touch no more than
// a flag and a fixed buffer.
volatile std::sig_atomic_t temporary_armed = 0;
std::array<char, PATH_MAX> temporary_path{};

void remove_temporary_and_end(int number) {
  if (temporary_armed != 0) unlink(temporary_path.data());
  std::signal(number, SIG_DFL);
  std::raise(number);  // delivered, and ends the process, once the handler returns
}

// Signals ignored by the caller (nohup) stay ignored.
void install_cleanup_handlers() {
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (!ends_by_default(number)) continue;
    struct sigaction old {};
    sigaction(number, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_end;
    sigfillset(&action.sa_mask);
    sigaction(number, &action, nullptr);
  }
}

// Holds the ending signals off while the temporary file changes hands, so that the
// handler never removes a file it does not own nor misses one it does.
class BlockedSignals {
 public:
  BlockedSignals() {
    const sigset_t blocked = ending_signals();
    sigprocmask(SIG_BLOCK, &blocked, &earlier_);
  }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &earlier_, nullptr); }

 private:
  sigset_t earlier_{};
};

[[noreturn]] void fail(const std::string& what) {
  const char* reason = std::strerror(errno);
  throw OutputFailure(what.empty() ? reason : what + ": " + reason);
}

// Where a chain of symbolic links ends, or the first name on it where `stop_at`
// holds; the name itself when it is no link.
std::filesystem::path follow_links(
    std::filesystem::path path, const std::function<bool(const std::filesystem::path&)>& stop_at) {
  for (int hop = 0; hop < most_link_hops; ++hop) {
    struct stat status {};
    if (stop_at(path) || lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return path;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) fail("");
    link.resize(static_cast<std::size_t>(length));
    path = path.parent_path() / link;  // an absolute link replaces the whole path
  }
  errno = ELOOP;
  fail("");
}

std::string resolved_target(const std::filesystem::path& path) {
  return follow_links(path, [](const std::filesystem::path&) { return false; }).string();
}

// The folder a name is in: "." for a name without one.
std::string folder_of(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  return parent.empty() ? "." : parent.string();
}

std::optional<std::string> real_path(const std::string& path) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(path.c_str(), resolved.data()) == nullptr) return std::nullopt;
  return std::string(resolved.data());
}

// The number a name of this process's folder of descriptors (/proc/self/fd, and so
// /dev/fd, or a thread's) gives, kept apart from any other process's.
std::optional<int> own_descriptor_number(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  int number = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (name.empty() || error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  const std::optional<std::string> folder = real_path(folder_of(path));
  const std::optional<std::string> own = real_path("/proc/self");
  if (!folder || !own || !folder->starts_with(*own + "/")) return std::nullopt;
  const std::string_view inside = std::string_view(*folder).substr(own->size());
  const bool a_threads = inside.starts_with("/task/") && inside.ends_with("/fd");
  if (inside != "/fd" && !a_threads) return std::nullopt;
  return number;
}

// The descriptor already open in this process that a name reaches through its links,
// as /dev/stdout, /dev/fd/N and /proc/self/fd/N do.
std::optional<int> open_descriptor_named(const std::string& name) {
  const auto is_descriptor = [](const std::filesystem::path& path) {
    return own_descriptor_number(path).has_value();
  };
  return own_descriptor_number(follow_links(name, is_descriptor));
}

bool has_capability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> sets{};
  if (syscall(SYS_capget, &header, sets.data()) != 0) return false;
  const auto word = static_cast<std::size_t>(capability / 32);
  return (sets[word].effective & (1U << (capability % 32))) != 0;
}

// The kernel's rule for a sticky folder such as /tmp: only the file's owner, the
// folder's or a holder of CAP_FOWNER may put another file in its place.
bool replacement_forbidden(const std::filesystem::path& target, const struct stat& existing) {
  struct stat folder {};
  if (stat(folder_of(target).c_str(), &folder) != 0) return false;
  return (folder.st_mode & S_ISVTX) != 0 && existing.st_uid != geteuid() &&
         folder.st_uid != geteuid() && !has_capability(CAP_FOWNER);
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (number_ >= 0) close(number_);
  }
  int get() const { return number_; }
  int release() { return std::exchange(number_, -1); }

 private:
  int number_;
};

// A stream that owns the descriptor; fails, the descriptor closed, where none can be
// made.
std::FILE* stream_owning(int descriptor) {
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    const int error = errno;
    close(descriptor);
    errno = error;
    fail("");
  }
  return stream;
}

void refuse_a_terminal(int descriptor) {
  if (isatty(descriptor) == 1) throw OutputFailure("a picture is not written to a terminal");
}

bool is_device_or_fifo(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

void copy_all(int from, int to) {
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("cannot read the picture back");
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) fail("cannot write (the file is left incomplete)");
      done += put;
    }
  }
}

}  // namespace

SafeOutput::SafeOutput(const std::string& name) {
  const std::optional<int> open_descriptor =
      name == "-" ? std::optional<int>(STDOUT_FILENO) : open_descriptor_named(name);
  if (open_descriptor) {
    write_through_descriptor(*open_descriptor);
    return;
  }
  struct stat existing {};
  const bool exists = stat(name.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) fail("");
  if (exists && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    fail("");
  }
  if (exists && is_device_or_fifo(existing.st_mode)) {
    target_ = name;
    open_in_place(existing);
  } else if (exists && !S_ISREG(existing.st_mode)) {
    throw OutputFailure("neither a file, a character device nor a FIFO: not written");
  } else {
    // The new file takes the old one's place, the end of any chain of links.
    target_ = resolved_target(name);
    if (exists && euidaccess(target_.c_str(), W_OK) != 0) fail("");
    // Hard links are written into, not replaced (see open_temporary_beside).
    if (exists && existing.st_nlink == 1 && replacement_forbidden(target_, existing)) {
      errno = EPERM;
      fail("another user's file in a sticky folder cannot be replaced");
    }
    open_temporary_beside(exists ? &existing : nullptr);
  }
}

SafeOutput::~SafeOutput() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (temporary_.empty()) return;
  const BlockedSignals blocked;
  unlink(temporary_.c_str());
  temporary_armed = 0;
}

// The name and mode are checked here, before any work: a folder that is missing or
// not writable fails now rather than after a long render.
void SafeOutput::open_temporary_beside(const struct stat* existing) {
  const std::filesystem::path target(target_);
  const std::filesystem::path folder = target.parent_path();
  const std::string shown_folder = folder_of(target);
  const long name_max = pathconf(shown_folder.c_str(), _PC_NAME_MAX);
  if (name_max < 0) fail("cannot make a file in " + shown_folder);
  const std::string base = target.filename().string();
  if (base.size() > static_cast<std::size_t>(name_max)) {
    errno = ENAMETOOLONG;
    fail("");
  }
  // A name that fits must still fit with the suffix: its end gives way.
  const std::size_t kept = static_cast<std::size_t>(name_max) - temporary_suffix.size();
  std::string pattern = (folder / (base.substr(0, kept) + std::string(temporary_suffix))).string();
  if (pattern.size() >= temporary_path.size()) {
    errno = ENAMETOOLONG;
    fail("");
  }

  install_cleanup_handlers();
  const BlockedSignals blocked;
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) fail("cannot make a file in " + shown_folder);
  temporary_ = pattern;
  std::memcpy(temporary_path.data(), pattern.c_str(), pattern.size() + 1);
  temporary_armed = 1;
  stream_ = stream_owning(descriptor);

  if (existing != nullptr && existing->st_nlink > 1) {
    kind_ = Kind::copied_into_links;  // the file itself is rewritten, links and all
    return;
  }
  kind_ = Kind::replaced;
  if (existing != nullptr && (existing->st_uid != geteuid() || existing->st_gid != getegid()) &&
      fchown(descriptor, existing->st_uid, existing->st_gid) != 0) {
    notice_ = "its owner and group could not be kept: the new file is yours";
  }
  // After fchown, which may clear the set-id bits.
  const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : new_file_mode();
  if (fchmod(descriptor, mode) != 0) fail("cannot set the mode of the new file");
}

// A copy of the descriptor shares its offset, so the picture lands where the
// descriptor stands, after what was written through it before.
void SafeOutput::write_through_descriptor(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) fail("");
  if ((flags & O_ACCMODE) == O_RDONLY) throw OutputFailure("open for reading only: not written");
  refuse_a_terminal(descriptor);
  const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) fail("");
  kind_ = Kind::written_through;
  stream_ = stream_owning(copy);
}

void SafeOutput::open_in_place(const struct stat& existing) {
  Descriptor descriptor(open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (descriptor.get() < 0) fail("");
  struct stat opened {};
  if (fstat(descriptor.get(), &opened) != 0 || opened.st_dev != existing.st_dev ||
      opened.st_ino != existing.st_ino) {
    throw OutputFailure("changed while it was opened: not written");
  }
  refuse_a_terminal(descriptor.get());
  kind_ = Kind::written_through;
  stream_ = stream_owning(descriptor.release());
}

void SafeOutput::commit() {
  finish_stream();
  put_in_place();
}

void SafeOutput::finish_stream() {
  std::FILE* stream = stream_;
  stream_ = nullptr;
  bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
  int error = errno;
  // A replacement must be on the disk before it takes the old file's name.
  if (written && !temporary_.empty() && fsync(fileno(stream)) != 0) {
    written = false;
    error = errno;
  }
  if (std::fclose(stream) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    errno = error;
    fail("cannot write");
  }
}

void SafeOutput::put_in_place() {
  if (kind_ == Kind::written_through) return;
  if (kind_ == Kind::copied_into_links) {
    const Descriptor from(open(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0) fail("cannot read the picture back");
    Descriptor to(open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (to.get() < 0) fail("");
    copy_all(from.get(), to.get());
    if (close(to.release()) != 0) fail("cannot write (the file is left incomplete)");
    return;  // the destructor removes the temporary file
  }
  const BlockedSignals blocked;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot put the file in place");
  temporary_.clear();
  temporary_armed = 0;
}

}  // namespace talvo
