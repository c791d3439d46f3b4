#pragma once
// Figures known to the bit for start-ups at chosen times of day: what every backend on
// every machine must reproduce. The orbit tests, the trace tool's test and the
// portable self-check all read them here; plain C++, so that any target builds it.

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace talvo::reference {

struct FigureBits {
  std::uint32_t state, a, c;
};

struct StartUp {
  std::string_view time;     // as the trace tool's --time takes it
  std::string_view reading;  // the clock reading, exactly, in decimal
  std::uint32_t reading_bits;
  std::uint64_t widened_bits;  // the reading widened to double, which seeds the generator
  std::uint32_t seeded_state;
  std::span<const FigureBits> figures;  // the first figures, in order
};

inline constexpr std::array<FigureBits, 3> figures_at_12_34_56_78 = {
    {{0x62A1C3, 0x3F58A871, 0x3E9D5E3C},
     {0x4A857A, 0x3F52A15E, 0x3EB57A88},
     {0xEA7655, 0x3F7A9D95, 0x3D2C4D60}}};
inline constexpr std::array<FigureBits, 1> figures_at_midnight = {
    {{0xC39EC3, 0x3F70E7B1, 0x3DF184F0}}};

inline constexpr StartUp at_12_34_56_78{"12:34:56.78",      "45296.78125", 0x4730F0C8,
                                        0x40E61E1900000000, 0x5EFF00,      figures_at_12_34_56_78};
inline constexpr StartUp at_midnight{"00:00:00.00", "0", 0, 0, 0, figures_at_midnight};
// The last and the first hundredth of the day, whose readings are not exact decimals.
inline constexpr StartUp at_last_hundredth{"23:59:59.99",      "86399.9921875", 0x47A8BFFF,
                                           0x40F517FFE0000000, 0x570A00,        {}};
inline constexpr StartUp at_first_hundredth{
    "00:00:00.01", "0.00999999977648258209228515625", 0x3C23D70A, 0x3F847AE140000000, 0x456500, {}};

inline constexpr std::array<StartUp, 4> start_ups = {at_12_34_56_78, at_midnight, at_last_hundredth,
                                                     at_first_hundredth};

// The first figure at 12:34:56.78: its b, and its points 0 to 8, point i after i steps.
inline constexpr std::uint32_t first_b = 0x3F7FF2E5;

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

// The parameter a and c = 2 - 2a that a drawn state gives, at both ends of the range.
struct Parameters {
  std::uint32_t state;
  float a, c;
};
inline constexpr std::array<Parameters, 7> parameters = {{{0, 0.75F, 0.5F},
                                                          {1, 0.75F, 0.5F},
                                                          {2, 0.75F, 0.5F},
                                                          {3, 0.75F + 0x1p-24F, 0.5F - 0x1p-23F},
                                                          {16777213, 1.0F - 0x1p-24F, 0x1p-23F},
                                                          {16777214, 1.0F, 0.0F},
                                                          {16777215, 1.0F, 0.0F}}};

// Figures chosen by their parameters, and by the tools' options that give them; as the
// trace test's model has them, point 299,999 of each (two spiral into the denormals).
struct ChosenFigure {
  std::string_view options;  // as the tools take them
  float a, b, x0, y0;
  PointBits last;
};
inline constexpr std::uint64_t chosen_figure_last_point = 299'999;
inline constexpr std::array<ChosenFigure, 4> chosen_figures = {{
    {"--a 0.81", 0.81F, 0.9998F, 0, 12.1F, {0xBF03DB95, 0x3FB4B146, 0xBEACD0DE}},
    {"--a=-0.4 --b 0.95 --start 1,1", -0.4F, 0.95F, 1, 1, {0x80000007, 0x00000006, 0x00000003}},
    {"--a 0.3 --b 1 --start=-10,5.5", 0.3F, 1, -10, 5.5F, {0xC1195307, 0xC0C0D890, 0xBFBEB575}},
    {"--a 0.999 --b 0.99 --start 0.001,-0.002",
     0.999F,
     0.99F,
     0.001F,
     -0.002F,
     {0x0000001A, 0x00000032, 0x0000001A}},
}};

}  // namespace talvo::reference
