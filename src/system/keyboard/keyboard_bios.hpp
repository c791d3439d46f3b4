#pragma once
// What a PC keyboard BIOS with an enhanced (101/102-key) keyboard stores for a key press,
// as its extended read reports it, with the US layout.

#include <cstdint>
#include <optional>

#include "system/keyboard/keyboard_event.hpp"
#include "system/keyboard/keyboard_table.hpp"

namespace talvo {

// The keystroke that a press of the key `usage` makes under `mods`, or nothing (modifier and
// lock keys, combinations the BIOS ignores, keys a PC keyboard lacks). Composing codes
// with Alt and the keypad digits is the caller's business.
std::optional<Keystroke> translate_press(std::uint16_t usage, Modifiers mods);

// The value of a keypad digit key, whatever the locks; nothing for any other key.
constexpr std::optional<std::uint8_t> keypad_digit(std::uint16_t usage) {
  if (usage == usage::kp_0) return 0;
  if (usage < usage::kp_1 || usage > usage::kp_9) return std::nullopt;
  return static_cast<std::uint8_t>(usage - usage::kp_1 + 1);
}

}  // namespace talvo
