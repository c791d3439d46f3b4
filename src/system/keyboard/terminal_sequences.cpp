/*
 * Turns the bytes that follow an ESC into a key usage and its modifiers. sequence_complete judges
 * whether the bytes so far end a sequence, and key_of_sequence asks it first, so a partial
 * sequence gives no key. The first byte, the numbers and the final byte then pick one of two
 * tables and the modifiers. Nothing is kept between calls: the span holds the whole sequence each
 * time.
 */
#include "system/keyboard/terminal_sequences.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace talvo {
namespace {

// Digits and ';' lie below this range, but the introducers '[' (0x5b) and 'O' (0x4f) lie inside
// it, so the first byte must not be put to this test.
constexpr bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7e; }

// The Linux console's F1..F5 are "[[A".."[[E": its second '[' is no final byte.
bool is_console_function_key(std::span<const std::uint8_t> after_escape) {
  return after_escape.size() == 3 && after_escape[0] == '[' && after_escape[1] == '[';
}

struct Parameters {
  std::array<int, 2> values{};
  std::size_t count = 0;
};

// The numbers between the introducer and the final byte; only the first two count.
Parameters parameters_of(std::span<const std::uint8_t> between) {
  Parameters read;
  bool in_number = false;
  for (const std::uint8_t byte : between) {
    if (byte == ';') {
      in_number = false;
      continue;
    }
    if (byte < '0' || byte > '9') continue;
    // The count rises at a number's first digit, not at ';'. "15;2" gives the values 15 and 2 with
    // count 2, and "[A" leaves count 0.
    if (!in_number && read.count < read.values.size()) ++read.count;
    in_number = true;
    // The first digit has already raised the count to at least 1, so the index cannot wrap.
    int& value = read.values[read.count - 1];
    // A value above 1000 stops growing, so it ends at 10009 at most and cannot overflow.
    value = value > 1000 ? value : value * 10 + (byte - '0');  // no key has a longer one
  }
  return read;
}

// xterm's modifier parameter: one more than the bits Shift 1, Alt 2, Ctrl 4.
Modifiers modifiers_of(int parameter) {
  // A parameter of 0 or 1 means no modifiers; 6 gives bits 5, Shift and Ctrl. Higher bits are
  // ignored.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  Modifiers mods;
  if ((bits & 1) != 0) mods.bits |= Modifiers::left_shift;
  if ((bits & 2) != 0) mods.bits |= Modifiers::left_alt;
  if ((bits & 4) != 0) mods.bits |= Modifiers::left_ctrl;
  return mods;
}

struct NamedKey {
  int name;
  std::uint16_t usage;
};

// Counts on the usages of the function keys following one another from f1.
constexpr std::uint16_t function_key(int number) {
  return static_cast<std::uint16_t>(usage::f1 + number - 1);
}

// The final letters after "[" or "O".
constexpr NamedKey keys_by_letter[] = {
    {'A', usage::up},       {'B', usage::down},    {'C', usage::right},    {'D', usage::left},
    {'H', usage::home},     {'F', usage::end},     {'P', function_key(1)}, {'Q', function_key(2)},
    {'R', function_key(3)}, {'S', function_key(4)}};

// The numbers before "~", as VT220 keyboards number their keys (rxvt: 7 and 8).
constexpr NamedKey keys_by_number[] = {
    {1, usage::home},      {2, usage::insert},     {3, usage::delete_},    {4, usage::end},
    {5, usage::page_up},   {6, usage::page_down},  {7, usage::home},       {8, usage::end},
    {11, function_key(1)}, {12, function_key(2)},  {13, function_key(3)},  {14, function_key(4)},
    {15, function_key(5)}, {17, function_key(6)},  {18, function_key(7)},  {19, function_key(8)},
    {20, function_key(9)}, {21, function_key(10)}, {23, function_key(11)}, {24, function_key(12)}};

std::optional<std::uint16_t> look_up(std::span<const NamedKey> keys, int name) {
  const auto found =
      std::find_if(keys.begin(), keys.end(), [name](NamedKey key) { return key.name == name; });
  if (found == keys.end()) return std::nullopt;
  return found->usage;
}

}  // namespace

bool sequence_complete(std::span<const std::uint8_t> after_escape) {
  if (after_escape.size() < 2) return false;
  if (after_escape[0] == '[' && after_escape[1] == '[') return after_escape.size() == 3;
  // Only the last byte is looked at, so the question has to be put as each byte arrives.
  return is_final(after_escape.back());
}

std::optional<SequenceKey> key_of_sequence(std::span<const std::uint8_t> after_escape) {
  if (!sequence_complete(after_escape)) return std::nullopt;
  if (is_console_function_key(after_escape)) {
    const std::uint8_t letter = after_escape[2];
    if (letter < 'A' || letter > 'E') return std::nullopt;
    return SequenceKey{function_key(letter - 'A' + 1), {}};
  }
  const std::uint8_t introducer = after_escape.front();
  const std::uint8_t final_byte = after_escape.back();
  if (introducer != '[' && introducer != 'O') return std::nullopt;
  // A complete sequence has at least two bytes, so the subtraction cannot wrap; "[15;2~" leaves
  // "15;2".
  const Parameters read = parameters_of(after_escape.subspan(1, after_escape.size() - 2));
  // "O5P": old xterms put the modifier alone after "O".
  const bool modifier_alone = introducer == 'O' && read.count == 1;
  // In "[1;5C" the second number, 5, means Ctrl. A lone number after '[' names the key, as in
  // "[5~", so it must not be read as a modifier.
  const Modifiers mods = modifiers_of(read.count == 2  ? read.values[1]
                                      : modifier_alone ? read.values[0]
                                                       : 1);
  // "[~" has no number, looks up 0 and finds no key.
  const std::optional<std::uint16_t> key = final_byte == '~' && introducer == '['
                                               ? look_up(keys_by_number, read.values[0])
                                               : look_up(keys_by_letter, final_byte);
  if (!key) return std::nullopt;
  return SequenceKey{*key, mods};
}

}  // namespace talvo
