// libwayland-client for the one question SDL cannot be trusted to ask itself.

#include "display/desktop/wayland_seat.hpp"

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace talvo::wayland {
namespace {

// Runs inside the roundtrip below, once for each global announced; `seats` is the caller's
// counter.
void note_global(void* seats, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::string_view(interface) == wl_seat_interface.name) ++*static_cast<int*>(seats);
}

// libwayland aborts on an event whose listener entry is null, so removals need a function too.
void pass_over_removal(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registry_listener{note_global, pass_over_removal};

}  // namespace

bool compositor_lacks_a_seat() {
  // wl_display_connect would use up that descriptor and unset the variable, leaving SDL nothing to
  // connect with.
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return false;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;
  int seats = 0;
  wl_registry* registry = wl_display_get_registry(display);
  // The roundtrip returns once the globals have been announced, so the count is complete by then.
  const bool answered = registry != nullptr &&
                        wl_registry_add_listener(registry, &registry_listener, &seats) == 0 &&
                        wl_display_roundtrip(display) >= 0;
  if (registry != nullptr) wl_registry_destroy(registry);
  wl_display_disconnect(display);
  // Zero seats after a failed roundtrip proves nothing, so that gives false.
  return answered && seats == 0;
}

}  // namespace talvo::wayland
