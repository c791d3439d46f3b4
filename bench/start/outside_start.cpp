#include "start/outside_start.hpp"

#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "median.hpp"
#include "time/monotonic_clock.hpp"

// Last: Xlib's macros (Success, True, None) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace talvo::bench {
namespace {

constexpr double longest_start_ms = 10'000;
// A program that outlives a key, or an end signal, by this long is held up.
constexpr int longest_end_ms = 5'000;
// Between two looks at the screen the server is left to the program for this long.
constexpr std::chrono::microseconds look_pause{250};

// A user's key comes a while after the picture shows, at any moment of the display's
// refresh; one given as the first point shows would find the display just done
// presenting it, and about to take its events. Each run's moment is spread over a
// refresh of 60 Hz, by a step prime to it.
std::chrono::milliseconds key_moment(int run) {
  constexpr int settle_ms = 300, refresh_ms = 17, step_ms = 7;
  return std::chrono::milliseconds(settle_ms + run * step_ms % refresh_ms);
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

double ms_since(std::uint64_t start_ns) {
  return static_cast<double>(monotonic_ns() - start_ns) * 1e-6;
}

// The screen's pixels, read through memory shared with the server: a read over the
// connection would hold the server for milliseconds at each look, away from the
// program being timed, and make each look as long.
class ScreenPixels {
 public:
  explicit ScreenPixels(Display* display) : display_(display) {
    if (XShmQueryExtension(display) == False) return;
    const int screen = DefaultScreen(display);
    image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                             static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                             &segment_, static_cast<unsigned>(DisplayWidth(display, screen)),
                             static_cast<unsigned>(DisplayHeight(display, screen)));
    if (image_ == nullptr) return;
    segment_.shmid = shmget(IPC_PRIVATE, size(), IPC_CREAT | 0600);
    if (segment_.shmid < 0) return;
    void* memory = shmat(segment_.shmid, nullptr, 0);
    // Once both sides are attached, the segment goes with the last to detach.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return;
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = False;
    attached_ = XShmAttach(display, &segment_) != False;
    XSync(display, False);
  }
  ScreenPixels(const ScreenPixels&) = delete;
  ScreenPixels& operator=(const ScreenPixels&) = delete;
  ~ScreenPixels() {
    if (attached_) XShmDetach(display_, &segment_);
    XSync(display_, False);
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    if (image_ != nullptr) {
      image_->data = nullptr;  // the segment's, not Xlib's to free
      XDestroyImage(image_);
    }
  }

  bool readable() const { return attached_; }

  // Whether any pixel of the screen is lit: the program's window opens black, so the
  // first lit pixel is its first point.
  bool anything_lit() {
    XShmGetImage(display_, DefaultRootWindow(display_), image_, 0, 0, AllPlanes);
    // Black is all bits 0, and so is the padding of the server's pixels.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image_->data);
    std::uint8_t lit = 0;
    for (std::size_t i = 0; i < size(); ++i) lit |= bytes[i];
    return lit != 0;
  }

 private:
  std::size_t size() const {
    return static_cast<std::size_t>(image_->bytes_per_line) *
           static_cast<std::size_t>(image_->height);
  }

  Display* display_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

// Whether `child` ends within `limit_ms`, and is reaped then: its pidfd tells the
// moment it ends. (Debian 12's <sys/pidfd.h> declares pidfd_open for C alone.)
bool reaped_within(pid_t child, int limit_ms) {
  const auto ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (ended >= 0) {
    pollfd watch{ended, POLLIN, 0};
    poll(&watch, 1, limit_ms);
    close(ended);
  }
  int status = 0;
  return waitpid(child, &status, WNOHANG) == child;
}

// A start given up on is not left running on the display; an end signal lets it put
// the terminal back, and one that does not end on it is killed.
void end_and_reap(pid_t child) {
  kill(child, SIGTERM);
  if (reaped_within(child, longest_end_ms)) return;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

std::optional<StartTimes> time_start(Display* display, ScreenPixels& screen,
                                     const std::string& program,
                                     std::chrono::milliseconds key_after) {
  if (screen.anything_lit()) {
    fmt::print(stderr, "the screen is not black before the start\n");
    return std::nullopt;
  }
  std::string path = program, window_keys = "--window-keys";
  char* arguments[] = {path.data(), window_keys.data(), nullptr};
  const std::uint64_t exec_ns = monotonic_ns();
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0) {
    fmt::print(stderr, "cannot start {}\n", program);
    return std::nullopt;
  }
  while (!screen.anything_lit()) {
    if (ms_since(exec_ns) > longest_start_ms) {
      fmt::print(stderr, "{} showed nothing in {} s\n", program, longest_start_ms / 1000);
      end_and_reap(child);
      return std::nullopt;
    }
    std::this_thread::sleep_for(look_pause);
  }
  StartTimes times;
  times.first_point_ms = ms_since(exec_ns);
  std::this_thread::sleep_for(key_after);
  const KeyCode q = XKeysymToKeycode(display, XK_q);
  XTestFakeKeyEvent(display, q, True, CurrentTime);
  XTestFakeKeyEvent(display, q, False, CurrentTime);
  XSync(display, False);  // the server has the key
  const std::uint64_t key_ns = monotonic_ns();
  if (!reaped_within(child, longest_end_ms)) {
    fmt::print(stderr, "{} did not end in {} s after the key\n", program, longest_end_ms / 1000);
    end_and_reap(child);
    return std::nullopt;
  }
  times.key_to_gone_ms = ms_since(key_ns);
  // The window's last frame may linger a moment after the end; should it stay, the
  // next start finds the screen lit and says so.
  for (int look = 0; look < longest_end_ms / 5 && screen.anything_lit(); ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return times;
}

}  // namespace

std::optional<std::vector<StartTimes>> time_starts(const std::string& program, int runs,
                                                   bool each_run) {
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    fmt::print(stderr, "cannot open the display\n");
    return std::nullopt;
  }
  ScreenPixels screen(display.get());
  if (!screen.readable()) {
    fmt::print(stderr, "cannot read the screen through shared memory (MIT-SHM)\n");
    return std::nullopt;
  }
  std::vector<StartTimes> times;
  for (int run = 1; run <= runs; ++run) {
    const std::optional<StartTimes> one =
        time_start(display.get(), screen, program, key_moment(run));
    if (!one) return std::nullopt;
    if (each_run) {
      fmt::print("run {} first_point_ms {:.1f} key_to_gone_ms {:.1f}\n", run, one->first_point_ms,
                 one->key_to_gone_ms);
    }
    times.push_back(*one);
  }
  return times;
}

StartTimes medians(const std::vector<StartTimes>& runs) {
  std::vector<double> first_point, key_to_gone;
  for (const StartTimes& run : runs) {
    first_point.push_back(run.first_point_ms);
    key_to_gone.push_back(run.key_to_gone_ms);
  }
  return {median(first_point), median(key_to_gone)};
}

void print_medians(const StartTimes& times) {
  fmt::print("first_point_ms {:.1f}\nkey_to_gone_ms {:.1f}\n", times.first_point_ms,
             times.key_to_gone_ms);
}

}  // namespace talvo::bench
