#include "desktop.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace e2e {
namespace {

// In the session's runtime folder.
const std::string wayland_socket = "wayland-talvo";

struct Session {
  std::vector<std::vector<std::string>> commands;
  std::string panel_class;  // the panel's window class, as xdotool matches it; empty: none
  bool bus = false;         // a message bus of its own, started before the commands
};

// Xfce's panel and manager keep their settings behind the session's message bus.
Session session_of(WindowManager manager) {
  switch (manager) {
    case WindowManager::icewm:
      return {{{"icewm"}}, "^TaskBar$"};
    case WindowManager::xfwm4:
      return {{{"xfwm4"}, {"xfce4-panel"}}, "^Xfce4-panel$", true};
    case WindowManager::openbox:
      return {{{"openbox"}, {"tint2"}}, "^Tint2$"};
    case WindowManager::weston:
      return {{{"weston", "--backend=x11-backend.so", "--socket=" + wayland_socket, "--width=1024",
                "--height=768", "--idle-time=0"}},
              "^Weston Compositor$"};
    case WindowManager::twm:
      return {{{"twm"}}, ""};
  }
  throw std::logic_error("no such window manager");
}

CommandResult run_tool(const std::vector<std::string>& command,
                       const std::vector<std::string>& environment) {
  return run_command(command, environment, 10s);
}

// The largest mapped window of that class, if one is mapped: Xfce's second panel, a
// small dock, hides itself whenever a window comes near.
std::optional<Rect> panel_of_class(const std::string& window_class, const VirtualScreen& screen,
                                   const std::vector<std::string>& environment) {
  const CommandResult found =
      run_tool({"xdotool", "search", "--onlyvisible", "--class", window_class}, environment);
  // A failed search is taken as no panel yet, so the caller's polling goes on instead of the test
  // ending here.
  if (!succeeded(found)) return std::nullopt;
  std::optional<Rect> largest;
  std::istringstream windows(found.output);
  for (std::string window; std::getline(windows, window);) {
    const Rect place = screen.place_of_window(window);
    // Sizes are compared by area, so a 1024 by 26 bar (26624) wins over a 300 by 48 dock (14400);
    // on a tie the first one found stays.
    if (!largest || place.width * place.height > largest->width * largest->height) {
      largest = place;
    }
  }
  return largest;
}

// Drawn once no one colour covers it, as the root or a freshly mapped window does,
// and it holds still.
bool drawn(const Picture& now, const Picture& earlier, Rect panel) {
  std::map<std::tuple<int, int, int>, std::size_t> colours;
  std::size_t most = 0;
  for (int y = panel.y; y < panel.y + panel.height; ++y) {
    for (int x = panel.x; x < panel.x + panel.width; ++x) {
      const Rgb pixel = now.at(x, y);
      // Counts each colour as it goes, so most ends as the pixel count of the commonest one.
      most = std::max(most, ++colours[{pixel.red, pixel.green, pixel.blue}]);
    }
  }
  const auto area = static_cast<std::size_t>(panel.width * panel.height);
  // For a panel of 1024 by 25, area is 25600 and the limit 25344: at least 257 pixels must differ
  // from the commonest colour, and at most 255 may have changed since the earlier picture.
  return most < area * 99 / 100 && share_alike(now, earlier, panel) > 0.99;
}

// A nested compositor learns where the pointer is only as it moves into its window;
// a user's pointer is somewhere on the desktop, in its middle here.
void point_into(Rect area, const std::vector<std::string>& environment) {
  const std::string x = std::to_string(area.x + area.width / 2);
  const std::string y = std::to_string(area.y + area.height / 2);
  // A move to where it already is would be no move.
  const CommandResult moved =
      run_tool({"xdotool", "mousemove", x, y, "mousemove_relative", "1", "1"}, environment);
  if (!succeeded(moved)) throw std::runtime_error("xdotool could not move the pointer");
}

// A manager makes windows of its own once it has taken over the root window: from
// then on it manages every window mapped.
void await_manager(WindowManager manager, const std::vector<std::string>& environment) {
  if (!eventually(
          [&] {
            const CommandResult tree = run_tool({"xwininfo", "-root", "-children"}, environment);
            return succeeded(tree) && tree.output.find(" 0 children.") == std::string::npos;
          },
          20s)) {
    throw std::runtime_error(name_of(manager) + " did not start");
  }
}

}  // namespace

