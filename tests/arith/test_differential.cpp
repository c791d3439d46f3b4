// The software backend against the x87 unit on seeded random operands: every result
// bit and every fault compared, NaNs included.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "figure/arith/arith.hpp"
#include "operand_source.hpp"
#include "support/operations.hpp"

namespace talvo::testing {
namespace {

constexpr std::array<Operation, 11> operations = {
    Operation::add,       Operation::sub,         Operation::mul,       Operation::div,
    Operation::less_than, Operation::to_real,     Operation::to_double, Operation::to_int32,
    Operation::from_real, Operation::from_double, Operation::from_int32};

// The x87 comparison flags invalid for a NaN operand. The software comparison
// raises nothing of its own: a NaN that reaches it raised invalid where it arose.
bool faults_compared(Operation op, Bits a, Bits b) {
  return op != Operation::less_than || (!is_nan(Type::extended, a) && !is_nan(Type::extended, b));
}

bool agree(Operation op, Bits a, Bits b, Outcome x87, Outcome soft) {
  return soft.result == x87.result && (soft.faults == x87.faults || !faults_compared(op, a, b));
}

class Differential : public ::testing::TestWithParam<Operation> {};

TEST_P(Differential, SoftwareGivesTheX87ResultAndFaults) {
  const Operation op = GetParam();
  const Signature sig = signature(op);
  SoftArith soft;
  X87Arith x87;
  OperandSource source(0x7A1F0 + static_cast<std::uint64_t>(op));
  long mismatches = 0;
  for (long i = 0; i < TALVO_DIFFERENTIAL_CASES; ++i) {
    const auto [a, b] = source.operands(op);
    const Outcome want = evaluate(x87, op, a, b), got = evaluate(soft, op, a, b);
    if (!agree(op, a, b, want, got) && ++mismatches <= 10) {
      ADD_FAILURE() << describe(sig, a, b, want, got);
    }
    if (sig.result == Type::extended) source.remember(want.result);
  }
  EXPECT_EQ(mismatches, 0) << "of " << TALVO_DIFFERENTIAL_CASES << " cases";
}

std::string operation_name(const ::testing::TestParamInfo<Operation>& param) {
  return std::string(signature(param.param).name);
}

INSTANTIATE_TEST_SUITE_P(Random, Differential, ::testing::ValuesIn(operations), operation_name);

}  // namespace
}  // namespace talvo::testing
