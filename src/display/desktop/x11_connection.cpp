// xcb for the X server's side of a failed start-up: Xlib tells no reason.

#include "display/desktop/x11_connection.hpp"

#include <fmt/format.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace talvo::x11 {
namespace {

// Where a server of this machine takes its clients: the abstract socket first, then
// the file, as xcb tries them. Gives 0, or the error that says most.
int connect_to_local_server(int display_number) {
  const std::string path = fmt::format("/tmp/.X11-unix/X{}", display_number);
  int error = 0;
  for (const bool abstract : {true, false}) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // abstract: a leading NUL
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    // A socket there that takes no connection says more than a file that is missing.
    if (!connected && (error == 0 || error == ENOENT)) error = errno;
    close(fd);
    if (connected) return 0;
  }
  return error;
}

// Whether anything takes connections for that display: only this machine's servers are
// looked for, one elsewhere is taken to be there.
std::string why_no_server(std::string_view name, const char* host, int display_number) {
  if (*host != '\0' && std::string_view(host) != "unix") return {};
  const int error = connect_to_local_server(display_number);
  if (error == 0) return {};
  return fmt::format("no X server at \"{}\": {}", name, std::strerror(error));
}

std::string why_connection_failed(std::string_view name, int screen, int error) {
  switch (error) {
    case 0:
      return {};
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return fmt::format("the X server at \"{}\" has no screen {}", name, screen);
    case XCB_CONN_ERROR:
      return fmt::format("the X server at \"{}\" refused the connection or broke it off", name);
    default:
      return fmt::format("the connection to the X server at \"{}\" failed (xcb error {})", name,
                         error);
  }
}

}  // namespace

std::string why_unreachable(const char* display_name) {
  if (display_name == nullptr) return "DISPLAY is not set: no X server is named";
  if (*display_name == '\0') return "DISPLAY is empty: no X server is named";
  char* host = nullptr;
  int display_number = 0, screen = 0;
  if (xcb_parse_display(display_name, &host, &display_number, &screen) == 0) {
    return fmt::format("DISPLAY \"{}\" is not the name of an X display", display_name);
  }
  std::string why = why_no_server(display_name, host, display_number);
  std::free(host);
  if (!why.empty()) return why;
  int screen_checked = 0;  // asked for, xcb checks that the screen exists
  xcb_connection_t* connection = xcb_connect(display_name, &screen_checked);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  return why_connection_failed(display_name, screen, error);
}

}  // namespace talvo::x11
