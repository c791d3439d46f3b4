/*
 * Converts raw bit patterns to and from fixed-width hexadecimal text and classifies them as NaN or
 * finite. It works on integers throughout, so no floating-point operation can alter a pattern on
 * the way. hex and parse take their widths from digits_of, except that an 80-bit value is handled
 * as 4 digits and then 16.
 */
#include "support/bit_patterns.hpp"

#include <charconv>

namespace talvo::testing {
namespace {

constexpr std::size_t digits_of(Type type) {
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

std::string hex_digits(std::uint64_t value, std::size_t digits) {
  std::string text(digits, '0');
  // Fills from the right, one digit for each 4 bits. Higher digits that do not fit are dropped:
  // 0x123 in 2 digits gives 23.
  for (std::size_t i = digits; i-- > 0; value >>= 4) text[i] = "0123456789ABCDEF"[value & 0xF];
  return text;
}

std::optional<std::uint64_t> parse_hex(std::string_view field) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(field.begin(), field.end(), value, 16);
  // from_chars stops at the first character that is no digit, so the end has to be checked too:
  // 0x1F would otherwise read as 0.
  if (field.empty() || error != std::errc{} || end != field.end()) return std::nullopt;
  return value;
}

std::string hex(Type type, Bits bits) {
  if (type == Type::extended) return hex_digits(bits.sign_exp, 4) + hex_digits(bits.sig, 16);
  return hex_digits(bits.sig, digits_of(type));
}

std::optional<Bits> parse(Type type, std::string_view field) {
  // With the width settled here, the split at digit 4 below stays within the field and neither
  // part can overflow.
  if (field.size() != digits_of(type)) return std::nullopt;
  if (type != Type::extended) {
    const std::optional<std::uint64_t> sig = parse_hex(field);
    if (!sig) return std::nullopt;
    return Bits{0, *sig};
  }
  const std::optional<std::uint64_t> sign_exp = parse_hex(field.substr(0, 4));
  const std::optional<std::uint64_t> sig = parse_hex(field.substr(4));
  if (!sign_exp || !sig) return std::nullopt;
  return Bits{static_cast<std::uint16_t>(*sign_exp), *sig};
}

bool is_nan(Type type, Bits bits) {
  switch (type) {
    case Type::extended:
      return (bits.sign_exp & 0x7FFF) == 0x7FFF && (bits.sig << 1) != 0;
    case Type::real:
      // Without the sign, infinity is exactly 0x7F800000, and a larger pattern such as 0x7FC00000
      // has fraction bits and is a NaN.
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
