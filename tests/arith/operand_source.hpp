#pragma once
// Seeded random operands that find the corners of the arithmetic: exponents at the
// ends of each format's range, significands with few bits, runs of ones and near
// ties at every precision, second operands close to the first, and earlier results.

#include <array>
#include <cstdint>
#include <utility>

#include "support/bit_patterns.hpp"
#include "support/operations.hpp"

namespace talvo::testing {

class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : state_(seed) {}

  // Operands for the operation; the second is unused by a one-operand operation.
  std::pair<Bits, Bits> operands(Operation op);

  // An earlier result, drawn again later as an operand.
  void remember(Bits result);

 private:
  Bits extended();
  Bits related(Operation op, Bits a);
  Bits narrow(Type type);
  std::uint16_t exponent();
  std::uint64_t significand();
  std::uint64_t near_tie();
  Bits canonical(bool sign, std::uint16_t exp, std::uint64_t sig);

  // The splitmix64 generator: fast, and plenty for choosing test operands.
  std::uint64_t bits() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::uint32_t below(std::size_t n) {
    return static_cast<std::uint32_t>(((bits() >> 32) * n) >> 32);
  }
  std::int32_t between(std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(below(static_cast<std::uint32_t>(high - low + 1)));
  }

  std::uint64_t state_;
  std::array<Bits, 256> results_{};
  std::size_t next_result_ = 0;
};

}  // namespace talvo::testing
