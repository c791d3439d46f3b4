#pragma once
// An independent model of the map for the tests: each assignment one long double
// expression, which on x86-64 is the x87 unit's 64-bit significand, rounded to float
// when stored; and the world window's pixels on a frame of any size, as the model
// computes them. Written from the formulas, sharing no code with the program.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "figure/bit_cast.hpp"

namespace talvo::testing::model {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the model needs the x87 extended format");

using Extended = long double;

struct Point {
  float x, y, w;
};

struct Orbit {
  float a, b, c;
  float x, y, w;

  Orbit(float a_, float b_, float x0, float y0) : a(a_), b(b_), x(x0), y(y0) {
    c = static_cast<float>(Extended{2} - Extended{2} * a);
    const Extended xe = x;
    w = static_cast<float>(a * xe + c / (xe * xe + 1) * xe * xe);
  }

  Point point() const { return {x, y, w}; }

  void step() {
    const float x_old = x;
    x = static_cast<float>(Extended{b} * y + w);
    const float x2 = static_cast<float>(Extended{x} * x);
    w = static_cast<float>(Extended{a} * x + c / (1 + Extended{x2}) * x2);
    y = static_cast<float>(Extended{w} - x_old);
  }
};

constexpr std::uint32_t bits(float z) { return bit_cast<std::uint32_t>(z); }

// The frame's pixels through the view x_min..x_max by y_min..y_max: each pixel the
// number of the last point drawn on it, counted from 1, or 0.
struct Frame {
  int width, height;
  std::vector<std::uint64_t> last_point;

  Frame(int width_, int height_)
      : width(width_), height(height_), last_point(static_cast<std::size_t>(width_ * height_)) {}

  void draw(Orbit orbit, float x_min, float y_min, float x_max, float y_max, std::uint64_t points) {
    const double scale_x = static_cast<double>(Extended(width - 1) / (Extended{x_max} - x_min));
    const double scale_y = static_cast<double>(Extended(height - 1) / (Extended{y_max} - y_min));
    for (std::uint64_t n = 1; n <= points; ++n) {
      const float x = orbit.x, y = orbit.y;
      orbit.step();
      const long long column = std::llrint((Extended{x} - x_min) * scale_x);
      const long long row = std::llrint((Extended{y_max} - y) * scale_y);
      if (column >= 0 && column < width && row >= 0 && row < height) {
        last_point[static_cast<std::size_t>(row * width + column)] = n;
      }
    }
  }
};

}  // namespace talvo::testing::model
