/*
 * Works out the character and scan code that one key press stores, from the key's usage number and
 * the modifier state. translate_press asks row_of for the key's row, which is computed for letters
 * and function keys and copied from a constant table for the others, then picks one of its four
 * cells. An empty result means either that the key has no row or that its row stores nothing for
 * that combination; the caller can't tell which. No state is kept between calls, and Keyboard uses
 * the same path for key events and for keys decoded from terminal sequences.
 */
#include "system/keyboard/keyboard_bios.hpp"

#include <algorithm>
#include <array>

namespace talvo {
namespace {

using Cell = std::optional<Keystroke>;
// Not the same as key(0, 0x00), which is a real keystroke: Ctrl+Pause yields that one, while Pause
// alone yields this empty cell.
constexpr Cell none = std::nullopt;

// Character first, scan code second. Both are plain bytes, so a swapped pair would still compile.
constexpr Cell key(std::uint8_t character, std::uint8_t scan) { return Keystroke{character, scan}; }

// The lock that swaps a key's plain and shifted meanings.
enum class Lock : std::uint8_t { neither, caps, num };

// The table fills these fields by position, so their order must match its columns.
struct Row {
  std::uint16_t usage;
  // Also the answer when Shift and the row's lock cancel out.
  Cell plain;
  Cell shifted;
  Cell ctrl;
  Cell alt;
  // Comes last with a default so that rows no lock affects can leave it out; Shift alone then
  // decides between plain and shifted.
  Lock lock = Lock::neither;
};

// Ctrl+[ gives this same character under scan code 0x1a, so only the scan code tells it from the
// Esc key.
constexpr std::uint8_t esc = 27;

// Every key but the letters and the function keys. Choices where BIOSes differ: the 102nd
// key types \ and | under its own scan code 86 with no Ctrl or Alt form; Pause alone and
// PrtSc without Ctrl store nothing; Ctrl+Pause and Ctrl+Scroll Lock are both Break.
// clang-format off
constexpr Row rows[] = {
    // usage                  plain            shifted          ctrl             alt
    {usage::escape,            key(esc, 0x01),  key(esc, 0x01),  key(esc, 0x01),  key(0, 0x01)},
    {usage::digit_1,           key('1', 0x02),  key('!', 0x02),  none,            key(0, 0x78)},
    {usage::digit_1 + 1,       key('2', 0x03),  key('@', 0x03),  key(0, 0x03),    key(0, 0x79)},
    {usage::digit_1 + 2,       key('3', 0x04),  key('#', 0x04),  none,            key(0, 0x7a)},
    {usage::digit_1 + 3,       key('4', 0x05),  key('$', 0x05),  none,            key(0, 0x7b)},
    {usage::digit_1 + 4,       key('5', 0x06),  key('%', 0x06),  none,            key(0, 0x7c)},
    {usage::digit_1 + 5,       key('6', 0x07),  key('^', 0x07),  key(30, 0x07),   key(0, 0x7d)},
    {usage::digit_1 + 6,       key('7', 0x08),  key('&', 0x08),  none,            key(0, 0x7e)},
    {usage::digit_1 + 7,       key('8', 0x09),  key('*', 0x09),  none,            key(0, 0x7f)},
    {usage::digit_1 + 8,       key('9', 0x0a),  key('(', 0x0a),  none,            key(0, 0x80)},
    {usage::digit_0,           key('0', 0x0b),  key(')', 0x0b),  none,            key(0, 0x81)},
    {usage::minus,             key('-', 0x0c),  key('_', 0x0c),  key(31, 0x0c),   key(0, 0x82)},
    {usage::equals,            key('=', 0x0d),  key('+', 0x0d),  none,            key(0, 0x83)},
    {usage::backspace,         key(8, 0x0e),    key(8, 0x0e),    key(127, 0x0e),  key(0, 0x0e)},
    {usage::tab,               key(9, 0x0f),    key(0, 0x0f),    key(0, 0x94),    key(0, 0xa5)},
    {usage::left_bracket,      key('[', 0x1a),  key('{', 0x1a),  key(27, 0x1a),   key(0, 0x1a)},
    {usage::right_bracket,     key(']', 0x1b),  key('}', 0x1b),  key(29, 0x1b),   key(0, 0x1b)},
    {usage::enter,             key(13, 0x1c),   key(13, 0x1c),   key(10, 0x1c),   key(0, 0x1c)},
    {usage::semicolon,         key(';', 0x27),  key(':', 0x27),  none,            key(0, 0x27)},
    {usage::apostrophe,        key('\'', 0x28), key('"', 0x28),  none,            key(0, 0x28)},
    {usage::grave,             key('`', 0x29),  key('~', 0x29),  none,            key(0, 0x29)},
    {usage::backslash,         key('\\', 0x2b), key('|', 0x2b),  key(28, 0x2b),   key(0, 0x2b)},
    {usage::comma,             key(',', 0x33),  key('<', 0x33),  none,            key(0, 0x33)},
    {usage::period,            key('.', 0x34),  key('>', 0x34),  none,            key(0, 0x34)},
    {usage::slash,             key('/', 0x35),  key('?', 0x35),  none,            key(0, 0x35)},
    {usage::space,             key(' ', 0x39),  key(' ', 0x39),  key(' ', 0x39),  key(' ', 0x39)},
    {usage::non_us_backslash,  key('\\', 0x56), key('|', 0x56),  none,            none},
    {usage::print_screen,      none,            none,            key(0, 0x72),    none},
    {usage::scroll_lock,       none,            none,            key(0, 0x00),    none},
    {usage::pause,             none,            none,            key(0, 0x00),    none},
    // The separate cursor block: character 224, except with Alt.
    {usage::insert,            key(224, 0x52),  key(224, 0x52),  key(224, 0x92),  key(0, 0xa2)},
    {usage::home,              key(224, 0x47),  key(224, 0x47),  key(224, 0x77),  key(0, 0x97)},
    {usage::page_up,           key(224, 0x49),  key(224, 0x49),  key(224, 0x84),  key(0, 0x99)},
    {usage::delete_,           key(224, 0x53),  key(224, 0x53),  key(224, 0x93),  key(0, 0xa3)},
    {usage::end,               key(224, 0x4f),  key(224, 0x4f),  key(224, 0x75),  key(0, 0x9f)},
    {usage::page_down,         key(224, 0x51),  key(224, 0x51),  key(224, 0x76),  key(0, 0xa1)},
    {usage::right,             key(224, 0x4d),  key(224, 0x4d),  key(224, 0x74),  key(0, 0x9d)},
    {usage::left,              key(224, 0x4b),  key(224, 0x4b),  key(224, 0x73),  key(0, 0x9b)},
    {usage::down,              key(224, 0x50),  key(224, 0x50),  key(224, 0x91),  key(0, 0xa0)},
    {usage::up,                key(224, 0x48),  key(224, 0x48),  key(224, 0x8d),  key(0, 0x98)},
    // The keypad: plain is Num Lock off; with Alt the digit keys compose codes instead.
    {usage::kp_divide,         key('/', 0xe0),  key('/', 0xe0),  key(0, 0x95),    key(0, 0xa4)},
    {usage::kp_multiply,       key('*', 0x37),  key('*', 0x37),  key(0, 0x96),    key(0, 0x37)},
    {usage::kp_minus,          key('-', 0x4a),  key('-', 0x4a),  key(0, 0x8e),    key(0, 0x4a)},
    {usage::kp_plus,           key('+', 0x4e),  key('+', 0x4e),  key(0, 0x90),    key(0, 0x4e)},
    {usage::kp_enter,          key(13, 0xe0),   key(13, 0xe0),   key(10, 0xe0),   key(0, 0xa6)},
    {usage::kp_1,              key(0, 0x4f),    key('1', 0x4f),  key(0, 0x75),    none, Lock::num},
    {usage::kp_1 + 1,          key(0, 0x50),    key('2', 0x50),  key(0, 0x91),    none, Lock::num},
    {usage::kp_1 + 2,          key(0, 0x51),    key('3', 0x51),  key(0, 0x76),    none, Lock::num},
    {usage::kp_1 + 3,          key(0, 0x4b),    key('4', 0x4b),  key(0, 0x73),    none, Lock::num},
    {usage::kp_1 + 4,          key(0, 0x4c),    key('5', 0x4c),  key(0, 0x8f),    none, Lock::num},
    {usage::kp_1 + 5,          key(0, 0x4d),    key('6', 0x4d),  key(0, 0x74),    none, Lock::num},
    {usage::kp_1 + 6,          key(0, 0x47),    key('7', 0x47),  key(0, 0x77),    none, Lock::num},
    {usage::kp_1 + 7,          key(0, 0x48),    key('8', 0x48),  key(0, 0x8d),    none, Lock::num},
    {usage::kp_9,              key(0, 0x49),    key('9', 0x49),  key(0, 0x84),    none, Lock::num},
    {usage::kp_0,              key(0, 0x52),    key('0', 0x52),  key(0, 0x92),    none, Lock::num},
    {usage::kp_period,         key(0, 0x53),    key('.', 0x53),  key(0, 0x93),    none, Lock::num},
};
// clang-format on

// Scan codes of a to z: where each letter sits on the US board.
constexpr std::array<std::uint8_t, 26> letter_scans = {
    0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c};

// Needs a usage from a to z, which row_of checks first; anything else would index past
// letter_scans. For C (0x06) the index is 2 and the scan code 0x2e, giving 'c', 'C', 3 for Ctrl+C,
// and character 0 with Alt.
Row letter_row(std::uint16_t usage) {
  const auto index = static_cast<std::uint8_t>(usage - usage::a);
  const std::uint8_t scan = letter_scans[index];
  return {usage,
          key(static_cast<std::uint8_t>('a' + index), scan),
          key(static_cast<std::uint8_t>('A' + index), scan),
          key(static_cast<std::uint8_t>(index + 1), scan),
          key(0, scan),
          Lock::caps};
}

// F1-F10 and F11-F12 each number their plain, Shift, Ctrl and Alt forms in runs.
Row function_key_row(std::uint16_t usage) {
  // 0 for F1 up to 11 for F12.
  const int index = usage - usage::f1;
  const auto scan = [&](int first_of_ten, int first_of_two) {
    // F11 and F12 count from their own base, hence the 10 taken off: plain F12 is 133 + 11 - 10 =
    // 134, while Shift+F3 is 84 + 2 = 86. The character is 0 in every form.
    return key(0, static_cast<std::uint8_t>(index < 10 ? first_of_ten + index
                                                       : first_of_two + index - 10));
  };
  return {usage, scan(59, 133), scan(84, 135), scan(94, 137), scan(104, 139)};
}

// Returns a copy, since the computed rows exist nowhere else.
std::optional<Row> row_of(std::uint16_t usage) {
  // Letters and function keys must be caught before the search, as the table has no rows for them.
  if (usage >= usage::a && usage <= usage::z) return letter_row(usage);
  if (usage >= usage::f1 && usage <= usage::f12) return function_key_row(usage);
  // The ISO key beside Enter is the US backslash key in another place.
  const std::uint16_t wanted =
      usage == usage::non_us_hash ? std::uint16_t{usage::backslash} : usage;
  // Not std::ranges::find: the web build's standard library has no ranges yet.
  const auto row = std::find_if(std::begin(rows), std::end(rows), [wanted](const Row& candidate) {
    // Compares with the mapped usage, so the ISO key finds the backslash row and stores scan code
    // 0x2b like it.
    return candidate.usage == wanted;
  });
  // Modifier and lock keys end here. Keyboard::on_event relies on that: a repeating Alt press
  // yields nothing and so does not clear a half-typed code.
  if (row == std::end(rows)) return std::nullopt;
  return *row;
}

// Looks only at the lock the row names, so Caps Lock leaves digits alone and Num Lock leaves
// letters alone.
bool lock_on(Lock lock, Modifiers mods) {
  switch (lock) {
    case Lock::caps:
      return mods.caps_lock_on();
    case Lock::num:
      return mods.num_lock_on();
    case Lock::neither:
      return false;
  }
  return false;
}

}  // namespace

// Alt takes precedence over Ctrl, and Ctrl over Shift, as in the BIOS.
std::optional<Keystroke> translate_press(std::uint16_t usage, Modifiers mods) {
  const std::optional<Row> row = row_of(usage);
  if (!row) return std::nullopt;
  // Returned even when empty, with no fall back to the Ctrl or Shift cells. Keypad digits pressed
  // with Alt have no cell here because on_event composes them before calling.
  if (mods.alt()) return row->alt;
  // Shift and the locks no longer count from here: Ctrl+Shift+1 stores nothing rather than '!',
  // and Ctrl+A is 1 with Caps Lock on or off.
  if (mods.ctrl()) return row->ctrl;
  // Shift and the lock undo each other. With Caps Lock on, A gives 'A' and Shift+A gives 'a'; with
  // Num Lock on, keypad 7 gives '7' and with Shift the Home form, character 0 and scan code 0x47.
  return mods.shift() != lock_on(row->lock, mods) ? row->shifted : row->plain;
}

}  // namespace talvo
