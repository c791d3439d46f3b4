#pragma once
// The shipped test vectors (tests/data/testfloat): the one list of their files and
// the one check of a file's lines on a backend, for the native tests and the portable
// self-check alike. Plain C++, so that any target builds it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "figure/arith/backend.hpp"
#include "support/bit_patterns.hpp"
#include "support/operations.hpp"

namespace talvo::testing {

struct VectorFile {
  std::string_view name;  // the file is NAME.txt.gz
  Operation op;
};

inline constexpr std::array<VectorFile, 11> vector_files = {{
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

// The file of that name in the list, or nothing.
std::optional<VectorFile> vector_file(std::string_view name);

// One line: its operands, the expected result and the expected faults (inexact and
// underflow, which the program lets pass, masked off).
struct VectorLine {
  Bits a, b;
  Outcome expected;
};

// Nothing for a line that is not the operation's operands, result and flags in hex.
std::optional<VectorLine> parse_vector_line(const Signature& sig, std::string_view text);

// A NaN result is checked for being one, any other bit for bit; then the faults.
bool vector_matches(const Signature& sig, const Outcome& expected, const Outcome& got);

struct VectorTally {
  std::size_t checked = 0;
  std::size_t left_out = 0;  // lines with an infinite or NaN operand
  std::size_t failed = 0;    // of those checked; a malformed line is one
};

// Checks every line that `next_line(std::string&)` yields until it returns false,
// as `file`'s operation on the backend `arith`. Calls `expect(ok, describe)` for each
// checked line, where `describe()` gives the failure in words, for the caller to
// tally or print.
template <ArithBackend Arith, class NextLine, class Expect>
VectorTally check_vector_lines(Arith& arith, VectorFile file, NextLine&& next_line,
                               Expect&& expect) {
  const Signature sig = signature(file.op);
  VectorTally tally;
  std::string text;
  for (std::size_t number = 1; next_line(text); ++number) {
    const std::optional<VectorLine> line = parse_vector_line(sig, text);
    const auto where = [&] {
      return std::string(file.name) + " line " + std::to_string(number) + " [" + text + "]";
    };
    if (line && !(is_finite(sig.operand, line->a) && is_finite(sig.operand, line->b))) {
      ++tally.left_out;
      continue;
    }
    ++tally.checked;
    const std::optional<Outcome> got =
        line ? std::optional(evaluate(arith, file.op, line->a, line->b)) : std::nullopt;
    const bool ok = got && vector_matches(sig, line->expected, *got);
    tally.failed += ok ? 0 : 1;
    expect(ok, [&] {
      if (!got) return where() + ": malformed";
      return where() + ": " + describe(sig, line->a, line->b, line->expected, *got);
    });
  }
  return tally;
}

}  // namespace talvo::testing
