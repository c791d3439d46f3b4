// The one place where the system services meet SDL.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <utility>

#include "system/keyboard/keyboard_event.hpp"
#include "system/window_events.hpp"

namespace talvo {
namespace {

// SDL's modifier state already includes the event's own key, as the keyboard expects.
Modifiers modifiers_of(std::uint16_t sdl_mod) {
  constexpr std::array<std::pair<std::uint16_t, std::uint8_t>, 8> pairs{{
      {KMOD_LSHIFT, Modifiers::left_shift},
      {KMOD_RSHIFT, Modifiers::right_shift},
      {KMOD_LCTRL, Modifiers::left_ctrl},
      {KMOD_RCTRL, Modifiers::right_ctrl},
      {KMOD_LALT, Modifiers::left_alt},
      {KMOD_RALT, Modifiers::right_alt},
      {KMOD_CAPS, Modifiers::caps_lock},
      {KMOD_NUM, Modifiers::num_lock},
  }};
  Modifiers mods;
  for (const auto& [sdl_bit, bit] : pairs) {
    if ((sdl_mod & sdl_bit) != 0) mods.bits = static_cast<std::uint8_t>(mods.bits | bit);
  }
  return mods;
}

// SDL's scancodes are the USB usage ids.
KeyEvent key_event_of(const SDL_KeyboardEvent& key) {
  return {static_cast<std::uint16_t>(key.keysym.scancode), key.state == SDL_PRESSED,
          modifiers_of(key.keysym.mod)};
}

bool asks_to_close(const SDL_Event& event) {
  return event.type == SDL_QUIT ||
         (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

}  // namespace

void keep_signals_from_window_system() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

void pump_window_events(WindowEvents& events) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      events.key(key_event_of(event.key));
    } else if (asks_to_close(event)) {
      events.close_requested();
    }
  }
}

}  // namespace talvo
