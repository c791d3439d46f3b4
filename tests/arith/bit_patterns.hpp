#pragma once
// Operands and results of the arithmetic as raw bit patterns, with the formats the
// test vectors write them in.

#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::testing {

enum class Type { extended, real, double_precision, int32, truth };

// An 80-bit value, or for the narrower types the bits in the low end of `sig`.
struct Bits {
  std::uint16_t sign_exp = 0;
  std::uint64_t sig = 0;
  friend bool operator==(Bits, Bits) = default;
};

// Hexadecimal as the vectors write it: 20 digits for an 80-bit value, 8 for a single
// or an integer, 16 for a double, one digit for a truth value.
std::string hex(Type type, Bits bits);
// Each throws std::invalid_argument for a field that is not such a number.
Bits parse(Type type, std::string_view field);
std::uint64_t parse_hex(std::string_view field);

bool is_nan(Type type, Bits bits);
bool is_finite(Type type, Bits bits);

}  // namespace talvo::testing
