#include "headless_compositor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The compositor, run by user "nobody".
std::vector<std::string> command_of(Compositor compositor, const fs::path& home) {
  if (compositor == Compositor::weston) {
    return as_nobody(
        {"weston", "--backend=headless-backend.so", "--idle-time=0", "--socket=wayland-talvo"});
  }
  // An empty configuration: no bar, no terminal, nothing but the compositor.
  std::ofstream(home / "sway-config");
  return as_nobody({"sway", "--config", (home / "sway-config").string()});
}

}  // namespace

HeadlessCompositor::HeadlessCompositor(Compositor compositor) {
  // The user must pass through the test's own folder to reach the runtime folder,
  // which it alone may enter, as a session's runtime folder is kept.
  chmod(directory_.path().c_str(), 0711);
  fs::create_directory(runtime());
  give_to_nobody(runtime());
  if (chmod(runtime().c_str(), 0700) != 0) {
    throw std::system_error(errno, std::generic_category(), "chmod " + runtime().string());
  }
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
