/*
 * Holds the expected values as unsigned integers rather than floats, so that a comparison is exact
 * and tells 0 from -0. The constants are inline, so several sources can include them.
 */
#pragma once
// The figures for a start-up at 12:34:56.78, known to the bit: what every backend on
// every machine must reproduce.

#include <array>
#include <cstdint>
#include <ostream>

namespace talvo::reference {

// 12:34:56 is 45296 seconds. Singles of this size lie 1/256 apart, and .78 * 256 = 199.68 rounds
// to 200, hence .78125.
inline constexpr std::uint32_t reading_bits = 0x4730F0C8;  // 45296.78125
inline constexpr std::uint64_t widened_reading_bits = 0x40E61E1900000000;
inline constexpr std::uint32_t seeded_state = 0x5EFF00;

struct FigureBits {
  std::uint32_t state, a;
};
// Each a is 0.75 plus a quarter of state / 2^24, rounded to a single. In units of 2^-24 the first
// is 0xC00000 + 0x62A1C3 / 4 = 0xD8A870.C, rounded to 0xD8A871; the second is a tie, 0xD2A15E.8,
// and goes to the even 0xD2A15E.
inline constexpr std::array<FigureBits, 3> figures = {
    {{0x62A1C3, 0x3F58A871}, {0x4A857A, 0x3F52A15E}, {0xEA7655, 0x3F7A9D95}}};
inline constexpr std::uint32_t first_b = 0x3F7FF2E5;
// Equals 2 - 2a for the first figure's a, about 0.30736.
inline constexpr std::uint32_t first_c = 0x3E9D5E3C;

// Points 0 to 8 of the first figure: point i follows from i steps.
struct PointBits {
  std::uint32_t x, y, w;
  friend constexpr bool operator==(PointBits, PointBits) = default;
  friend std::ostream& operator<<(std::ostream& out, PointBits p) {
    return out << std::hex << std::uppercase << "x 0x" << p.x << " y 0x" << p.y << " w 0x" << p.w
               << std::dec;
  }
};
inline constexpr std::array<PointBits, 9> first_points = {{{0x00000000, 0x4141999A, 0x00000000},
                                                           {0x41418FB1, 0x4128B300, 0x4128B300},
                                                           {0x41A8AEAF, 0x40C1BA5E, 0x41913670},
                                                           {0x41C1A28D, 0xBE966E80, 0x41A654F5},
                                                           {0x41A3FB5A, 0xC0D19A64, 0x418D3BF4},
                                                           {0x4131B013, 0xC12CB468, 0x411B424C},
                                                           {0xBF8B4A25, 0xC13DC1CC, 0xBF411B94},
                                                           {0xC149C9CE, 0xC1147AB2, 0xC125E3F7},
                                                           {0xC19D2B88, 0xC06D5B28, 0xC182904C}}};

}  // namespace talvo::reference
