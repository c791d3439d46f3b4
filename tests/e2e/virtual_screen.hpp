#pragma once
// A private X server for one test, with the tools that look at it and type into it.

#include <signal.h>

#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "picture.hpp"
#include "support/process.hpp"

namespace e2e {

using namespace talvo::testing;

class VirtualScreen {
 public:
  // Starts Xvfb on a free display of its own choosing, with a white root window so that
  // whatever the program leaves unpainted shows; throws if it does not come up.
  VirtualScreen(int width, int height, int depth = 24);
  // Two monitors of width x height side by side, as one screen under Xinerama (of a
  // nested X server, on an Xvfb of its own).
  struct TwoHeads {
    int width, height;
  };
  explicit VirtualScreen(TwoHeads heads);
  // Two monitors of width x height side by side on one screen of Xvfb, as RandR
  // defines them (and Xinerama reports them): the first on its output, the second
  // virtual.
  struct TwoMonitors {
    int width, height;
  };
  explicit VirtualScreen(TwoMonitors monitors);

  // "DISPLAY=..." naming this server.
  std::string display_variable() const { return "DISPLAY=" + server_.display; }

  // Whether a mapped window with exactly that title exists.
  bool shows_window(const std::string& title) const;
  // Types the keys, each as xdotool names it ("a", "F1", "alt+Return").
  void press(const std::string& keys) const;
  void move_pointer(int x, int y) const;
  Picture screenshot() const;

  // Stops the server as a hung one is stopped, returning once it has stopped, and
  // lets it go on again.
  void pause() const;
  void resume() const { server_.process.send_signal(SIGCONT); }
  pid_t server_pid() const { return server_.process.pid(); }
  // Ends the server at once, as a crashing one ends.
  void crash() const { server_.process.send_signal(SIGKILL); }

  // The class (WM_CLASS) of the window with that title, by which docks match it to
  // its launcher; empty when it has none.
  std::string window_class(const std::string& title) const;

  // Where the window with that title lies on the screen, and resizing it as a user
  // drags its corner.
  Rect window_place(const std::string& title) const;
  // The same for a window as xdotool names it by its id.
  Rect place_of_window(const std::string& id) const;
  void resize(const std::string& title, int width, int height) const;

  // What a window manager's close button does: asks the window to close itself.
  void ask_to_close(const std::string& title) const;
  // Destroys the window behind its owner's back.
  void destroy(const std::string& title) const;

 private:
  struct Server {
    ChildProcess process;
    std::string display;
  };
  static Server start_server(int width, int height, int depth);
  // Starts the server `command`, on a free display, with a white root window.
  static Server start_server(std::vector<std::string> command,
                             const std::vector<std::string>& environment);
  // The id of the mapped window with exactly that title, as xdotool writes it, or empty.
  std::string find_window(const std::string& title) const;
  void run_xdotool(const std::vector<std::string>& arguments) const;
  void run_tool(std::vector<std::string> command) const;

  std::unique_ptr<Server> host_;  // the nested server's, which outlives it
  Server server_;
  std::vector<std::string> tool_environment_;
};

// An X display number held by the test, as server number N's abstract socket, with no
// server behind it: a client's connection is refused, or, as a hung server does,
// taken and never answered; or, as a broken one or something else than a server, each
// client is answered by closing its connection at once or by a line of plain text.
class HeldDisplay {
 public:
  enum class Connections { refused, never_answered, closed_at_once, answered_in_text };

  explicit HeldDisplay(Connections connections);
  HeldDisplay(const HeldDisplay&) = delete;  // its clients are answered from a thread
  HeldDisplay& operator=(const HeldDisplay&) = delete;
  std::string display_variable() const { return "DISPLAY=:" + std::to_string(number_); }
  // Whether, within `timeout`, a client connected and sent its opening request, which
  // it now waits on for ever (never_answered only).
  bool client_awaits_answer(Milliseconds timeout);

 private:
  bool holds(Connections connections);
  // Serves every client until asked to stop.
  void answer_clients(const std::stop_token& stop, Connections connections) const;

  UniqueFd socket_, client_;
  int number_ = 0;
  std::jthread answerer_;  // last: it stops before the socket closes
};

// A white window over `place` of the screen, above every other, for as long as it
// lives: what it covers of other windows must be drawn again once it goes.
class CoveringWindow {
 public:
  CoveringWindow(const VirtualScreen& screen, Rect place);
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;
  ~CoveringWindow();

 private:
  void* display_;  // Xlib's, kept out of this header for its macros
  unsigned long window_ = 0;
};

}  // namespace e2e
