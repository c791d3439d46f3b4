/*
 * Starts X servers as child processes and drives them through xdotool, xrandr and import, with
 * direct Xlib calls where it needs them. The VirtualScreen constructors lead to start_server,
 * which hands back the process and its display name; the tools' environment is built from that
 * name, so they reach this server and no other. Methods that take a title look the window's id up
 * afresh on every call. HeldDisplay needs no server: it binds the socket a client would look for
 * and answers, or keeps silent, itself. CoveringWindow keeps an Xlib connection of its own for as
 * long as it lives.
 */
#include "virtual_screen.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace e2e {
namespace {

// The same number goes into the -displayfd argument and into the descriptor map given to
// ChildProcess, so the two must agree; 0 to 2 are the standard streams.
constexpr int display_fd_in_server = 3;

// Xvfb writes the number of the display it took, then a newline, once it accepts clients.
// The name is ":" and that number.
std::string read_display_name(int fd) {
  std::string name = ":";
  char c = 0;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    // The 15 s run anew for each byte. If the server exits first, the pipe's end makes read return
    // 0, which throws here too. The bytes "9", "9", newline give ":99".
    if (poll(&ready, 1, 15000) != 1 || read(fd, &c, 1) != 1) {
      throw std::runtime_error("Xvfb did not start");
    }
    if (c == '\n') return name;
    name += c;
  }
}

}  // namespace

VirtualScreen::Server VirtualScreen::start_server(int width, int height, int depth) {
  return start_server({"Xvfb", "-screen", "0", fmt::format("{}x{}x{}", width, height, depth)},
                      {path_variable()});
}

VirtualScreen::Server VirtualScreen::start_server(std::vector<std::string> command,
                                                  const std::vector<std::string>& environment) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const UniqueFd reader(ends[0]);
  UniqueFd writer(ends[1]);
  // The server's chatter about fonts and keymaps would bury the tests' own messages.
  const UniqueFd quiet = checked_fd(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null");
  // Without -noreset the server would reset itself whenever its last client left, and the tools
  // connect and leave one after another. -wr makes the root window white.
  command.insert(command.end(), {"-displayfd", std::to_string(display_fd_in_server), "-nolisten",
                                 "tcp", "-noreset", "-wr"});
  ChildProcess process(command, environment,
                       {{display_fd_in_server, writer.get()},
                        {STDOUT_FILENO, quiet.get()},
                        {STDERR_FILENO, quiet.get()}});
  // While this process still held the write end, a server that died early would bring no end of
  // file, and the read below would wait out its whole time limit.
  writer = UniqueFd();
  std::string display = read_display_name(reader.get());
  return {std::move(process), std::move(display)};
}

VirtualScreen::VirtualScreen(int width, int height, int depth)
    : server_(start_server(width, height, depth)),
      tool_environment_{display_variable(), path_variable()} {}

// Xvfb's screens all lie at 0,0 under Xinerama; Xephyr's lie side by side, each in a
// window of the Xvfb beneath.
VirtualScreen::VirtualScreen(TwoHeads heads)
    : host_(std::make_unique<Server>(start_server(heads.width * 2, heads.height, 24))),
      server_(start_server(
          {"Xephyr", "-screen", fmt::format("{}x{}+0+0", heads.width, heads.height), "-screen",
           fmt::format("{}x{}+{}+0", heads.width, heads.height, heads.width), "+xinerama"},
          {path_variable(), "DISPLAY=" + host_->display})),
      tool_environment_{display_variable(), path_variable()} {}

// For two monitors of 800x600 the screen is 1600x600, and the monitors are given as
// "800/200x600/150+0+0" and "800/200x600/150+800+0": pixels/millimetres for each side, then the
// position.
VirtualScreen::VirtualScreen(TwoMonitors monitors)
    : VirtualScreen(monitors.width * 2, monitors.height) {
  // Any size in millimetres will do; "screen" is Xvfb's one output.
  const auto monitor = [&](int x) {
    return fmt::format("{}/{}x{}/{}+{}+0", monitors.width, monitors.width / 4, monitors.height,
                       monitors.height / 4, x);
  };
  run_tool({"xrandr", "--setmonitor", "first", monitor(0), "screen"});
  run_tool({"xrandr", "--setmonitor", "second", monitor(monitors.width), "none"});
}

