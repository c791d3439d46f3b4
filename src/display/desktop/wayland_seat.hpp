#pragma once
// What a Wayland compositor offers, asked before SDL meets it: SDL's Wayland driver
// crashes on a compositor that has no seat.

namespace talvo::wayland {

// Whether the compositor that the environment names (WAYLAND_DISPLAY, else the
// session's default) answers and offers no seat: no keyboard or pointer to end the
// program with. False where none answers. Asks through a connection of its own,
// closed before it returns. A compositor handed over as a descriptor (WAYLAND_SOCKET)
// is left to SDL, whose connection it is: false.
bool compositor_lacks_a_seat();

}  // namespace talvo::wayland
