#include "operand_source.hpp"

#include <algorithm>

namespace talvo::testing {
namespace {

constexpr std::int32_t bias = 16383;
constexpr std::int32_t top_exponent = 0x7FFF;
constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

// Exponents where something changes: the ends of the extended range, the ends of
// the normal range of single and double precision, one, and the end of int32.
constexpr std::array<std::int32_t, 8> exponent_edges = {
    0, top_exponent, bias - 126, bias + 127, bias - 1022, bias + 1023, bias, bias + 31};

// Results whose exponent lies at the ends of the extended range.
constexpr std::int32_t lowest_result = -70, highest_result = top_exponent + 3;

std::uint16_t clamped(std::int32_t exp) {
  return static_cast<std::uint16_t>(std::clamp(exp, 0, top_exponent));
}

soft::Extended soft_value(Bits bits) { return extended_from<soft::Extended>(bits); }

}  // namespace

std::pair<Bits, Bits> OperandSource::operands(Operation op) {
  const Type type = signature(op).operand;
  if (type != Type::extended) return {narrow(type), {}};
  const Bits a = extended();
  return {a, below(3) == 0 ? related(op, a) : extended()};
}

void OperandSource::remember(Bits result) {
  results_[next_result_] = result;
  next_result_ = (next_result_ + 1) % results_.size();
}

Bits OperandSource::extended() {
  switch (below(16)) {
    case 0:
    case 1:
      return results_[below(results_.size())];
    case 2:
      return {static_cast<std::uint16_t>(below(2) != 0 ? 0x8000 : 0), 0};
    case 3:
      return bits_of(
          soft::from_real(real_from_bits(static_cast<std::uint32_t>(narrow(Type::real).sig))));
    case 4:
      return bits_of(soft::from_double(double_from_bits(narrow(Type::double_precision).sig)));
    default:
      return canonical(below(2) != 0, exponent(), significand());
  }
}

// A second operand that meets the first where the operation is delicate: sums that
// cancel or tie, products and quotients at the ends of the range, quotients close
// to a representable value, comparisons of equal or neighbouring values.
Bits OperandSource::related(Operation op, Bits a) {
  const bool sign = below(2) != 0;
  const std::int32_t exp = a.sign_exp & top_exponent;
  const std::int32_t result_exp =
      below(2) != 0 ? between(lowest_result, 3) : between(top_exponent - 4, highest_result);
  switch (op) {
    case Operation::mul:
      return canonical(sign, clamped(result_exp - exp + bias), significand());
    case Operation::div:
      if (below(2) != 0) return bits_of(soft::div(soft_value(a), soft_value(extended())));
      return canonical(sign, clamped(exp - result_exp + bias), significand());
    default:
      break;
  }
  if (below(2) != 0) {
    const std::uint64_t changed_low_bits = bits() >> between(1, 63);
    return canonical(sign, clamped(exp + between(-1, 1)), a.sig ^ changed_low_bits);
  }
  return canonical(sign, clamped(exp - between(0, 70)), significand());
}

// Single, double or integer bit patterns, with the special exponent fields and
// sparse fractions often.
Bits OperandSource::narrow(Type type) {
  if (type == Type::int32) {
    constexpr std::array<std::uint32_t, 4> edges = {0x80000000, 0x7FFFFFFF, 0, 0xFFFFFFFF};
    const std::uint32_t small = static_cast<std::uint32_t>(between(-1000, 1000));
    const std::array<std::uint32_t, 3> choice = {static_cast<std::uint32_t>(bits()), small,
                                                 edges[below(4)]};
    return {0, choice[below(3)]};
  }
  const bool single = type == Type::real;
  const int fraction_bits = single ? 23 : 52, width = single ? 32 : 64;
  const std::uint64_t all = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  const std::uint64_t fraction = (std::uint64_t{1} << fraction_bits) - 1;
  const std::uint64_t exponent_field = (all >> 1) & ~fraction;
  const std::uint64_t pattern = bits() & all;
  switch (below(4)) {
    case 0:
      return {0, pattern & ~exponent_field};
    case 1:
      return {0, pattern | exponent_field};
    case 2:
      return {0, (pattern & ~fraction) | (std::uint64_t{1} << below(fraction_bits))};
    default:
      return {0, pattern};
  }
}

std::uint16_t OperandSource::exponent() {
  if (below(4) == 0) return clamped(between(0, top_exponent));
  return clamped(exponent_edges[below(exponent_edges.size())] + between(-70, 70));
}

std::uint64_t OperandSource::significand() {
  switch (below(4)) {
    case 0:
      return bits();
    case 1:
      return (std::uint64_t{1} << below(64)) | (std::uint64_t{1} << below(64));
    case 2: {
      const int low = between(0, 63), high = between(low, 63);
      return (~std::uint64_t{0} >> (63 - high)) & (~std::uint64_t{0} << low);
    }
    default:
      return near_tie();
  }
}

// Random bits above a random cut, and at and below it one half of the last place
// kept, or just below or just above it: ties and near ties for every precision.
std::uint64_t OperandSource::near_tie() {
  const int cut = between(0, 62);
  const std::uint64_t half = std::uint64_t{1} << cut;
  const std::uint64_t kept = bits() & ~((half << 1) - 1);
  const std::array<std::uint64_t, 4> below_kept = {half, half - 1, half + 1,
                                                   half | (bits() & (half - 1))};
  return kept | below_kept[below(4)];
}

// The value as the x87 unit holds it: an integer bit exactly when the exponent is
// not zero; at the top exponent an infinity half the time, else a NaN.
Bits OperandSource::canonical(bool sign, std::uint16_t exp, std::uint64_t sig) {
  const auto sign_exp = static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exp);
  if (exp == 0) return {sign_exp, sig & ~integer_bit};
  if (exp == top_exponent && below(2) == 0) return {sign_exp, integer_bit};
  if (exp == top_exponent && (sig & ~integer_bit) == 0) sig |= 1;
  return {sign_exp, sig | integer_bit};
}

}  // namespace talvo::testing
