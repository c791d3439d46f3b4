#pragma once
// A picture coloured by how often each pixel was visited: a smooth colour map over the
// logarithm of the visits, from a violet for one visit to a pale yellow for the
// most, black where no point fell.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "display/colours.hpp"

namespace talvo {

inline constexpr std::size_t density_levels = 256;

// Level 0 black, then the map's colours in order.
inline std::array<Rgb, density_levels> density_palette() {
  constexpr std::array<Rgb, 5> stops = {
      {{64, 32, 144}, {140, 40, 150}, {212, 72, 66}, {251, 155, 6}, {252, 255, 164}}};
  std::array<Rgb, density_levels> palette{};
  for (std::size_t level = 1; level < density_levels; ++level) {
    const double along = static_cast<double>(level - 1) / (density_levels - 2) * (stops.size() - 1);
    const std::size_t stop = std::min(static_cast<std::size_t>(along), stops.size() - 2);
    const double part = along - static_cast<double>(stop);
    const auto blend = [part](std::uint8_t from, std::uint8_t to) {
      return static_cast<std::uint8_t>(std::lround(from + (to - from) * part));
    };
    const Rgb from = stops[stop], to = stops[stop + 1];
    palette[level] = {blend(from.red, to.red), blend(from.green, to.green),
                      blend(from.blue, to.blue)};
  }
  return palette;
}

// Each pixel's level: 0 for no visit, else 1 + 254 log(visits) / log(most visits),
// the brightest where every pixel visited was visited once.
inline void density_levels_of(std::span<const std::uint32_t> visits,
                              std::span<std::uint8_t> levels) {
  const std::uint32_t most = visits.empty() ? 0 : *std::max_element(visits.begin(), visits.end());
  const double per_log = most > 1 ? (density_levels - 2) / std::log(static_cast<double>(most)) : 0;
  std::transform(visits.begin(), visits.end(), levels.begin(),
                 [per_log, most](std::uint32_t count) {
                   if (count == 0) return std::uint8_t{0};
                   if (most == 1) return std::uint8_t{density_levels - 1};
                   return static_cast<std::uint8_t>(
                       1 + std::lround(std::log(static_cast<double>(count)) * per_log));
                 });
}

}  // namespace talvo
