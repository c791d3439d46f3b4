#pragma once
// The escape sequences that terminals send for keys with no character of their own
// (cursor keys, Home, End, F1..F12), read back as the key pressed on a PC keyboard.

#include <cstdint>
#include <optional>
#include <span>

#include "system/keyboard/keyboard_event.hpp"

namespace talvo {

// The key and modifiers a sequence stands for.
struct SequenceKey {
  std::uint16_t usage;
  Modifiers mods;
};

// Whether the bytes after ESC ("[A", "[15;2~", "OP") make a whole sequence, so that
// no further byte belongs to it.
bool sequence_complete(std::span<const std::uint8_t> after_escape);

// The key a whole sequence stands for; nothing for one the PC keyboard has no key for.
std::optional<SequenceKey> key_of_sequence(std::span<const std::uint8_t> after_escape);

}  // namespace talvo
