#include "headless_compositor.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* compositor_user = "nobody";

// Gives `folder` to the compositor's user, who alone may enter it, as a session's
// runtime folder is kept.
void give_to_the_user(const fs::path& folder) {
  const passwd* user = getpwnam(compositor_user);
  if (user == nullptr) throw std::runtime_error("no user \"nobody\" to run a compositor as");
  fs::create_directory(folder);
  if (chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0 || chmod(folder.c_str(), 0700) != 0) {
    throw std::system_error(errno, std::generic_category(), "giving " + folder.string());
  }
}

std::vector<std::string> command_of(Compositor compositor, const fs::path& home) {
  std::vector<std::string> command{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                   "--clear-groups"};
  if (compositor == Compositor::weston) {
    command.insert(command.end(), {"weston", "--backend=headless-backend.so", "--idle-time=0",
                                   "--socket=wayland-talvo"});
  } else {
    // An empty configuration: no bar, no terminal, nothing but the compositor.
    std::ofstream(home / "sway-config");
    command.insert(command.end(), {"sway", "--config", (home / "sway-config").string()});
  }
  return command;
}

}  // namespace

HeadlessCompositor::HeadlessCompositor(Compositor compositor) {
  // The user must pass through the test's own folder to reach the runtime folder.
  chmod(directory_.path().c_str(), 0711);
  give_to_the_user(runtime());
  const UniqueFd log = open_file(directory_.path() / "log", O_WRONLY | O_CREAT);
  process_.emplace(command_of(compositor, directory_.path()),
                   std::vector<std::string>{path_variable(), "HOME=" + runtime().string(),
                                            "XDG_RUNTIME_DIR=" + runtime().string(),
                                            "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1"},
                   std::vector<Redirect>{{STDOUT_FILENO, log.get()}, {STDERR_FILENO, log.get()}});
  if (!eventually([&] { return answers(); }, 20s)) {
    throw std::runtime_error("the compositor did not come up: " + this->log());
  }
}

std::optional<fs::path> HeadlessCompositor::socket() const {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(runtime(), error)) {
    if (entry.path().filename().string().starts_with("wayland-") && entry.is_socket(error)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

std::vector<std::string> HeadlessCompositor::client_environment() const {
  return {"WAYLAND_DISPLAY=" + socket().value_or(runtime() / "none").string()};
}

// A round trip: the compositor has handled whatever reached it before.
bool HeadlessCompositor::answers() {
  if (process_->wait_for_exit(0ms)) return false;
  const std::optional<fs::path> found = socket();
  if (!found) return false;
  wl_display* display = wl_display_connect(found->c_str());
  if (display == nullptr) return false;
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_display_disconnect(display);
  return answered && !process_->wait_for_exit(0ms);
}

std::string HeadlessCompositor::log() const { return read_file(directory_.path() / "log"); }

}  // namespace e2e
