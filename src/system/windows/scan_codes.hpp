#pragma once
// The PC keyboard's scan codes, as Windows hands them out with each key message,
// turned into the keys the keyboard table is written for.

#include <array>
#include <cstdint>

#include "system/keyboard/keyboard_event.hpp"

namespace talvo {

// A scan code of set 1 and whether it came after the E0 prefix, as the key message's
// bits 16-23 and 24 give them.
struct ScanCode {
  std::uint8_t code;
  bool extended;
};

namespace scan_detail {

constexpr std::uint16_t letter(char c) { return static_cast<std::uint16_t>(usage::a + (c - 'a')); }

// The keys without the prefix, by scan code; 0 where a PC keyboard has none.
constexpr std::array<std::uint16_t, 0x59> plain = [] {
  std::array<std::uint16_t, 0x59> keys{};
  keys[0x01] = usage::escape;
  for (int digit = 0; digit < 10; ++digit) {
    keys[static_cast<std::size_t>(0x02 + digit)] =
        static_cast<std::uint16_t>(usage::digit_1 + digit);
  }
  const auto row = [&keys](std::size_t first, const char* letters) {
    for (std::size_t i = 0; letters[i] != '\0'; ++i) keys[first + i] = letter(letters[i]);
  };
  row(0x10, "qwertyuiop");
  row(0x1E, "asdfghjkl");
  row(0x2C, "zxcvbnm");
  keys[0x0C] = usage::minus;
  keys[0x0D] = usage::equals;
  keys[0x0E] = usage::backspace;
  keys[0x0F] = usage::tab;
  keys[0x1A] = usage::left_bracket;
  keys[0x1B] = usage::right_bracket;
  keys[0x1C] = usage::enter;
  keys[0x1D] = usage::left_ctrl;
  keys[0x27] = usage::semicolon;
  keys[0x28] = usage::apostrophe;
  keys[0x29] = usage::grave;
  keys[0x2A] = usage::left_shift;
  keys[0x2B] = usage::backslash;
  keys[0x33] = usage::comma;
  keys[0x34] = usage::period;
  keys[0x35] = usage::slash;
  keys[0x36] = usage::right_shift;
  keys[0x37] = usage::kp_multiply;
  keys[0x38] = usage::left_alt;
  keys[0x39] = usage::space;
  keys[0x3A] = usage::caps_lock;
  for (int f = 0; f < 10; ++f)
    keys[static_cast<std::size_t>(0x3B + f)] = static_cast<std::uint16_t>(usage::f1 + f);
  keys[0x45] = usage::pause;  // Windows gives Num Lock the prefix and Pause none
  keys[0x46] = usage::scroll_lock;
  constexpr std::array<std::uint16_t, 13> keypad{
      usage::kp_1 + 6, usage::kp_1 + 7, usage::kp_9,     usage::kp_minus, usage::kp_1 + 3,
      usage::kp_1 + 4, usage::kp_1 + 5, usage::kp_plus,  usage::kp_1,     usage::kp_1 + 1,
      usage::kp_1 + 2, usage::kp_0,     usage::kp_period};
  for (std::size_t i = 0; i < keypad.size(); ++i) keys[0x47 + i] = keypad[i];
  keys[0x56] = usage::non_us_backslash;
  keys[0x57] = usage::f1 + 10;
  keys[0x58] = usage::f12;
  return keys;
}();

// The keys with the prefix: the cursor block, the right-hand modifiers and the rest.
constexpr std::uint16_t extended(std::uint8_t code) {
  switch (code) {
    case 0x1C:
      return usage::kp_enter;
    case 0x1D:
      return usage::right_ctrl;
    case 0x35:
      return usage::kp_divide;
    case 0x37:
      return usage::print_screen;
    case 0x38:
      return usage::right_alt;
    case 0x45:
      return usage::num_lock;
    case 0x46:
      return usage::pause;  // Ctrl+Break
    case 0x47:
      return usage::home;
    case 0x48:
      return usage::up;
    case 0x49:
      return usage::page_up;
    case 0x4B:
      return usage::left;
    case 0x4D:
      return usage::right;
    case 0x4F:
      return usage::end;
    case 0x50:
      return usage::down;
    case 0x51:
      return usage::page_down;
    case 0x52:
      return usage::insert;
    case 0x53:
      return usage::delete_;
    case 0x5B:
      return usage::left_gui;
    case 0x5C:
      return usage::right_gui;
    default:
      return 0;
  }
}

}  // namespace scan_detail

// The key of that scan code, or 0 for one that no key of the table has.
constexpr std::uint16_t usage_of(ScanCode scan) {
  if (scan.extended) return scan_detail::extended(scan.code);
  return scan.code < scan_detail::plain.size() ? scan_detail::plain[scan.code] : 0;
}

}  // namespace talvo
