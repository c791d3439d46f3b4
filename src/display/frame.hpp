#pragma once
// The picture as the program sees it: 640 x 200 colour attributes shown through a
// 16-entry palette of colour numbers.
//
// A display thread may read both while the program's thread writes them: every byte
// is stored and loaded as a relaxed atomic, a plain byte move on the targets here,
// so the point loop pays nothing and the reader sees each byte whole, as it was at
// some moment, and the next refresh catches up.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talvo {

inline constexpr int frame_width = 640;
inline constexpr int frame_height = 200;
inline constexpr int frame_pixels = frame_width * frame_height;
inline constexpr std::uint8_t max_attribute = 15;

// The attribute a pixel is given: the low byte, above 15 drawn as 15.
constexpr std::uint8_t shown_attribute(std::int16_t attribute) {
  return std::min(static_cast<std::uint8_t>(attribute), max_attribute);
}

namespace shared_byte {
// The compilers' atomic built-ins, which std::atomic_ref wraps: the web's standard
// library has no atomic_ref yet.
inline std::uint8_t load(const std::uint8_t& byte) {
  return __atomic_load_n(&byte, __ATOMIC_RELAXED);
}
inline void store(std::uint8_t& byte, std::uint8_t value) {
  __atomic_store_n(&byte, value, __ATOMIC_RELAXED);
}
// Copies `shared` into `own`, which only the caller's thread touches; gives whether
// they differed.
template <std::size_t N>
bool copy_changes(const std::array<std::uint8_t, N>& shared, std::array<std::uint8_t, N>& own) {
  std::uint8_t differed = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint8_t byte = load(shared[i]);
    differed |= static_cast<std::uint8_t>(byte ^ own[i]);
    own[i] = byte;
  }
  return differed != 0;
}
}  // namespace shared_byte

// Colour attributes 0-15, one byte per pixel, row by row from the top-left corner.
class Frame {
 public:
  // Callers keep 0 <= column < frame_width, 0 <= row < frame_height, attribute <= 15.
  std::uint8_t at(int column, int row) const {
    return shared_byte::load(pixels_[index(column, row)]);
  }
  void set(int column, int row, std::uint8_t attribute) {
    shared_byte::store(pixels_[index(column, row)], attribute);
  }

  void clear() {
    for (std::uint8_t& pixel : pixels_) shared_byte::store(pixel, 0);
  }
  // On the thread that writes the frame, or on a copy of it.
  std::span<const std::uint8_t, frame_pixels> pixels() const { return pixels_; }
  // From any thread into a copy of its own; gives whether the copy changed.
  bool copy_into(Frame& copy) const { return shared_byte::copy_changes(pixels_, copy.pixels_); }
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

  std::uint8_t colour(std::uint8_t attribute) const {
    return shared_byte::load(colours_[attribute]);
  }
  // Callers keep attribute and colour within 0-15.
  void set(std::uint8_t attribute, std::uint8_t colour) {
    shared_byte::store(colours_[attribute], colour);
  }
  void reset() {
    for (std::uint8_t i = 0; i <= max_attribute; ++i) shared_byte::store(colours_[i], i);
  }
  // From any thread into a copy of its own; gives whether the copy changed.
  bool copy_into(Palette& copy) const { return shared_byte::copy_changes(colours_, copy.colours_); }
  friend bool operator==(const Palette&, const Palette&) = default;

 private:
  std::array<std::uint8_t, max_attribute + 1> colours_{};
};

}  // namespace talvo
