#pragma once
// Why no X server can be reached, for a person: SDL says only that X11 is not
// available, whatever went wrong.

#include <string>

namespace talvo::x11 {

// What stops a connection to the X server that `display_name` (DISPLAY's value, or
// null when it is not set) names: no name, a name that cannot be read, no server
// there, no such screen on it, or a server that refused or broke the connection.
// Empty when a connection can be made. Asks through a connection of its own, closed
// before it returns.
std::string why_unreachable(const char* display_name);

}  // namespace talvo::x11
