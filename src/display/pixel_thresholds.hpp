#pragma once
// The exact plot at the cost of a table look-up. A window is fixed for a figure, and
// the column of x (the row of y) is a monotonic function of the single-precision
// coordinate, since every rounding of the exact formula is monotonic. So once per
// window the float where each column and row begins is found by bisection over the
// floats' order-preserving integer keys with the exact formula; a point is then placed
// by an estimate in double, checked with two compares per axis against the table, and
// moved by one where it lands beside a threshold. What the table does not cover (off
// the frame, NaNs, infinities, a window whose factors are not finite) is left to the
// caller's exact path, so the table never decides a point differently.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "display/world_window.hpp"
#include "figure/arith/backend.hpp"
#include "figure/arith/native.hpp"
#include "figure/real.hpp"

namespace talvo {

// Float order as signed integer order: negative floats have their magnitude bits
// turned over, so -0 is just below +0 and NaNs lie beyond the infinities. The
// mapping is its own inverse on the bit patterns.
constexpr std::int32_t order_key(Real z) {
  const auto bits = static_cast<std::int32_t>(real_bits(z));
  return bits ^ ((bits >> 31) & std::numeric_limits<std::int32_t>::max());
}
constexpr Real real_of_order_key(std::int32_t key) {
  return real_from_bits(static_cast<std::uint32_t>(key ^ ((key >> 31) & 0x7FFF'FFFF)));
}

// A coordinate's exact position on its axis, before it is rounded to a pixel.
template <ArithBackend Arith>
typename Arith::Extended column_position(Arith& arith, const WorldWindow& window, Real x) {
  return (arith.load(x) - arith.load(window.x_min)) * arith.load(window.scale_x);
}
template <ArithBackend Arith>
typename Arith::Extended row_position(Arith& arith, const WorldWindow& window, Real y) {
  return (arith.load(window.y_max) - arith.load(y)) * arith.load(window.scale_y);
}

// The exact pixel of a coordinate, held within [-1, pixels] so that finding it never
// faults: the extended position, compared before it is rounded to an integer.
template <ArithBackend Arith>
std::int32_t held_pixel(Arith& arith, typename Arith::Extended position, std::int32_t pixels) {
  if (arith.less_than(position, arith.load(std::int32_t{-1}))) return -1;
  if (arith.less_than(arith.load(pixels), position)) return pixels;
  return arith.to_int32(position);
}

// The pixels of one axis, whose pixel grows with the coordinate (a column) or falls
// as it grows (a row, y being up). least_[p] is the coordinate where pixel p begins:
// the least (for a row, the greatest) finite float whose pixel is p or more, for p = 0
// to `pixels`, or an infinity where none is. NaNs follow, up to a power of two, so that
// any estimate cut to that size is an index, whose compares fail beyond the table.
// Compared as floats, the thresholds order as their keys do: no threshold lies between
// -0 and +0, which have the same pixel on every window.
template <bool falling>
class AxisThresholds {
 public:
  static constexpr std::uint32_t beyond = std::numeric_limits<std::uint32_t>::max();

  AxisThresholds() { clear(); }

  // `pixel_at(z)` gives the pixel of the finite float z, monotonic as said above.
  template <class PixelAt>
  void find(std::int32_t pixels, PixelAt pixel_at) {
    const auto count = static_cast<std::uint32_t>(pixels);
    index_mask_ = std::bit_ceil(count + 1) - 1;
    least_.assign(index_mask_ + 2, std::numeric_limits<Real>::quiet_NaN());
    std::int64_t low = order_key(-std::numeric_limits<Real>::max());
    for (std::uint32_t p = 0; p <= count; ++p) {
      low = least_key_reaching(low, static_cast<std::int32_t>(p), pixel_at);
      least_[p] = coordinate(static_cast<std::int32_t>(low));
    }
    pixels_ = count;
  }
  // No pixel in the table: every look-up is beyond it.
  void clear() {
    least_.assign(2, std::numeric_limits<Real>::quiet_NaN());
    index_mask_ = 0;
    pixels_ = 0;
  }

  // Whether z lies on the pixel `index(estimate)`, as exactly as the table says.
  [[gnu::always_inline]] std::uint32_t index(std::uint64_t estimate) const {
    return static_cast<std::uint32_t>(estimate) & index_mask_;
  }
  [[gnu::always_inline]] bool on(Real z, std::uint32_t pixel) const {
    const Real* begins = least_.data() + pixel;
    return reaches(z, begins[0]) && short_of(z, begins[1]);
  }
  // The pixel of z from any estimate, which is checked: the estimated pixel or one
  // beside it, else `beyond`, as for a coordinate beyond the table.
  std::uint32_t pixel_near(Real z, std::uint64_t estimate) const {
    const std::uint32_t guess = index(estimate);
    if (on(z, guess)) return guess;
    const std::uint32_t next = reaches(z, least_[guess]) ? guess + 1 : guess - 1;
    return next < pixels_ && on(z, next) ? next : beyond;
  }
  std::span<const Real> least() const { return {least_.data(), pixels_ + 1}; }

 private:
  // The compares are quiet, so that a NaN, which fails them all, raises no flag: the
  // x87 backend's faults count the SSE unit's flags.
  static bool reaches(Real z, Real threshold) {
    return falling ? std::islessequal(z, threshold) : std::isgreaterequal(z, threshold);
  }
  static bool short_of(Real z, Real threshold) {
    return falling ? std::isgreater(z, threshold) : std::isless(z, threshold);
  }
  // The coordinate of a key, in the order in which the pixel grows.
  static Real coordinate(std::int32_t key) {
    const Real z = real_of_order_key(key);
    return falling ? -z : z;
  }

  // The least key from `low` on whose pixel is at least p, or the key of +infinity:
  // the bisection keeps pixel_at(low - 1) < p <= pixel_at(high).
  template <class PixelAt>
  static std::int64_t least_key_reaching(std::int64_t low, std::int32_t p, PixelAt& pixel_at) {
    std::int64_t high = order_key(std::numeric_limits<Real>::infinity());
    while (low < high) {
      const std::int64_t middle = low + (high - low) / 2;
      if (pixel_at(coordinate(static_cast<std::int32_t>(middle))) >= p) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  }

  std::vector<Real> least_;
  std::uint32_t index_mask_ = 0, pixels_ = 0;
};

// The columns and rows of a window on a frame of any size.
class PixelThresholds {
 public:
  static constexpr std::uint32_t beyond = AxisThresholds<false>::beyond;
  struct Pixel {
    std::uint32_t column, row;  // beyond in either where not found
    bool found() const { return column != beyond && row != beyond; }
  };

  // Finds the thresholds of `window` with the exact formula on `arith`, or leaves the table
  // empty where the window's factors are not finite. Never faults: every position it
  // computes is finite and is compared before it is rounded.
  template <ArithBackend Arith>
  void set(Arith& arith, const WorldWindow& window, std::int32_t columns, std::int32_t rows) {
    if (!window.active || !finite_factors(window)) {
      columns_.clear();
      rows_.clear();
      return;
    }
    columns_.find(columns, [&](Real x) {
      return held_pixel(arith, column_position(arith, window, x), columns);
    });
    rows_.find(rows,
               [&](Real y) { return held_pixel(arith, row_position(arith, window, y), rows); });
    slope_ = native::DoublePair{window.scale_x, -window.scale_y};
    offset_ = native::DoublePair{-window.x_min * window.scale_x, window.y_max * window.scale_y};
  }

  // Whether the estimate of the point's pixel is right, which it nearly always is;
  // `pixel` is the estimate.
  [[gnu::always_inline]] bool estimate_is_right(Real x, Real y, Pixel& pixel) const {
    const native::PairMask guess = estimate(x, y);
    pixel = {columns_.index(static_cast<std::uint64_t>(guess[0])),
             rows_.index(static_cast<std::uint64_t>(guess[1]))};
    return columns_.on(x, pixel.column) && rows_.on(y, pixel.row);
  }
  // The point's pixel as the table tells it, `beyond` in either where it does not.
  Pixel pixel_of(Real x, Real y) const {
    const native::PairMask guess = estimate(x, y);
    return {columns_.pixel_near(x, static_cast<std::uint64_t>(guess[0])),
            rows_.pixel_near(y, static_cast<std::uint64_t>(guess[1]))};
  }

  const AxisThresholds<false>& columns() const { return columns_; }
  const AxisThresholds<true>& rows() const { return rows_; }

 private:
  static bool finite_factors(const WorldWindow& window) {
    return std::isfinite(window.x_min) && std::isfinite(window.y_max) &&
           std::isfinite(window.scale_x) && std::isfinite(window.scale_y);
  }
  // The nearest column and row in the low 32 bits, modulo 2^32: adding 1.5 * 2^52 leaves
  // no bit below the units. Only a guess, so its roundings need no care, and any other
  // value there is still an index that the look-up checks, with no conversion fault.
  [[gnu::always_inline]] native::PairMask estimate(Real x, Real y) const {
    const native::DoublePair point{static_cast<double>(x), static_cast<double>(y)};
    return reinterpret_cast<native::PairMask>(point * slope_ + offset_ + shifter_);
  }

  AxisThresholds<false> columns_;
  AxisThresholds<true> rows_;
  native::DoublePair slope_{}, offset_{};
  native::DoublePair shifter_ = native::both_of(0x1.8p52);
};

}  // namespace talvo
