/*
 * Checks parse_real and real_text against fixed tables, then against each other over patterns from
 * the whole range of Real. Outcomes go to the caller's Report, and values are compared as bits, so
 * that "-0" must keep its sign.
 */
#include "decimal_check.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "figure/real.hpp"
#include "system/figure_text/figure_text.hpp"

namespace talvo::portable {
namespace {

struct Reading {
  std::string_view text;
  std::optional<std::uint32_t> bits;  // none: refused
};

// Ties to even, a sum just above a tie that a detour through double would round down,
// the ends of the range, and what is not a plain decimal.
constexpr std::array<Reading, 22> readings = {{
    {"0.9998", 0x3F7FF2E5},
    {"12.1", 0x4141999A},
    {"-30", 0xC1F00000},
    {"+.5", 0x3F000000},
    {"3.", 0x40400000},
    {"-0", 0x80000000},
    {"1.000000059604644775390625", 0x3F800000},
    {"1.000000178813934326171875", 0x3F800002},
    {"1.0000000596046447763", 0x3F800001},
    {"1e-45", 0x00000001},
    {"7e-46", 0x00000000},
    {"3.4028235E38", 0x7F7FFFFF},
    {"3.5e38", std::nullopt},
    {"", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"1e", std::nullopt},
    {"1.2.3", std::nullopt},
    {"0x1p3", std::nullopt},
    {"inf", std::nullopt},
    {" 1", std::nullopt},
    {"1,2", std::nullopt},
}};

struct Writing {
  std::uint32_t bits;
  std::string_view text;
};

// Each text has just enough digits to read back alike: 1e-45 suffices for the least denormal,
// about 1.4e-45, because it lies above half of it, about 7.006e-46.
constexpr std::array<Writing, 5> writings = {{
    {0x3F7FF2E5, "0.9998"},
    {0x4141999A, "12.1"},
    {0x3DCCCCCD, "0.1"},
    {0x80000000, "-0"},
    {0x00000001, "1e-45"},
}};

std::string shown(std::optional<Real> value) {
  return value ? fmt::format("0x{:08X}", real_bits(*value)) : "refused";
}

void check_readings(Report& report) {
  for (const Reading& reading : readings) {
    const std::optional<Real> value = parse_real(reading.text);
    // A refusal must come back empty; any number read from such a text fails the check.
    const bool ok = reading.bits ? value && real_bits(*value) == *reading.bits : !value;
    report.expect(ok, [&] {
      const std::string expected =
          reading.bits ? fmt::format("0x{:08X}", *reading.bits) : std::string("refused");
      return fmt::format("\"{}\" read as {}, expected {}", reading.text, shown(value), expected);
    });
  }
}

void check_writings(Report& report) {
  for (const Writing& writing : writings) {
    const std::string text = real_text(real_from_bits(writing.bits));
    report.expect(text == writing.text, [&] {
      return fmt::format("0x{:08X} written as {}, expected {}", writing.bits, text, writing.text);
    });
  }
}

// Patterns spread over every exponent and both signs.
void check_round_trips(Report& report) {
  // Step k gives k in both 16-bit halves, so the 65,536 patterns take in every upper half (sign,
  // exponent and leading fraction bits) while the low bits vary too, ending exactly on 0xFFFFFFFF.
  constexpr std::uint32_t stride = 0x10001;
  // The counter needs 64 bits: a 32-bit one could never exceed the limit and the loop would not
  // end.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += stride) {
    const Real r = real_from_bits(static_cast<std::uint32_t>(bits));
    // Infinities and NaNs have no decimal to read back; parse_real refuses "inf".
    if (!std::isfinite(r)) continue;
    const std::string text = real_text(r);
    const std::optional<Real> back = parse_real(text);
    // Passes go uncounted here, so the summary's passed total does not show how many patterns were
    // tried.
    if (back && real_bits(*back) == real_bits(r)) continue;
    report.expect(false, [&] {
      return fmt::format("0x{:08X} written as {} reads {}", real_bits(r), text, shown(back));
    });
  }
}

}  // namespace

void check_decimal_text(Report& report) {
  check_readings(report);
  check_writings(report);
  check_round_trips(report);
}

}  // namespace talvo::portable
