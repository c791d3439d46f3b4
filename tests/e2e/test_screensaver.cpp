// talvo as a screen saver: drawing into a window of the test's own making, handed
// over as the X screen saver daemon hands one over.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>

#include "expected_figure.hpp"
#include "filed_run.hpp"
#include "talvo_session.hpp"

// Last: its macros (None, Success) would clash with the names above.
#include <X11/Xlib.h>

namespace e2e {
namespace {

// A plain white window, mapped and focused, so that keys typed go to it.
class HandedOverWindow {
 public:
  HandedOverWindow(const VirtualScreen& screen, Rect place)
      : display_(XOpenDisplay(screen.display_variable().substr(sizeof("DISPLAY=") - 1).c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot reach the test's X server");
    const int number = DefaultScreen(display_);
    window_ =
        XCreateSimpleWindow(display_, RootWindow(display_, number), place.x, place.y,
                            static_cast<unsigned>(place.width), static_cast<unsigned>(place.height),
                            0, BlackPixel(display_, number), WhitePixel(display_, number));
    XMapWindow(display_, window_);
    XSync(display_, False);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  HandedOverWindow(const HandedOverWindow&) = delete;
  HandedOverWindow& operator=(const HandedOverWindow&) = delete;
  ~HandedOverWindow() { XCloseDisplay(display_); }

  std::string hex_id() const { return fmt::format("0x{:x}", window_); }
  std::string decimal_id() const { return std::to_string(window_); }
  void resize(int width, int height) {
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
  }
  // The names of the window's properties, sorted.
  std::vector<std::string> property_names() const {
    int count = 0;
    Atom* atoms = XListProperties(display_, window_, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      char* name = XGetAtomName(display_, atoms[i]);
      names.emplace_back(name);
      XFree(name);
    }
    if (atoms != nullptr) XFree(atoms);
    std::sort(names.begin(), names.end());
    return names;
  }
  void destroy() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_ = 0;
};

// talvo started by hand or by the daemon: standard input /dev/null as a launcher
// gives it, the clock frozen so that the figure is known.
class Saver {
 public:
  Saver(const VirtualScreen& screen, std::vector<std::string> arguments,
        std::vector<std::string> environment = {})
      : clock_(directory_.path() / "faketime", "12:34:56"),
        input_(open_file("/dev/null", O_RDONLY)),
        output_(open_file(directory_.path() / "out", O_WRONLY | O_CREAT)),
        talvo_(command(std::move(arguments)), full_environment(screen, std::move(environment)),
               {{STDIN_FILENO, input_.get()},
                {STDOUT_FILENO, output_.get()},
                {STDERR_FILENO, output_.get()}}) {}

  ChildProcess& talvo() { return talvo_; }
  const FakeClock& clock() const { return clock_; }
  std::string output() const { return read_file(directory_.path() / "out"); }

 private:
  static std::vector<std::string> command(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), talvo_program());
    return arguments;
  }
  std::vector<std::string> full_environment(const VirtualScreen& screen,
                                            std::vector<std::string> added) const {
    std::vector<std::string> environment =
        talvo_base_environment(directory_.path(), clock_.environment());
    environment.push_back(screen.display_variable());
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
  }

