/*
 * Turns a line of a vector file into operands and an expected outcome, and compares that outcome
 * with the one a backend gave. The operation's signature decides how many fields a line has and
 * how each is read. Both sides have their faults masked with `all_faults`, so flags outside it
 * cannot cause a mismatch.
 */
#include "support/vector_check.hpp"

#include <algorithm>
#include <vector>

namespace talvo::testing {
namespace {

constexpr std::size_t flags_digits = 2;

// The fields are views into `text` and hold only as long as it does.
std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  constexpr std::string_view blanks = " \t\r\n";
  for (std::size_t start = text.find_first_not_of(blanks); start != std::string_view::npos;
       start = text.find_first_not_of(blanks, start)) {
    // The last field may have no blank after it; the search then gives `npos`, which `min` cuts to
    // the end of the text.
    const std::size_t end = std::min(text.find_first_of(blanks, start), text.size());
    fields.push_back(text.substr(start, end - start));
    start = end;
  }
  return fields;
}

}  // namespace

std::optional<VectorFile> vector_file(std::string_view name) {
  const auto file = std::find_if(vector_files.begin(), vector_files.end(),
                                 [name](const VectorFile& f) { return f.name == name; });
  if (file == vector_files.end()) return std::nullopt;
  return *file;
}

std::optional<VectorLine> parse_vector_line(const Signature& sig, std::string_view text) {
  const std::vector<std::string_view> fields = split_fields(text);
  const std::size_t operands = static_cast<std::size_t>(sig.operand_count);
  // An `add` line has four fields: two operands, the result and the flags.
  if (fields.size() != operands + 2 || fields.back().size() != flags_digits) return std::nullopt;
  const std::optional<Bits> a = parse(sig.operand, fields[0]);
  // With one operand, `b` is an empty `Bits` rather than nothing, so the check below does not
  // reject the line.
  const std::optional<Bits> b = operands == 2 ? parse(sig.operand, fields[1]) : Bits{};
  const std::optional<Bits> result = parse(sig.result, fields[operands]);
  const std::optional<std::uint64_t> flags = parse_hex(fields.back());
  if (!a || !b || !result || !flags) return std::nullopt;
  return VectorLine{*a, *b, {*result, static_cast<FaultFlags>(*flags & all_faults)}};
}

bool vector_matches(const Signature& sig, const Outcome& expected, const Outcome& got) {
  const bool same_result = is_nan(sig.result, expected.result) ? is_nan(sig.result, got.result)
                                                               : got.result == expected.result;
  return same_result && static_cast<FaultFlags>(got.faults & all_faults) == expected.faults;
}

}  // namespace talvo::testing
