#pragma once
// The program's stored real type and its bit patterns.

#include <cstdint>
#include <limits>

#include "figure/bit_cast.hpp"

namespace talvo {

// IEEE 754 single precision: every stored real of the program is one.
using Real = float;
static_assert(std::numeric_limits<Real>::is_iec559 && sizeof(Real) == 4);
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

constexpr std::uint32_t real_bits(Real r) { return bit_cast<std::uint32_t>(r); }
constexpr Real real_from_bits(std::uint32_t bits) { return bit_cast<Real>(bits); }
constexpr std::uint64_t double_bits(double d) { return bit_cast<std::uint64_t>(d); }
constexpr double double_from_bits(std::uint64_t bits) { return bit_cast<double>(bits); }

}  // namespace talvo