  TemporaryDirectory directory_;
  FakeClock clock_;
  UniqueFd input_, output_;
  ChildProcess talvo_;
};

// Empty once the screen shows a grown figure of `visited` scaled onto `shown`.
std::string wait_for_figure_in(const VirtualScreen& screen, const FramePixels& visited,
                               Rect shown) {
  std::string unlike = "no screenshot";
  eventually(
      [&] {
        unlike = how_unlike(lit_frame_pixels(screen.screenshot(), shown), visited);
        return unlike.empty();
      },
      20s);
  return unlike;
}

FramePixels first_figure() { return visited_pixels({12, 34, 56}, 1, points_to_settle); }

// The window at (100, 50); its picture letterboxed at 4:3 inside it, wider than the
// frame so that every frame pixel shows.
constexpr Rect square_window{100, 50, 1000, 1000};
constexpr Rect in_square_window{100, 175, 1000, 750};
constexpr Rect in_wide_window{200, 50, 800, 600};  // after a resize to 1000 x 600

TEST(Screensaver, DrawsIntoTheWindowItIsGivenHowEverItIsNamed) {
  auto visited = std::async(std::launch::async, first_figure);
  struct Naming {
    const char* name;
    std::vector<std::string> arguments;
    bool in_environment;
  };
  VirtualScreen screen(1280, 1100);
  HandedOverWindow window(screen, square_window);
  const Naming namings[] = {
      {"--window-id in hex", {"--window-id", window.hex_id()}, false},
      {"-window-id in decimal", {"-window-id", window.decimal_id()}, false},
      {"-root with the daemon's variable", {"-root"}, true},
  };
  const FramePixels figure = visited.get();
  for (const Naming& naming : namings) {
    std::vector<std::string> environment;
    if (naming.in_environment) environment.push_back("XSCREENSAVER_WINDOW=" + window.hex_id());
    Saver saver(screen, naming.arguments, environment);
    EXPECT_EQ(wait_for_figure_in(screen, figure, in_square_window), "") << naming.name;
    saver.talvo().send_signal(SIGTERM);
    EXPECT_EQ(describe(saver.talvo().wait_for_exit(5s)), "exit 0") << naming.name;
    EXPECT_EQ(saver.output(), "") << naming.name;
  }
}

// Keys are the user's way back to the locker's dialog, not talvo's business.
TEST(Screensaver, FollowsResizesIgnoresKeysAndEndsAtOnceOnSigterm) {
  auto visited = std::async(std::launch::async, first_figure);
  VirtualScreen screen(1280, 1100);
  HandedOverWindow window(screen, square_window);
  Saver saver(screen, {"--window-id", window.hex_id()});
  const FramePixels figure = visited.get();
  ASSERT_EQ(wait_for_figure_in(screen, figure, in_square_window), "");

  screen.press("a");
  screen.press("Escape");
  EXPECT_FALSE(saver.talvo().wait_for_exit(500ms)) << "a key ended it";
  window.resize(1000, 600);
  EXPECT_EQ(wait_for_figure_in(screen, figure, in_wide_window), "");

  saver.talvo().send_signal(SIGTERM);
  EXPECT_EQ(describe(saver.talvo().wait_for_exit(1s)), "exit 0");
  EXPECT_EQ(saver.output(), "");
}

// A screen saver must rest: at its default pace, drawing into a whole large screen
// costs it and the server together at most 5% of one core, whether the time of day
// stands still or races (every clock the C library reads racing with it).
TEST(Screensaver, AtItsDefaultPaceCostsNextToNothing) {
  for (const int speed : {0, 20}) {
    VirtualScreen screen(1920, 1080);
    Saver saver(screen, {"--root"});
    if (speed != 0) saver.clock().run_from("12:34:56", speed);
    ASSERT_TRUE(eventually([&] { return count_lit(screen.screenshot()) < 1920U * 1080U; }, 20s));
    EXPECT_TRUE(rests_within({saver.talvo().pid(), screen.server_pid()}, 0.05, 4s, 30s))
        << "above 5% of one core in every 4 s, at speed " << speed;
    saver.talvo().send_signal(SIGTERM);
    EXPECT_EQ(describe(saver.talvo().wait_for_exit(5s)), "exit 0") << speed;
  }
}

TEST(Screensaver, EndsQuietlyWhenTheWindowIsDestroyed) {
  VirtualScreen screen(1280, 1100);
  HandedOverWindow window(screen, square_window);
  Saver saver(screen, {"--window-id", window.decimal_id()});
  eventually([&] { return count_lit(screen.screenshot()) < 1280U * 1100U; }, 20s);
  window.destroy();
  EXPECT_EQ(describe(saver.talvo().wait_for_exit(5s)), "exit 0");
  EXPECT_EQ(saver.output(), "");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(Screensaver, LeavesTheWindowItIsGivenAsItWas) {
  VirtualScreen screen(640, 480);
  HandedOverWindow window(screen, {0, 0, 640, 480});
  const std::vector<std::string> before = window.property_names();
  Saver saver(screen, {"--window-id", window.hex_id()});
  EXPECT_TRUE(eventually([&] { return count_lit(screen.screenshot()) < 640U * 480U; }, 20s));
  EXPECT_EQ(window.property_names(), before) << "while it draws";
  saver.talvo().send_signal(SIGTERM);
  EXPECT_EQ(describe(saver.talvo().wait_for_exit(5s)), "exit 0");
  EXPECT_EQ(window.property_names(), before) << "after it ended";
}

// What failed, said as it is: not a window destroyed as it opened.
TEST(Screensaver, SaysWhyItCannotDrawWhereItIsSent) {
  const VirtualScreen screen(640, 480);
  FiledRun missing({talvo_program(), "--window-id", "0x1FFFFFF0"}, {screen.display_variable()});
  EXPECT_EQ(describe(missing.process().wait_for_exit(20s)), "exit 1");
  EXPECT_EQ(missing.errors(),
            "talvo: cannot open the screen: the X server has no window 0x1FFFFFF0\n");

  // Too few descriptors fail one step or another (which one varies with what the
  // libraries open), each named for what it is; none is a window destroyed.
  for (int limit = 6; limit <= 14; ++limit) {
    FiledRun root({"/bin/sh", "-c", fmt::format("ulimit -n {} && exec \"$0\" --root", limit),
                   talvo_program()},
                  {screen.display_variable()});
    if (!root.process().wait_for_exit(3s)) break;  // it draws: higher limits are enough too
    EXPECT_TRUE(root.errors().starts_with("talvo: ")) << limit << ": " << root.errors();
    EXPECT_EQ(root.errors().find("destroyed"), std::string::npos) << limit << ": " << root.errors();
  }
}

}  // namespace
}  // namespace e2e
