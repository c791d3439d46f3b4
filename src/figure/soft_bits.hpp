#pragma once
// Bit helpers of the software extended arithmetic: a 128-bit significand with room
// for the bits below the rounding point, shifts that keep a sticky bit, and counting
// leading zeros.

#include <bit>
#include <cstdint>

namespace talvo::soft {

__extension__ using U128 = unsigned __int128;

constexpr U128 u128(std::uint64_t high, std::uint64_t low) {
  return (static_cast<U128>(high) << 64) | low;
}
constexpr std::uint64_t high_half(U128 a) { return static_cast<std::uint64_t>(a >> 64); }
constexpr std::uint64_t low_half(U128 a) { return static_cast<std::uint64_t>(a); }

constexpr int count_leading_zeros(U128 a) {
  const std::uint64_t high = high_half(a);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low_half(a));
}

// Shifts right by `dist` (any non-negative amount) and ors every bit shifted out
// into bit 0, so that rounding still sees that the value was inexact.
constexpr U128 shift_right_jam(U128 a, std::int32_t dist) {
  if (dist == 0) return a;
  if (dist >= 128) return a != 0 ? 1 : 0;
  const bool lost = (a << (128 - dist)) != 0;
  return (a >> dist) | (lost ? 1 : 0);
}

}  // namespace talvo::soft
