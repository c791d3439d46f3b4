#pragma once
// Operands and results of the arithmetic as raw bit patterns, with the formats the
// test vectors write them in. Plain C++, so that any target builds it.

#include <cstddef>
#include <cstdint>
#include <optional>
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

// `value` as exactly `digits` upper-case hexadecimal digits, leading zeros kept.
std::string hex_digits(std::uint64_t value, std::size_t digits);

// Hexadecimal as the vectors write it: 20 digits for an 80-bit value, 8 for a single
// or an integer, 16 for a double, one digit for a truth value.
std::string hex(Type type, Bits bits);
// Nothing for a field that is not such a number, or not of that width.
std::optional<Bits> parse(Type type, std::string_view field);
std::optional<std::uint64_t> parse_hex(std::string_view field);

bool is_nan(Type type, Bits bits);
bool is_finite(Type type, Bits bits);

}  // namespace talvo::testing
