#pragma once
// What a Wayland compositor offers, asked before SDL meets it: SDL's Wayland driver
// crashes on a compositor that has no seat.

namespace talvo::wayland {

enum class Seat { no_compositor, offered, missing };

// Whether the compositor that the environment names (WAYLAND_DISPLAY, else the
// session's default) offers a seat: a keyboard or pointer to end the program with.
// Asks through a connection of its own, closed before it returns. A compositor handed
// over as a descriptor (WAYLAND_SOCKET) is left to SDL, whose connection it is.
Seat compositor_seat();

}  // namespace talvo::wayland
