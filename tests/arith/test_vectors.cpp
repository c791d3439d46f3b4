// The shipped test vectors, line by line, on every backend.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "operations.hpp"
#include "support/backends.hpp"
#include "vector_file.hpp"

namespace talvo::testing {
namespace {

struct VectorSet {
  std::string_view file;
  Operation op;
};

constexpr std::array<VectorSet, 11> vector_sets = {{
    {"extF80_add", Operation::add},
    {"extF80_sub", Operation::sub},
    {"extF80_mul", Operation::mul},
    {"extF80_div", Operation::div},
    {"extF80_lt", Operation::less_than},
    {"extF80_to_f32", Operation::to_real},
    {"extF80_to_f64", Operation::to_double},
    {"extF80_to_i32", Operation::to_int32},
    {"f32_to_extF80", Operation::from_real},
    {"f64_to_extF80", Operation::from_double},
    {"i32_to_extF80", Operation::from_int32},
}};

void PrintTo(const VectorSet& set, std::ostream* out) { *out << set.file; }

// One line: its operands, the expected result and the expected flags.
struct Line {
  Bits a, b, result;
  FaultFlags faults;
};

Line parse_line(const Signature& sig, const std::vector<std::string_view>& fields) {
  if (fields.size() != static_cast<std::size_t>(sig.operand_count) + 2) {
    throw std::invalid_argument(fmt::format("line of {} fields", fields.size()));
  }
  const bool two = sig.operand_count == 2;
  const std::uint64_t flags = parse_hex(fields.back());
  return {parse(sig.operand, fields[0]), two ? parse(sig.operand, fields[1]) : Bits{},
          parse(sig.result, fields[fields.size() - 2]),
          static_cast<FaultFlags>(flags & all_faults)};
}

bool matches(const Signature& sig, const Line& line, const Outcome& got) {
  const bool same_result =
      is_nan(sig.result, line.result) ? is_nan(sig.result, got.result) : got.result == line.result;
  return same_result && got.faults == line.faults;
}

class Vectors : public ::testing::TestWithParam<std::tuple<VectorSet, ArithKind>> {};

TEST_P(Vectors, EveryLineWithFiniteOperandsGivesItsResultAndFlags) {
  const auto [set, kind] = GetParam();
  const Signature sig = signature(set.op);
  VectorFile file(fmt::format("{}/testfloat/{}.txt.gz", TALVO_TEST_DATA, set.file));
  std::vector<std::string_view> fields;
  int checked = 0, mismatches = 0;
  with_arith(kind, [&](auto& m) {
    while (file.next(fields)) {
      const Line line = parse_line(sig, fields);
      if (!is_finite(sig.operand, line.a) || !is_finite(sig.operand, line.b)) continue;
      const Outcome got = evaluate(m, set.op, line.a, line.b);
      ++checked;
      if (!matches(sig, line, got) && ++mismatches <= 10) {
        ADD_FAILURE() << describe(sig, line.a, line.b, {line.result, line.faults}, got);
      }
    }
  });
  EXPECT_EQ(mismatches, 0) << "of " << checked << " lines";
  EXPECT_GT(checked, 0);
}

std::string vector_test_name(const ::testing::TestParamInfo<Vectors::ParamType>& info) {
  const auto [set, kind] = info.param;
  return fmt::format("{}_{}", set.file, arith_name(kind));
}

INSTANTIATE_TEST_SUITE_P(TestFloat, Vectors,
                         ::testing::Combine(::testing::ValuesIn(vector_sets),
                                            ::testing::ValuesIn(backend_kinds())),
                         vector_test_name);

}  // namespace
}  // namespace talvo::testing
