#pragma once
// A window manager and its panel on a test's own X server, or a Wayland compositor
// nested in it, started as a user's session starts them, and ended with the test.

#include <filesystem>
#include <string>
#include <vector>

#include "picture.hpp"
#include "support/process.hpp"
#include "virtual_screen.hpp"

namespace e2e {

// twm: a manager of the older kind, with no panel and no full-screen state to offer.
enum class WindowManager { icewm, xfwm4, openbox, weston, twm };

std::string name_of(WindowManager manager);

class Desktop {
 public:
  // Returns once the manager runs and its panel, if it has one, is drawn; throws if
  // they do not come up. `home` is the session's own home folder, created here.
  Desktop(WindowManager manager, const VirtualScreen& screen, const std::filesystem::path& home);

  // Where the panel lies (the compositor's whole window, for weston; nowhere for
  // twm), and how the screen looked with it up before talvo started.
  Rect panel() const { return panel_; }
  const Picture& before() const { return before_; }
  // What a client of this desktop needs in its environment besides DISPLAY.
  const std::vector<std::string>& client_environment() const { return client_environment_; }

 private:
  std::vector<std::string> environment_;
  std::vector<std::string> client_environment_;
  std::vector<ChildProcess> processes_;
  Rect panel_{};
  Picture before_;
};

// A session's message bus listening at `socket`, started by `runner` (as_nobody({})
// for that user) before it; returns once it listens, and throws if it does not.
ChildProcess start_session_bus(const std::filesystem::path& socket,
                               const std::vector<std::string>& environment,
                               const std::vector<Redirect>& redirects,
                               std::vector<std::string> runner = {});

// The share of the pixels inside `area` that are the same in both pictures.
double share_alike(const Picture& a, const Picture& b, Rect area);
// The share of the pixels of `area` that are `colour`.
double share_of_colour(const Picture& picture, Rgb colour, Rect area);

}  // namespace e2e
