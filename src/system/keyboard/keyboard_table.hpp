#pragma once
// Keystrokes as the keyboard BIOS stores them, and what a key poll makes of each.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "system/keyboard/key_string.hpp"

namespace talvo {

// One entry of the keyboard buffer: character code and scan code.
struct Keystroke {
  std::uint8_t character;
  std::uint8_t scan;
  friend constexpr bool operator==(Keystroke, Keystroke) = default;
};

namespace key_table {

using ScanSet = std::array<bool, 256>;

constexpr ScanSet scan_set(std::initializer_list<std::pair<int, int>> ranges) {
  ScanSet set{};
  for (auto [first, last] : ranges) {
    for (int scan = first; scan <= last; ++scan) set[static_cast<std::size_t>(scan)] = true;
  }
  return set;
}

// Character-0 keystrokes that come through as 0 and the scan code.
inline constexpr ScanSet extended_keys = scan_set({
    {3, 3},      // Ctrl+2
    {15, 15},    // Shift+Tab
    {16, 25},    // Alt+Q..P
    {30, 38},    // Alt+A..L
    {44, 50},    // Alt+Z..M
    {59, 68},    // F1..F10
    {71, 73},    // Home, Up, Page Up
    {75, 75},    // Left
    {77, 77},    // Right
    {79, 83},    // End, Down, Page Down, Insert, Delete
    {84, 113},   // F1..F10 with Shift, Ctrl, Alt
    {114, 114},  // Ctrl+PrtSc
    {115, 119},  // Ctrl+Left, Right, End, Page Down, Home
    {120, 131},  // Alt+1..0, Alt+hyphen, Alt+equals
    {132, 132},  // Ctrl+Page Up
    {133, 140},  // F11, F12 alone and with Shift, Ctrl, Alt
});

// Scan codes that the separate cursor block sends along with character 224.
inline constexpr ScanSet cursor_block_keys = scan_set({
    {71, 73},    // Home, Up, Page Up
    {75, 75},    // Left
    {77, 77},    // Right
    {79, 83},    // End, Down, Page Down, Insert, Delete
    {115, 119},  // Ctrl+Left, Right, End, Page Down, Home
    {132, 132},  // Ctrl+Page Up
    {141, 141},  // Ctrl+Up
    {145, 147},  // Ctrl+Down, Insert, Delete
});

// The marker characters of extended keys; typed by themselves they mean nothing.
constexpr bool is_extended_marker(std::uint8_t character) {
  return character == 224 || character == 240;
}

}  // namespace key_table

// Ctrl+Break: the poll passes over it and looks at the next keystroke.
constexpr bool is_skipped(Keystroke key) { return key.character == 0 && key.scan == 0; }

// The key string of a keystroke that is not skipped; empty when it is dropped.
constexpr KeyString key_string_of(Keystroke key) {
  if (key_table::is_extended_marker(key.character)) {
    if (!key_table::cursor_block_keys[key.scan]) return {};
    key.character = 0;
  }
  if (key.character == 0) {
    return key_table::extended_keys[key.scan] ? KeyString{0, key.scan} : KeyString{};
  }
  return key.character == 253 ? KeyString{} : KeyString{key.character};
}

}  // namespace talvo