std::string name_of(WindowManager manager) {
  switch (manager) {
    case WindowManager::icewm:
      return "icewm";
    case WindowManager::xfwm4:
      return "xfwm4";
    case WindowManager::openbox:
      return "openbox";
    case WindowManager::weston:
      return "weston";
    case WindowManager::twm:
      return "twm";
  }
  return "?";
}

Desktop::Desktop(WindowManager manager, const VirtualScreen& screen,
                 const std::filesystem::path& home) {
  std::filesystem::create_directories(home);
  // No accessibility bus: it would outlive the session.
  environment_ = {path_variable(),
                  screen.display_variable(),
                  "HOME=" + home.string(),
                  "NO_AT_BRIDGE=1",
                  "GTK_A11Y=none",
                  "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "bus").string(),
                  "XDG_RUNTIME_DIR=" + home.string()};
  chmod(home.c_str(), 0700);
  if (manager == WindowManager::weston) {
    client_environment_ = {"WAYLAND_DISPLAY=" + (home / wayland_socket).string()};
  }
  const Session session = session_of(manager);
  const UniqueFd quiet = checked_fd(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null");
  const std::vector<Redirect> chatter_away{{STDOUT_FILENO, quiet.get()},
                                           {STDERR_FILENO, quiet.get()}};
  if (session.bus) {
    processes_.push_back(start_session_bus(home / "bus", environment_, chatter_away));
  }
  for (const auto& command : session.commands) {
    processes_.emplace_back(command, environment_, chatter_away);
  }
  if (session.panel_class.empty()) {
    await_manager(manager, environment_);
    before_ = screen.screenshot();
    return;
  }
  std::optional<Rect> panel;
  if (!eventually(
          [&] { return (panel = panel_of_class(session.panel_class, screen, environment_)); },
          20s)) {
    throw std::runtime_error(name_of(manager) + "'s panel did not show");
  }
  panel_ = *panel;
  if (manager == WindowManager::weston) point_into(panel_, environment_);
  Picture earlier = screen.screenshot();
  if (!eventually(
          [&] {
            Picture now = screen.screenshot();
            const bool done = drawn(now, earlier, panel_);
            earlier = std::move(now);
            return done;
          },
          20s)) {
    throw std::runtime_error(name_of(manager) + "'s panel was not drawn");
  }
  before_ = earlier;
}

ChildProcess start_session_bus(const std::filesystem::path& socket,
                               const std::vector<std::string>& environment,
                               const std::vector<Redirect>& redirects,
                               std::vector<std::string> runner) {
  runner.insert(runner.end(),
                {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()});
  ChildProcess bus(runner, environment, redirects);
  if (!eventually([&] { return std::filesystem::exists(socket); }, 10s)) {
    throw std::runtime_error("the session's message bus did not start");
  }
  return bus;
}

namespace {

// The share of the pixels of `area` at which `holds(x, y)`.
template <class Holds>
double share_where(Rect area, Holds holds) {
  std::size_t count = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) count += holds(x, y) ? 1 : 0;
  }
  // The area must not be empty, or this divides zero by zero.
  return static_cast<double>(count) / static_cast<double>(area.width * area.height);
}

}  // namespace

double share_of_colour(const Picture& picture, Rgb colour, Rect area) {
  return share_where(area, [&](int x, int y) { return picture.at(x, y) == colour; });
}

double share_alike(const Picture& a, const Picture& b, Rect area) {
  return share_where(area, [&](int x, int y) { return a.at(x, y) == b.at(x, y); });
}

}  // namespace e2e