std::string VirtualScreen::find_window(const std::string& title) const {
  // xdotool takes the name as a regular expression that may match anywhere in a title; the anchors
  // keep "Plot" from finding "Plot 2".
  const CommandResult found = run_command(
      {"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, tool_environment_, 10s);
  // xdotool's search fails when nothing matches, so a missing window gives an empty id here, not
  // an exception.
  if (!succeeded(found)) return {};
  // Several matches come one id to a line, and the first is taken; without a newline, npos makes
  // substr return the whole output.
  return found.output.substr(0, found.output.find('\n'));
}

bool VirtualScreen::shows_window(const std::string& title) const {
  return !find_window(title).empty();
}

void VirtualScreen::run_xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command{"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  run_tool(std::move(command));
}

void VirtualScreen::run_tool(std::vector<std::string> command) const {
  const CommandResult done = run_command(command, tool_environment_, 10s);
  if (!succeeded(done)) {
    // The message names the tool and its first argument, as in "xdotool failed: key", so a command
    // needs at least two elements.
    throw std::runtime_error(command.front() + " failed: " + command.at(1));
  }
}

void VirtualScreen::press(const std::string& keys) const { run_xdotool({"key", keys}); }

void VirtualScreen::move_pointer(int x, int y) const {
  run_xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

Rect VirtualScreen::window_place(const std::string& title) const {
  return place_of_window(find_window(title));
}

// xdotool's shell form: X=, Y=, WIDTH=, HEIGHT= and SCREEN= lines.
Rect VirtualScreen::place_of_window(const std::string& id) const {
  const CommandResult found =
      run_command({"xdotool", "getwindowgeometry", "--shell", id}, tool_environment_, 10s);
  // Fields for which no line comes stay zero.
  Rect place{};
  std::istringstream lines(found.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const int value = std::stoi(line.substr(equals + 1));
    if (name == "X") place.x = value;
    if (name == "Y") place.y = value;
    if (name == "WIDTH") place.width = value;
    if (name == "HEIGHT") place.height = value;
  }
  return place;
}

void VirtualScreen::resize(const std::string& title, int width, int height) const {
  run_xdotool({"windowsize", find_window(title), std::to_string(width), std::to_string(height)});
}

void VirtualScreen::destroy(const std::string& title) const {
  run_xdotool({"windowclose", find_window(title)});
}

std::string VirtualScreen::window_class(const std::string& title) const {
  // When no window has the title the id is empty and std::stoul throws std::invalid_argument,
  // before any connection is opened.
  const Window window = std::stoul(find_window(title));
  Display* display = XOpenDisplay(server_.display.c_str());
  if (display == nullptr) throw std::runtime_error("cannot reach the X server");
  XClassHint hint{};
  std::string name;
  // A nonzero status means that Xlib allocated both strings; the class is copied out before they
  // are freed.
  if (XGetClassHint(display, window, &hint) != 0) {
    name = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XCloseDisplay(display);
  return name;
}

// The client message of the window manager's protocol, which xdotool cannot send.
void VirtualScreen::ask_to_close(const std::string& title) const {
  const Window window = std::stoul(find_window(title));
  Display* display = XOpenDisplay(server_.display.c_str());
  if (display == nullptr) throw std::runtime_error("cannot reach the X server");
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events that client has selected.
  XSendEvent(display, window, False, NoEventMask, &message);
  XCloseDisplay(display);  // sends it
}

Picture VirtualScreen::screenshot() const {
  const CommandResult shot =
      run_command({"import", "-window", "root", "-depth", "8", "ppm:-"}, tool_environment_, 20s);
  if (!succeeded(shot)) {
    throw std::runtime_error("import could not take a screenshot");
  }
  return Picture::from_ppm(shot.output);
}

void VirtualScreen::pause() const {
  server_.process.send_signal(SIGSTOP);
  // The signal is only sent above; the process stops a little later. Its stat line begins like
  // "1234 (Xvfb) S", and the third field becomes T once it has stopped. The file is opened anew on
  // each try to get the current state.
  const std::string stat_file = "/proc/" + std::to_string(server_pid()) + "/stat";
  const bool stopped = eventually(
      [&] {
        std::ifstream stat(stat_file);
        std::string pid, name, state;
        stat >> pid >> name >> state;  // Xvfb's name holds no space
        return state == "T";
      },
      10s);
  if (!stopped) throw std::runtime_error("the X server did not stop");
}

HeldDisplay::HeldDisplay(Connections connections) {
  // Starting from the process id lets test processes running side by side mostly begin at
  // different numbers: id 41234 starts at 6234. A number already taken makes holds fail, and the
  // next is tried.
  for (number_ = 6000 + getpid() % 1000; !holds(connections); ++number_) {
    if (number_ > 8000) throw std::runtime_error("no free display number to hold");
  }
  // The thread starts only once the socket is bound and listening. For never_answered there is
  // none, so connections are left for client_awaits_answer to accept.
  if (connections == Connections::closed_at_once || connections == Connections::answered_in_text) {
    answerer_ = std::jthread(
        [this, connections](const std::stop_token& stop) { answer_clients(stop, connections); });
  }
}

void HeldDisplay::answer_clients(const std::stop_token& stop, Connections connections) const {
  constexpr std::string_view text = "HTTP/1.1 400 Bad Request\r\n\r\n";
  while (!stop.stop_requested()) {
    pollfd connecting{socket_.get(), POLLIN, 0};
    // The short wait bounds how long a stop request can go unnoticed, and so how long destruction
    // waits for the thread.
    if (poll(&connecting, 1, 50) != 1) continue;
    // The connection closes at the end of each pass; for closed_at_once that is the whole answer.
    const UniqueFd client(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (client.get() >= 0 && connections == Connections::answered_in_text) {
      // MSG_NOSIGNAL turns a client that has already gone into an error, ignored here, where
      // SIGPIPE could end the test process.
      [[maybe_unused]] const ssize_t ignored =
          send(client.get(), text.data(), text.size(), MSG_NOSIGNAL);
    }
  }
}

// Bound but not listening, the socket refuses connections.
bool HeldDisplay::holds(Connections connections) {
  socket_ = checked_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number_);
  std::copy(name.begin(), name.end(), address.sun_path + 1);  // abstract: leading NUL
  // An abstract name is delimited by its length, not by a NUL, so counting the rest of sun_path
  // would bind a different name. For number 6234 the length is the path's offset, plus 1 for the
  // leading NUL, plus 20.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
         (connections == Connections::refused || listen(socket_.get(), 8) == 0);
}

// The timeout applies to each of the two waits, so the call can take twice as long. The accepted
// client is kept in a member so that its connection stays open after the return.
bool HeldDisplay::client_awaits_answer(Milliseconds timeout) {
  pollfd connecting{socket_.get(), POLLIN, 0};
  if (poll(&connecting, 1, static_cast<int>(timeout.count())) != 1) return false;
  client_ = checked_fd(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC), "accept");
  pollfd request{client_.get(), POLLIN, 0};
  return poll(&request, 1, static_cast<int>(timeout.count())) == 1;
}

// Not managed by any window manager (override-redirect), so it lies exactly there.
CoveringWindow::CoveringWindow(const VirtualScreen& screen, Rect place)
    : display_(XOpenDisplay(screen.display_variable().substr(sizeof("DISPLAY=") - 1).c_str())) {
  auto* display = static_cast<Display*>(display_);
  if (display == nullptr) throw std::runtime_error("cannot reach the X server");
  const int number = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, number);
  window_ = XCreateWindow(display, RootWindow(display, number), place.x, place.y,
                          static_cast<unsigned>(place.width), static_cast<unsigned>(place.height),
                          0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window_);
  // Waits until the server has handled the requests, so the window is mapped when the constructor
  // returns.
  XSync(display, False);
}

// A constructor that threw never leads here, so the connection is not null.
CoveringWindow::~CoveringWindow() {
  auto* display = static_cast<Display*>(display_);
  XDestroyWindow(display, window_);
  XCloseDisplay(display);  // sends it
}

}  // namespace e2e
