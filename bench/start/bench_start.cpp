// Times talvo's start and end as a user meets them, from outside, on the X server of
// DISPLAY (whose root must be black, as Xvfb's with -br): from the exec to the first
// point on the screen, and from a key given to the server to the process reaped.
// Each of several runs starts the program afresh; the medians come last.

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "system/command_line_conventions.hpp"
#include "system/monotonic_clock.hpp"

// Last: Xlib's macros (Success, True, None) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace talvo::bench {
namespace {

struct Options {
  int runs = 9;
  std::string program = TALVO_PROGRAM;
};

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double ms_since(std::uint64_t start_ns) {
  return static_cast<double>(monotonic_ns() - start_ns) * 1e-6;
}

// Whether any pixel of the screen is lit: the program's window opens black, so the
// first lit pixel is its first point.
bool anything_lit(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  // Black is all bits 0, and so is the padding of the server's pixels.
  const auto size =
      static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
  const bool lit =
      std::any_of(image->data, image->data + size, [](char byte) { return byte != 0; });
  XDestroyImage(image);
  return lit;
}

struct Run {
  double first_point_ms, key_to_gone_ms;
};

std::optional<Run> run_once(Display* display, const Options& options) {
  if (anything_lit(display)) {
    fmt::print(stderr, "bench_start: the screen is not black before the start\n");
    return std::nullopt;
  }
  std::string program = options.program, window_keys = "--window-keys";
  char* arguments[] = {program.data(), window_keys.data(), nullptr};
  const std::uint64_t exec_ns = monotonic_ns();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
    fmt::print(stderr, "bench_start: cannot start {}\n", program);
    return std::nullopt;
  }
  while (!anything_lit(display)) {
    if (ms_since(exec_ns) > 10'000) return std::nullopt;
  }
  const double first_point_ms = ms_since(exec_ns);
  const KeyCode q = XKeysymToKeycode(display, XK_q);
  XTestFakeKeyEvent(display, q, True, CurrentTime);
  XTestFakeKeyEvent(display, q, False, CurrentTime);
  XSync(display, False);  // the server has the key
  const std::uint64_t key_ns = monotonic_ns();
  int status = 0;
  waitpid(child, &status, 0);
  const double key_to_gone_ms = ms_since(key_ns);
  // The window's last frame may linger a moment after the end.
  while (anything_lit(display)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return Run{first_point_ms, key_to_gone_ms};
}

Options parse_options(int argc, char** argv) {
  Options options;
  CLI::App app{"Times talvo from the exec to its first point and from a key to its end.",
               "bench_start"};
  app.add_option("--runs", options.runs, "how many starts to time (default 9)")
      ->check(CLI::Range(1, 1000));
  app.add_option("--program", options.program, "the program to start (default: this build's)");
  parse_or_exit(app, argc, argv);
  return options;
}

}  // namespace
}  // namespace talvo::bench

int main(int argc, char** argv) {
  using namespace talvo::bench;
  const Options options = parse_options(argc, argv);
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    fmt::print(stderr, "bench_start: cannot open the display\n");
    return 1;
  }
  std::vector<double> first_point, key_to_gone;
  for (int i = 0; i < options.runs; ++i) {
    const std::optional<Run> run = run_once(display.get(), options);
    if (!run) return 1;
    fmt::print("run {} first_point_ms {:.1f} key_to_gone_ms {:.1f}\n", i + 1, run->first_point_ms,
               run->key_to_gone_ms);
    first_point.push_back(run->first_point_ms);
    key_to_gone.push_back(run->key_to_gone_ms);
  }
  fmt::print("first_point_ms {:.1f}\nkey_to_gone_ms {:.1f}\n", median(first_point),
             median(key_to_gone));
}
