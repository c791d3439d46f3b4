#pragma once
// Bit helpers of the software extended arithmetic: a 128-bit significand with room
// for the bits below the rounding point, choosing between two values, and shifts
// that keep a sticky bit.

#include <bit>
#include <cstdint>

namespace talvo::soft {

__extension__ using U128 = unsigned __int128;

constexpr U128 u128(std::uint64_t high, std::uint64_t low) {
  return (static_cast<U128>(high) << 64) | low;
}
constexpr std::uint64_t high_half(U128 a) { return static_cast<std::uint64_t>(a >> 64); }
constexpr std::uint64_t low_half(U128 a) { return static_cast<std::uint64_t>(a); }

// x if c, else y; a 128-bit value half by half, the form compilers most readily
// turn into conditional moves rather than a branch.
constexpr std::uint64_t select(bool c, std::uint64_t x, std::uint64_t y) { return c ? x : y; }
constexpr U128 select(bool c, U128 x, U128 y) {
  return u128(select(c, high_half(x), high_half(y)), select(c, low_half(x), low_half(y)));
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
