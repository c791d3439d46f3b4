/*
 * Converts operands between hexadecimal text and raw bits and classifies them by integer masks
 * alone, so no floating-point operation can alter a pattern. hex_digits sets the field width for
 * both directions: hex pads to it and parse insists on it, so that what hex writes, parse reads
 * back.
 */
#include "bit_patterns.hpp"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>

namespace talvo::testing {
namespace {

constexpr int hex_digits(Type type) {
  switch (type) {
    case Type::extended:
      return 20;
    case Type::double_precision:
      return 16;
    case Type::truth:
      return 1;
    case Type::real:
    case Type::int32:
      break;
  }
  return 8;
}

}  // namespace

std::uint64_t parse_hex(std::string_view field) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(field.begin(), field.end(), value, 16);
  // Stopping short of the field's end rejects trailing characters: "12G4" would otherwise pass as
  // 0x12.
  if (error != std::errc{} || end != field.end()) {
    throw std::invalid_argument(fmt::format("not a hexadecimal number: '{}'", field));
  }
  return value;
}

std::string hex(Type type, Bits bits) {
  if (type == Type::extended) return fmt::format("{:04X}{:016X}", bits.sign_exp, bits.sig);
  return fmt::format("{:0{}X}", bits.sig, hex_digits(type));
}

Bits parse(Type type, std::string_view field) {
  if (field.size() != static_cast<std::size_t>(hex_digits(type))) {
    throw std::invalid_argument(fmt::format("field of the wrong width: '{}'", field));
  }
  if (type != Type::extended) return {0, parse_hex(field)};
  // Sign and exponent come first: "3FFF8000000000000000", the value one, gives sign_exp 0x3FFF and
  // sig 0x8000000000000000.
  return {static_cast<std::uint16_t>(parse_hex(field.substr(0, 4))), parse_hex(field.substr(4))};
}

bool is_nan(Type type, Bits bits) {
  switch (type) {
    case Type::extended:
      // The shift drops the explicit integer bit, so infinity, whose sig is 0x8000000000000000,
      // leaves zero and is no NaN.
      return (bits.sign_exp & 0x7FFF) == 0x7FFF && (bits.sig << 1) != 0;
    case Type::real:
      // With the sign masked off, infinity is exactly 0x7F800000 and the NaNs lie above it, such
      // as 0x7FC00000.
      return (bits.sig & 0x7FFFFFFF) > 0x7F800000;
    case Type::double_precision:
      return (bits.sig & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000;
    case Type::int32:
    case Type::truth:
      break;
  }
  return false;
}

bool is_finite(Type type, Bits bits) {
  switch (type) {
    case Type::extended:
      return (bits.sign_exp & 0x7FFF) != 0x7FFF;
    case Type::real:
      return (bits.sig & 0x7F800000) != 0x7F800000;
    case Type::double_precision:
      return (bits.sig & 0x7FF0000000000000) != 0x7FF0000000000000;
    case Type::int32:
    case Type::truth:
      break;
  }
  return true;
}

}  // namespace talvo::testing
