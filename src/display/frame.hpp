#pragma once
// The picture as the program sees it: 640 x 200 colour attributes shown through a
// 16-entry palette of colour numbers.

#include <array>
#include <cstdint>
#include <span>

namespace talvo {

inline constexpr int frame_width = 640;
inline constexpr int frame_height = 200;
inline constexpr int frame_pixels = frame_width * frame_height;
inline constexpr std::uint8_t max_attribute = 15;

// Colour attributes 0-15, one byte per pixel, row by row from the top-left corner.
class Frame {
 public:
  // Callers keep 0 <= column < frame_width, 0 <= row < frame_height, attribute <= 15.
  std::uint8_t at(int column, int row) const { return pixels_[index(column, row)]; }
  void set(int column, int row, std::uint8_t attribute) { pixels_[index(column, row)] = attribute; }

  void clear() { pixels_.fill(0); }
  std::span<const std::uint8_t, frame_pixels> pixels() const { return pixels_; }
  friend bool operator==(const Frame&, const Frame&) = default;

 private:
  static constexpr std::size_t index(int column, int row) {
    return static_cast<std::size_t>(row * frame_width + column);
  }

  std::array<std::uint8_t, frame_pixels> pixels_{};
};

// The colour number (0-15) each attribute shows; identity until set.
class Palette {
 public:
  Palette() { reset(); }

  std::uint8_t colour(std::uint8_t attribute) const { return colours_[attribute]; }
  // Callers keep attribute and colour within 0-15.
  void set(std::uint8_t attribute, std::uint8_t colour) { colours_[attribute] = colour; }
  void reset() {
    for (std::uint8_t i = 0; i <= max_attribute; ++i) colours_[i] = i;
  }
  friend bool operator==(const Palette&, const Palette&) = default;

 private:
  std::array<std::uint8_t, max_attribute + 1> colours_{};
};

}  // namespace talvo
