/*
 * Drives the keyboard by window key events, by bytes from a terminal and by keystrokes pushed
 * straight into its buffer, and compares the key strings that polling gives back. Small helpers
 * build event scripts that are joined with + and fed whole before the first poll. A key string is
 * one character code, or 0 and a scan code, or empty. Empty stands both for a keystroke that was
 * dropped and for no keystroke at all, so some tests also look at has_waiting or at the key that
 * follows. One test pushes from a second thread while the first polls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "system/keyboard/keyboard.hpp"

namespace talvo {

// Codes are printed as numbers because a stream would write a std::uint8_t as a character, and
// many codes here are control codes. Cursor up shows as {0,72}.
void PrintTo(const KeyString& string, std::ostream* out) {
  *out << '{';
  for (std::size_t i = 0; i < string.size(); ++i) *out << (i ? "," : "") << int{string[i]};
  *out << '}';
}

namespace {

constexpr Modifiers shift{Modifiers::left_shift};
constexpr Modifiers ctrl{Modifiers::right_ctrl};
constexpr Modifiers alt{Modifiers::left_alt};
constexpr Modifiers caps{Modifiers::caps_lock};
constexpr Modifiers num{Modifiers::num_lock};

constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return {static_cast<std::uint8_t>(a.bits | b.bits)};
}

struct Script {
  std::vector<KeyEvent> events;
  friend Script operator+(Script a, const Script& b) {
    a.events.insert(a.events.end(), b.events.begin(), b.events.end());
    return a;
  }
};

// A key pressed and let go while `mods` stay as they are.
Script type(std::uint16_t usage, Modifiers mods = {}) {
  return {{{usage, true, mods}, {usage, false, mods}}};
}

// A modifier or lock key by itself, repeating while held.
Script alone(std::uint16_t usage, Modifiers while_held) {
  // The second press without a release between them is the repeat; the release carries no
  // modifiers at all.
  return {{{usage, true, while_held}, {usage, true, while_held}, {usage, false, {}}}};
}

// Left Alt held over keypad keys, then let go.
Script alt_code(std::initializer_list<std::uint16_t> keys, Modifiers locks = {}) {
  // The modifiers of an event count the key it reports: Alt is set on its own press and clear on
  // its own release. The locks stay through the whole script.
  Script script{{{usage::left_alt, true, alt | locks}}};
  for (std::uint16_t key : keys) script = script + type(key, alt | locks);
  return script + Script{{{usage::left_alt, false, locks}}};
}

KeyString chr(std::uint8_t character) { return KeyString{character}; }
KeyString ext(std::uint8_t scan) { return KeyString{0, scan}; }
// Equal to what an empty buffer gives. In AltEnterThenLetter the dropped key still costs one poll
// before the letter comes, which sets it apart from a skipped key, where the first poll gives the
// letter.
const KeyString dropped{};

// Takes 0 to 9. Zero has a constant of its own because it does not come before 1 in the usage
// order; kp(3) is kp_1 + 2.
constexpr std::uint16_t kp(int digit) {
  return static_cast<std::uint16_t>(digit == 0 ? usage::kp_0 : usage::kp_1 + digit - 1);
}
constexpr std::uint16_t digit(int value) {
  return static_cast<std::uint16_t>(value == 0 ? usage::digit_0 : usage::digit_1 + value - 1);
}
// Counts on a lower-case argument and on the letters following one another in both codes: 'c'
// gives a + 2.
constexpr std::uint16_t letter(char c) { return static_cast<std::uint16_t>(usage::a + c - 'a'); }
constexpr std::uint16_t fkey(int n) { return static_cast<std::uint16_t>(usage::f1 + n - 1); }

// The name becomes part of the GoogleTest test name, so it must be unique in the table and made of
// letters, digits and underscores.
struct Case {
  std::string name;
  Script script;
  std::vector<KeyString> polls;  // after them no keystroke waits
};

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

// Alt codes are read in decimal and kept modulo 256: 321 leaves 65, an A, and 256 leaves 0, which
// stores nothing. With two Alts down the code waits until both are up: 666 less 512 is 154.
// Another key in the middle throws away the digits so far: 6, Alt+B, 6, 6 gives scan code 48 and
// then 66, a B, where keeping the first 6 would have given 154.
const Case cases[] = {
    // One byte: the character code.
    {"Letter", type(letter('a')), {chr('a')}},
    {"ShiftLetter", type(letter('q'), shift), {chr('Q')}},
    {"CapsLockLetter", type(letter('z'), caps), {chr('Z')}},
    {"CapsLockShiftLetter", type(letter('m'), caps | shift), {chr('m')}},
    {"CapsLockLeavesDigits", type(digit(1), caps), {chr('1')}},
    {"ShiftDigit", type(digit(2), shift), {chr('@')}},
    {"ShiftPunctuation", type(usage::slash, shift), {chr('?')}},
    {"IsoHashKeyIsBackslash", type(usage::non_us_hash), {chr('\\')}},
    {"IsoExtraKeyShifted", type(usage::non_us_backslash, shift), {chr('|')}},
    {"Space", type(usage::space), {chr(' ')}},
    {"Enter", type(usage::enter), {chr(13)}},
    {"Escape", type(usage::escape), {chr(27)}},
    {"Tab", type(usage::tab), {chr(9)}},
    {"Backspace", type(usage::backspace), {chr(8)}},
    {"CtrlC", type(letter('c'), ctrl), {chr(3)}},
    {"CtrlZ", type(letter('z'), ctrl | shift), {chr(26)}},
    {"CtrlLeftBracket", type(usage::left_bracket, ctrl), {chr(27)}},
    {"CtrlBackslash", type(usage::backslash, ctrl), {chr(28)}},
    {"CtrlRightBracket", type(usage::right_bracket, ctrl), {chr(29)}},
    {"Ctrl6", type(digit(6), ctrl), {chr(30)}},
    {"CtrlMinus", type(usage::minus, ctrl), {chr(31)}},
    {"CtrlEnter", type(usage::enter, ctrl), {chr(10)}},
    {"CtrlBackspace", type(usage::backspace, ctrl), {chr(127)}},
    {"KeypadDigitWithNumLock", type(kp(8), num), {chr('8')}},
    {"KeypadDigitShiftedWithoutNumLock", type(kp(3), shift), {chr('3')}},
    {"KeypadEnter", type(usage::kp_enter), {chr(13)}},
    {"KeypadDivide", type(usage::kp_divide), {chr('/')}},
    {"AltKeypadCode", alt_code({kp(6), kp(5)}), {chr('A')}},
    {"AltKeypadCodeModulo256", alt_code({kp(3), kp(2), kp(1)}, num), {chr('A')}},
    // Two bytes: 0 and the scan code.
    {"F1", type(fkey(1)), {ext(59)}},
    {"F10", type(fkey(10)), {ext(68)}},
    {"F11", type(fkey(11)), {ext(133)}},
    {"ShiftF1", type(fkey(1), shift), {ext(84)}},
    {"ShiftF12", type(fkey(12), shift), {ext(136)}},
    {"CtrlF5", type(fkey(5), ctrl), {ext(98)}},
    {"CtrlF12", type(fkey(12), ctrl), {ext(138)}},
    {"AltF10", type(fkey(10), alt), {ext(113)}},
    {"AltF11", type(fkey(11), alt), {ext(139)}},
    {"AltA", type(letter('a'), alt), {ext(30)}},
    {"CtrlAltZ", type(letter('z'), alt | ctrl), {ext(44)}},
    {"AltDigits", type(digit(1), alt) + type(digit(0), alt), {ext(120), ext(129)}},
    {"AltMinusEquals", type(usage::minus, alt) + type(usage::equals, alt), {ext(130), ext(131)}},
    {"CursorBlockUp", type(usage::up), {ext(72)}},
    {"CursorBlockShifted", type(usage::home, shift | num), {ext(71)}},
    {"CursorBlockOthers",
     type(usage::end) + type(usage::page_up) + type(usage::page_down) + type(usage::insert) +
         type(usage::delete_) + type(usage::left) + type(usage::right) + type(usage::down),
     {ext(79), ext(73), ext(81), ext(82), ext(83), ext(75), ext(77), ext(80)}},
    {"CtrlCursorBlock",
     type(usage::left, ctrl) + type(usage::right, ctrl) + type(usage::home, ctrl) +
         type(usage::end, ctrl) + type(usage::page_up, ctrl) + type(usage::page_down, ctrl),
     {ext(115), ext(116), ext(119), ext(117), ext(132), ext(118)}},
    {"KeypadUpWithoutNumLock", type(kp(8)), {ext(72)}},
    {"KeypadInsertShiftedWithNumLock", type(kp(0), num | shift), {ext(82)}},
    {"CtrlKeypadLeft", type(kp(4), ctrl | num), {ext(115)}},
    {"ShiftTab", type(usage::tab, shift), {ext(15)}},
    {"CtrlPrintScreen", type(usage::print_screen, ctrl), {ext(114)}},
    {"Ctrl2", type(digit(2), ctrl), {ext(3)}},
    // Dropped: the poll takes the keystroke and returns the empty string.
    {"AltEnterThenLetter", type(usage::enter, alt) + type(letter('a')), {dropped, chr('a')}},
    {"AltBackspace", type(usage::backspace, alt), {dropped}},
    {"AltEscape", type(usage::escape, alt), {dropped}},
    {"AltPunctuation", type(usage::semicolon, alt) + type(usage::slash, alt), {dropped, dropped}},
    {"AltCursorBlock", type(usage::up, alt), {dropped}},
    {"CtrlUpDown", type(usage::up, ctrl) + type(usage::down, ctrl), {dropped, dropped}},
    {"CtrlTab", type(usage::tab, ctrl), {dropped}},
    {"CtrlInsertDelete",
     type(usage::insert, ctrl) + type(usage::delete_, ctrl),
     {dropped, dropped}},
    {"CtrlKeypadUp", type(kp(8), ctrl), {dropped}},
    {"KeypadCentre", type(kp(5)), {dropped}},
    {"AltKeypadMinus", type(usage::kp_minus, alt), {dropped}},
    {"AltKeypadCode253", alt_code({kp(2), kp(5), kp(3)}), {dropped}},
    {"AltKeypadCode224", alt_code({kp(2), kp(2), kp(4)}), {dropped}},
    {"AltKeypadCode240", alt_code({kp(2), kp(4), kp(0)}), {dropped}},
    // Skipped: the poll passes over it.
    {"CtrlBreakThenLetter", type(usage::pause, ctrl) + type(letter('a')), {chr('a')}},
    {"CtrlScrollLockIsBreak", type(usage::scroll_lock, ctrl) + type(letter('b')), {chr('b')}},
    // Nothing reaches the buffer.
    {"ShiftAlone", alone(usage::left_shift, shift), {}},
    {"CtrlAlone", alone(usage::right_ctrl, ctrl), {}},
    {"AltAlone", alone(usage::left_alt, alt), {}},
    {"LocksAlone",
     alone(usage::caps_lock, caps) + alone(usage::num_lock, num) + type(usage::scroll_lock),
     {}},
    {"PrintScreenAlone", type(usage::print_screen), {}},
    {"CtrlWithoutControlCode", type(digit(1), ctrl) + type(usage::semicolon, ctrl), {}},
    {"AltKeypadCodeZero", alt_code({kp(2), kp(5), kp(6)}), {}},
    // Order and composition.
    {"TwoWaitingInOrder", type(letter('a')) + type(letter('b')), {chr('a'), chr('b')}},
    {"RightAltComposesToo",
     Script{{{usage::right_alt, true, Modifiers{Modifiers::right_alt}}}} +
         type(kp(9), Modifiers{Modifiers::right_alt}) +
         type(kp(7), Modifiers{Modifiers::right_alt}) + Script{{{usage::right_alt, false, {}}}},
     {chr('a')}},
    {"CodeWaitsForTheLastAlt",
     Script{{{usage::left_alt, true, alt},
             {usage::right_alt, true, Modifiers{Modifiers::left_alt | Modifiers::right_alt}}}} +
         type(kp(6), alt) + type(kp(6), alt) + Script{{{usage::right_alt, false, alt}}} +
         type(kp(6), alt) + Script{{{usage::left_alt, false, {}}}},
     {chr(154)}},
    {"OtherKeyBreaksOffCode",
     Script{{{usage::left_alt, true, alt}}} + type(kp(6), alt) + type(letter('b'), alt) +
         type(kp(6), alt) + type(kp(6), alt) + Script{{{usage::left_alt, false, {}}}},
     {ext(48), chr('B')}},
};

class KeyboardTable : public testing::TestWithParam<Case> {};

// All events go in before the first poll, so a case must not leave more keystrokes waiting than
// the buffer's fifteen. The last two checks catch a keystroke too many: has_waiting must be false
// and one more poll must give nothing.
TEST_P(KeyboardTable, TypesTheKeyStrings) {
  Keyboard keyboard;
  for (const KeyEvent& event : GetParam().script.events) keyboard.on_event(event);
  for (const KeyString& expected : GetParam().polls) EXPECT_EQ(keyboard.poll(), expected);
  EXPECT_FALSE(keyboard.has_waiting());
  EXPECT_EQ(keyboard.poll(), KeyString{});
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardTable, testing::ValuesIn(cases),
                         [](const auto& test) { return test.param.name; });

// Entries no key event here produces, but that a keyboard BIOS may store.
TEST(KeyTable, TakesMarkedCursorKeysByTheirScanCodesAlone) {
  // A Keystroke is the character and then the scan code. Characters 224 and 240 mark cursor keys:
  // 0x48 is 72, the scan code of Up, so the pair becomes 0 and 72. Under such a mark 0x1e is
  // dropped, though 30 is the scan code that Alt+A returns in the table above.
  const struct {
    Keystroke key;
    KeyString expected;
  } entries[] = {
      {{240, 0x48}, ext(72)},  // Up
      {{240, 0x8d}, dropped},  // Ctrl+Up
      {{224, 0x1e}, dropped},  // not a cursor key
  };
  for (const auto& [key, expected] : entries) EXPECT_EQ(key_string_of(key), expected);
}

TEST(KeyBuffer, KeepsFifteenInOrderAcrossItsEndAndLosesTheSixteenth) {
  KeyBuffer buffer;
  // Ten keys in and out move the place of the next key on, so the sixteen that follow run over the
  // buffer's end. They are a to p, and the polls must give a to o: when the buffer is full the
  // newest key is lost, not the oldest.
  for (std::uint8_t i = 0; i < 10; ++i) buffer.push({'#', 0x04});
  while (!buffer.empty()) buffer.poll();
  for (std::uint8_t i = 0; i < 16; ++i) buffer.push({static_cast<std::uint8_t>('a' + i), 0x1e});
  for (std::uint8_t i = 0; i < 15; ++i)
    EXPECT_EQ(buffer.poll(), KeyString{static_cast<std::uint8_t>('a' + i)});
  EXPECT_TRUE(buffer.empty());
}

// The one-load look that a poller may skip the poll on says false only when the poll
// would find nothing: never while a key waits behind the one taken, and never again
// once held up.
TEST(KeyBuffer, IsWorthAPollWhileAKeyWaitsOrWhenHeld) {
  KeyBuffer buffer;
  EXPECT_FALSE(buffer.worth_a_poll());
  buffer.push({'a', 0x1e});
  buffer.push({'b', 0x30});
  EXPECT_TRUE(buffer.worth_a_poll());
  EXPECT_EQ(buffer.poll(), chr('a'));
  EXPECT_TRUE(buffer.worth_a_poll());
  EXPECT_EQ(buffer.poll(), chr('b'));
  EXPECT_FALSE(buffer.worth_a_poll());
  // From here on the look stays true with nothing to take, and the empty poll in between does not
  // lower it again.
  buffer.hold_looking();
  EXPECT_EQ(buffer.poll(), KeyString{});
  EXPECT_TRUE(buffer.worth_a_poll());
}

// Keys pushed by another thread as the poller takes the notice down are all seen.
TEST(KeyBuffer, NoKeyPushedFromAnotherThreadGoesUnnoticed) {
  constexpr int keys = 20'000;
  KeyBuffer buffer;
  std::atomic<int> taken{0};
  std::thread typist([&] {
    for (int i = 0; i < keys; ++i) {
      // After a push the typist waits until that key is taken, so at most one key waits and none
      // is lost to a full buffer. The next push then comes just as the poller may be lowering the
      // notice.
      buffer.push({static_cast<std::uint8_t>('a' + i % 26), 0x1e});
      while (taken.load() == i) std::this_thread::yield();
    }
  });
  int out_of_order = 0;
  for (int i = 0; i < keys; ++i) {
    KeyString key;
    // Goes round for as long as the look says false, so a missed notice would show as a test that
    // hangs, not as a failed check.
    while (key.empty()) {
      if (buffer.worth_a_poll()) key = buffer.poll();
    }
    out_of_order += key != chr(static_cast<std::uint8_t>('a' + i % 26));
    taken.store(i + 1);
  }
  typist.join();
  EXPECT_EQ(out_of_order, 0);
}

// Bytes typed at a terminal go by the same table: NUL is Ctrl+2 there, and the
// dropped codes stay dropped, each poll taking one byte.
TEST(Keyboard, TakesBytesTypedAtATerminalByTheTable) {
  // 27 is followed by 0, which opens no escape sequence, so it comes out as the Esc key without
  // any report of a pause in the typing.
  const struct {
    std::uint8_t byte;
    KeyString expected;
  } bytes[] = {{'q', chr('q')}, {3, chr(3)},    {27, chr(27)},  {0, ext(3)},
               {253, dropped},  {224, dropped}, {240, dropped}, {255, chr(255)}};
  Keyboard keyboard;
  for (const auto& typed : bytes) keyboard.on_typed(typed.byte);
  for (const auto& typed : bytes) EXPECT_EQ(keyboard.poll(), typed.expected) << int{typed.byte};
  EXPECT_FALSE(keyboard.has_waiting());
}

TEST(Keyboard, DiscardsWhatWaits) {
  Keyboard keyboard;
  for (const KeyEvent& event : (type(letter('a')) + type(fkey(1))).events) keyboard.on_event(event);
  EXPECT_TRUE(keyboard.has_waiting());
  keyboard.discard_waiting();
  EXPECT_FALSE(keyboard.has_waiting());
  EXPECT_EQ(keyboard.poll(), KeyString{});
}

}  // namespace
}  // namespace talvo

namespace talvo {
namespace {

// The pause settles what is still open: an ESC at the end becomes the Esc key, and a sequence cut
// short becomes the bytes typed. A C string passed here ends at its first NUL, so a 0 cannot be
// sent that way.
void type_at_terminal(Keyboard& keyboard, std::string_view bytes) {
  for (const char byte : bytes) keyboard.on_typed(static_cast<std::uint8_t>(byte));
  keyboard.on_typing_paused();
}

// Stops at the first empty string, which may be a dropped key as well as an empty buffer, so keys
// behind a dropped one are not collected.
std::vector<KeyString> polled(Keyboard& keyboard) {
  std::vector<KeyString> strings;
  for (KeyString string = keyboard.poll(); !string.empty(); string = keyboard.poll()) {
    strings.push_back(string);
  }
  return strings;
}

// Keys without a character come from a terminal as escape sequences, as xterm, VT220
// terminals and the Linux console send them: each is the key string the window gives.
TEST(Keyboard, ReadsTerminalKeySequencesAsTheWindowsKeys) {
  // The number after the semicolon, less one, is a set of modifier bits: 1 Shift, 2 Alt, 4 Ctrl.
  // So ESC [1;5D is Left with Ctrl, since 5 - 1 = 4. The numbers before ~ have gaps: 15 is F5 and
  // 17 is F6.
  const struct {
    const char* sent;
    std::uint16_t usage;
    Modifiers mods;
  } keys[] = {
      {"\x1b[A", usage::up, {}},         {"\x1bOA", usage::up, {}},
      {"\x1b[B", usage::down, {}},       {"\x1b[C", usage::right, {}},
      {"\x1bOD", usage::left, {}},       {"\x1b[H", usage::home, {}},
      {"\x1bOF", usage::end, {}},        {"\x1b[1~", usage::home, {}},
      {"\x1b[4~", usage::end, {}},       {"\x1b[2~", usage::insert, {}},
      {"\x1b[3~", usage::delete_, {}},   {"\x1b[5~", usage::page_up, {}},
      {"\x1b[6~", usage::page_down, {}}, {"\x1bOP", usage::f1, {}},
      {"\x1bOS", usage::f1 + 3, {}},     {"\x1b[[A", usage::f1, {}},
      {"\x1b[[E", usage::f1 + 4, {}},    {"\x1b[11~", usage::f1, {}},
      {"\x1b[15~", usage::f1 + 4, {}},   {"\x1b[17~", usage::f1 + 5, {}},
      {"\x1b[21~", usage::f1 + 9, {}},   {"\x1b[23~", usage::f1 + 10, {}},
      {"\x1b[24~", usage::f12, {}},      {"\x1b[1;5D", usage::left, ctrl},
      {"\x1b[1;2P", usage::f1, shift},   {"\x1bO2Q", usage::f1 + 1, shift},
      {"\x1b[24;3~", usage::f12, alt},   {"\x1b[5;5~", usage::page_up, ctrl},
  };
  for (const auto& key : keys) {
    // The window's answer serves as the expected one, so no key strings are spelled out here and
    // the two ways in are held to the same result.
    Keyboard terminal, window;
    type_at_terminal(terminal, key.sent);
    for (const KeyEvent& event : type(key.usage, key.mods).events) window.on_event(event);
    const std::vector<KeyString> expected = polled(window);
    // A key that the window drops would leave both lists empty and equal, so exactly one string is
    // required first. The message starts after the ESC, which a terminal would act on.
    ASSERT_EQ(expected.size(), 1U) << key.sent + 1;
    EXPECT_EQ(polled(terminal), expected) << key.sent + 1;
  }
}

// Which of them are keys, and what the Esc key is: an ESC with no sequence after it.
TEST(Keyboard, TellsTheEscKeyFromTheStartOfASequence) {
  // A second ESC settles the first as the Esc key and may open a sequence itself. A whole sequence
  // of no known key vanishes, while an unfinished or overlong one comes back byte by byte. The
  // last one has fifteen bytes, as many keys as the buffer holds, so a longer one could not be
  // checked whole here.
  const struct {
    const char* sent;
    std::vector<KeyString> expected;
  } sequences[] = {
      {"\x1b[A", {ext(72)}},
      {"\x1bOP", {ext(59)}},
      {"\x1b", {chr(27)}},
      {"\x1b\x1b[D", {chr(27), ext(75)}},
      {"\x1bx", {chr(27), chr('x')}},
      {"a\x1b", {chr('a'), chr(27)}},
      // Cut short before its end: what was typed.
      {"\x1b[1", {chr(27), chr('['), chr('1')}},
      // Of no key a PC keyboard has (bracketed paste, focus, F13).
      {"\x1b[200~q", {chr('q')}},
      {"\x1b[I", {}},
      {"\x1b[25~", {}},
      // Longer than any key's: what was typed.
      {"\x1b[1;2;3;4;5;6;7",
       {chr(27), chr('['), chr('1'), chr(';'), chr('2'), chr(';'), chr('3'), chr(';'), chr('4'),
        chr(';'), chr('5'), chr(';'), chr('6'), chr(';'), chr('7')}},
  };
  for (const auto& typed : sequences) {
    Keyboard keyboard;
    type_at_terminal(keyboard, typed.sent);
    EXPECT_EQ(polled(keyboard), typed.expected) << typed.sent + 1;
  }
}

}  // namespace
}  // namespace talvo
