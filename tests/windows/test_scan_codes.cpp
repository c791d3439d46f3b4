// The Windows key messages' scan codes turned into the keys of the keyboard table: a
// PC keyboard BIOS reports the same scan codes, so every key that makes a keystroke
// must come back with the scan code it went in with.

#include <gtest/gtest.h>

#include <optional>

#include "system/keyboard/keyboard_bios.hpp"
#include "system/windows/scan_codes.hpp"

namespace talvo {
namespace {

// F11 and F12 came after the BIOS's scan codes were fixed, and have codes of their
// own; the keypad's Enter and / report E0 in place of a scan code.
constexpr std::uint8_t bios_scan(ScanCode scan) {
  if (!scan.extended && scan.code == 0x57) return 0x85;
  if (!scan.extended && scan.code == 0x58) return 0x86;
  if (scan.extended && (scan.code == 0x1C || scan.code == 0x35)) return 0xE0;
  return scan.code;
}

TEST(ScanCodes, EveryKeyThatTypesComesBackWithItsScanCode) {
  int typed = 0;
  for (const bool extended : {false, true}) {
    for (int code = 1; code < 0x80; ++code) {
      const ScanCode scan{static_cast<std::uint8_t>(code), extended};
      const std::uint16_t key = usage_of(scan);
      if (key == 0) continue;
      const std::optional<Keystroke> keystroke = translate_press(key, {});
      if (!keystroke) continue;
      ++typed;
      EXPECT_EQ(keystroke->scan, bios_scan(scan))
          << "scan code 0x" << std::hex << code << (extended ? " after E0" : "");
    }
  }
  // The letters, digits, punctuation, F1-F12, the keypad and the cursor block.
  EXPECT_GE(typed, 90);
}

TEST(ScanCodes, KeysAsTheTableSpellsThem) {
  const struct {
    ScanCode scan;
    std::uint16_t key;
  } cases[] = {
      {{0x1E, false}, usage::a},
      {{0x10, false}, usage::a + ('q' - 'a')},
      {{0x2C, false}, usage::z},
      {{0x0B, false}, usage::digit_0},
      {{0x3B, false}, usage::f1},
      {{0x58, false}, usage::f12},
      {{0x48, true}, usage::up},
      {{0x48, false}, usage::kp_1 + 7},
      {{0x52, false}, usage::kp_0},
      {{0x53, true}, usage::delete_},
      {{0x1C, true}, usage::kp_enter},
      {{0x1D, true}, usage::right_ctrl},
      {{0x45, true}, usage::num_lock},
      {{0x45, false}, usage::pause},
      {{0x46, true}, usage::pause},
      {{0x56, false}, usage::non_us_backslash},
      {{0x59, false}, 0},
      {{0x10, true}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(usage_of(c.scan), c.key) << "scan code 0x" << std::hex << int{c.scan.code};
  }
}

}  // namespace
}  // namespace talvo
