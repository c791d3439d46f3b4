#pragma once
// Where each pixel of a window's table begins, and the floats on either side: the
// coordinates at which an exact plot is most easily wrong.

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "figure/real.hpp"

namespace talvo::testing {

inline std::vector<Real> at_and_beside(std::span<const Real> thresholds) {
  constexpr Real infinity = std::numeric_limits<Real>::infinity();
  std::vector<Real> coordinates;
  for (const Real z : thresholds) {
    coordinates.insert(coordinates.end(),
                       {std::nextafter(z, -infinity), z, std::nextafter(z, infinity)});
  }
  return coordinates;
}

}  // namespace talvo::testing
