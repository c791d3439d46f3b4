#include "virtual_screen.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace e2e {
namespace {

constexpr int display_fd_in_server = 3;

std::string path_variable() {
  const char* path = std::getenv("PATH");
  return std::string("PATH=") + (path ? path : "/usr/bin:/bin");
}

// Xvfb writes the number of the display it took, then a newline, once it accepts clients.
// The name is ":" and that number.
std::string read_display_name(int fd) {
  std::string name = ":";
  char c = 0;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 15000) != 1 || read(fd, &c, 1) != 1) {
      throw std::runtime_error("Xvfb did not start");
    }
    if (c == '\n') return name;
    name += c;
  }
}

}  // namespace

VirtualScreen::Server VirtualScreen::start_server(int width, int height) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const UniqueFd reader(ends[0]);
  UniqueFd writer(ends[1]);
  // The server's chatter about fonts and keymaps would bury the tests' own messages.
  const UniqueFd quiet = checked_fd(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null");
  ChildProcess process(
      {"Xvfb", "-displayfd", std::to_string(display_fd_in_server), "-screen", "0",
       fmt::format("{}x{}x24", width, height), "-nolisten", "tcp", "-noreset", "-wr"},
      {path_variable()},
      {{display_fd_in_server, writer.get()},
       {STDOUT_FILENO, quiet.get()},
       {STDERR_FILENO, quiet.get()}});
  writer = UniqueFd();
  std::string display = read_display_name(reader.get());
  return {std::move(process), std::move(display)};
}

VirtualScreen::VirtualScreen(int width, int height)
    : server_(start_server(width, height)),
      tool_environment_{display_variable(), path_variable()} {}

bool VirtualScreen::shows_window(const std::string& title) const {
  const CommandResult found = run_command(
      {"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, tool_environment_, 10s);
  return WIFEXITED(found.status) && WEXITSTATUS(found.status) == 0 && !found.output.empty();
}

void VirtualScreen::press(const std::string& keys) const {
  const CommandResult typed = run_command({"xdotool", "key", keys}, tool_environment_, 10s);
  if (!WIFEXITED(typed.status) || WEXITSTATUS(typed.status) != 0) {
    throw std::runtime_error("xdotool could not type " + keys);
  }
}

Picture VirtualScreen::screenshot() const {
  const CommandResult shot =
      run_command({"import", "-window", "root", "-depth", "8", "ppm:-"}, tool_environment_, 20s);
  if (!WIFEXITED(shot.status) || WEXITSTATUS(shot.status) != 0) {
    throw std::runtime_error("import could not take a screenshot");
  }
  return Picture::from_ppm(shot.output);
}

}  // namespace e2e
