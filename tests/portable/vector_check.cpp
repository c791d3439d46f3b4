/*
 * Runs the software 80-bit arithmetic over the lines of a vector file and compares results and
 * faults. The file's name selects a row of a table, whose function pointer leads to a check
 * instantiated for one operation. That check splits the line, tests its shape, parses the
 * operands, calls the operation through a small adapter and compares the Outcome with the last two
 * fields. Operand and result types are deduced from the adapter's signature, and Field supplies
 * the text format for each of them.
 */
#include "vector_check.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "figure/arith/soft_extended.hpp"

namespace talvo::portable {
namespace {

using soft::Extended;

// Text that is no number, or too large for Bits, leaves the value at zero without a report, so
// fields have to pass well_formed before they get here.
template <class Bits>
Bits parse_hex(std::string_view digits) {
  Bits value{};
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return value;
}

// How a value of each type is written in the vector files: its width in hex digits,
// and the tests the check needs.
template <class Value>
struct Field;

// The first 4 digits hold sign and exponent, the other 16 the significand: 1.0 is written
// 3FFF8000000000000000 and splits into 0x3FFF and 0x8000000000000000.
template <>
struct Field<Extended> {
  static constexpr std::size_t width = 20;
  static Extended parse(std::string_view hex) {
    return soft::from_bits(parse_hex<std::uint16_t>(hex.substr(0, 4)),
                           parse_hex<std::uint64_t>(hex.substr(4)));
  }
  static std::string hex(Extended z) { return hex_digits(z.sign_exp, 4) + hex_digits(z.sig, 16); }
  static bool finite(Extended a) {
    return (a.sign_exp & extended_max_exponent) != extended_max_exponent;
  }
  // The shift drops the explicit integer bit, which infinity has set too: 0x8000000000000000
  // becomes 0 and is no NaN, while 0xC000000000000000 leaves a bit and is one.
  static bool nan(Extended a) { return !finite(a) && (a.sig << 1) != 0; }
};

// The width follows from the pattern's size, 4 bytes giving 8 digits and 8 bytes giving 16.
// bit_cast carries the pattern over unchanged, where a numeric conversion would turn the integer
// into a different float.
template <class Float, class Bits>
struct FloatField {
  static constexpr std::size_t width = 2 * sizeof(Bits);
  static Float parse(std::string_view hex) { return std::bit_cast<Float>(parse_hex<Bits>(hex)); }
  static std::string hex(Float z) { return hex_digits(std::bit_cast<Bits>(z), width); }
  static bool finite(Float a) { return std::isfinite(a); }
  static bool nan(Float a) { return std::isnan(a); }
};
template <>
struct Field<Real> : FloatField<Real, std::uint32_t> {};
template <>
struct Field<double> : FloatField<double, std::uint64_t> {};

template <>
struct Field<std::int32_t> {
  static constexpr std::size_t width = 8;
  static std::int32_t parse(std::string_view hex) {
    // Negative numbers are written in two's complement, so FFFFFFFF reads as -1.
    return std::bit_cast<std::int32_t>(parse_hex<std::uint32_t>(hex));
  }
  static std::string hex(std::int32_t z) { return hex_digits(std::bit_cast<std::uint32_t>(z), 8); }
  static bool finite(std::int32_t) { return true; }
  static bool nan(std::int32_t) { return false; }
};

// A truth value occurs just as a result, not as an operand, so this one needs no finite().
template <>
struct Field<bool> {
  static constexpr std::size_t width = 1;
  static bool parse(std::string_view hex) { return hex == "1"; }
  static std::string hex(bool z) { return z ? "1" : "0"; }
  static bool nan(bool) { return false; }
};

constexpr std::size_t flags_width = 2;

// What an operation gave: its result and the faults it raised.
template <class Value>
struct Outcome {
  Value z;
  FaultFlags faults;
};

// The operation is a template argument and not a parameter, so each instance is a plain function
// of its operands whose address can go into the table.
template <Extended (*operation)(Extended, Extended)>
Outcome<Extended> arithmetic(Extended a, Extended b) {
  const Extended z = operation(a, b);
  return {z, z.faults};
}

Outcome<bool> ordering(Extended a, Extended b) {
  // A bool has no room for faults, so the ones the two operands carry are joined instead.
  return {soft::less_than(a, b), static_cast<FaultFlags>(a.faults | b.faults)};
}

template <class Value, Value (*narrow)(Extended, FaultFlags&)>
Outcome<Value> narrowing(Extended a) {
  // The narrowing functions report through this reference, since a Real, double or integer cannot
  // hold faults as an Extended does; it starts at zero so that nothing from an earlier line is
  // counted.
  FaultFlags faults = 0;
  const Value z = narrow(a, faults);
  return {z, faults};
}

template <class Value, Extended (*widen)(Value)>
Outcome<Extended> widening(Value a) {
  const Extended z = widen(a);
  return {z, z.faults};
}

// Holds views, not copies: `text` points into the string being read in check_vectors and is valid
// until the next line replaces it.
struct Line {
  std::string_view file;
  std::size_t number;
  std::string_view text;
};

std::string where(const Line& line) {
  return std::string(line.file) + " line " + std::to_string(line.number);
}

std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0; start < text.size();) {
    // With no space left, find gives npos and min turns that into the end of the text; start then
    // passes the end and the loop stops.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    // Repeated or leading spaces yield no empty fields. A carriage return is no separator: it
    // stays on the last field, which then has the wrong width.
    if (end > start) fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

bool well_formed(std::span<const std::string_view> fields, std::span<const std::size_t> widths) {
  const auto is_hex = [](std::string_view field) {
    return std::all_of(field.begin(), field.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  };
  // The count must be compared first, because std::equal takes no end for the widths and would run
  // past them on a line with too many fields.
  return fields.size() == widths.size() &&
         std::equal(fields.begin(), fields.end(), widths.begin(),
                    [&](std::string_view field, std::size_t width) {
                      return field.size() == width && is_hex(field);
                    });
}

// A NaN result is checked for being one, any other bit for bit; only the fault
// flags are compared, not inexact or underflow.
template <class Value>
void check_outcome(const Outcome<Value>& outcome, std::string_view expected_z,
                   std::string_view expected_flags, const Line& line, Report& report) {
  const auto expected_faults =
      static_cast<FaultFlags>(parse_hex<FaultFlags>(expected_flags) & all_faults);
  const auto faults = static_cast<FaultFlags>(outcome.faults & all_faults);
  // The expected text is parsed just to see whether it is a NaN, whose payload may differ. Other
  // results are compared as text, so the file's digits must be upper case, as hex_digits writes
  // them.
  const bool same_z = Field<Value>::nan(Field<Value>::parse(expected_z))
                          ? Field<Value>::nan(outcome.z)
                          : Field<Value>::hex(outcome.z) == expected_z;
  report.expect(same_z && faults == expected_faults, [&] {
    return where(line) + " [" + std::string(line.text) + "]: gave " + Field<Value>::hex(outcome.z) +
           " faults " + hex_digits(faults, flags_width);
  });
}

// Returns whether the line was checked: lines with a non-finite operand are not.
template <class Value, class... Operands, std::size_t... i>
bool check_fields(Outcome<Value> (*operation)(Operands...),
                  std::span<const std::string_view> fields, std::index_sequence<i...>,
                  const Line& line, Report& report) {
  const std::tuple<Operands...> operands{Field<Operands>::parse(fields[i])...};
  if (!(Field<Operands>::finite(std::get<i>(operands)) && ...)) return false;
  constexpr std::size_t n = sizeof...(Operands);
  // The result and flags follow the operands: with two operands these are fields 2 and 3, with one
  // they are fields 1 and 2.
  check_outcome(std::apply(operation, operands), fields[n], fields[n + 1], line, report);
  return true;
}

// A malformed line is a failure, and counts as checked.
template <class Value, class... Operands>
bool check_line(Outcome<Value> (*operation)(Operands...), const Line& line, Report& report) {
  const std::vector<std::string_view> fields = split_fields(line.text);
  // An addition line has widths 20, 20, 20 and 2; one that widens a single has 8, 20 and 2.
  constexpr std::array widths{Field<Operands>::width..., Field<Value>::width, flags_width};
  if (!well_formed(fields, widths)) {
    report.expect(false, [&] { return where(line) + " malformed"; });
    return true;
  }
  return check_fields(operation, fields, std::index_sequence_for<Operands...>{}, line, report);
}

using LineCheck = bool (*)(const Line&, Report&);

// Hides the operand and result types behind one signature, so that rows for different operations
// fit in the same array.
template <auto operation>
bool check(const Line& line, Report& report) {
  return check_line(operation, line, report);
}

struct VectorFile {
  std::string_view name;
  LineCheck check;
};

constexpr std::array<VectorFile, 11> vector_files = {{
    {"extF80_add", check<arithmetic<soft::add>>},
    {"extF80_sub", check<arithmetic<soft::sub>>},
    {"extF80_mul", check<arithmetic<soft::mul>>},
    {"extF80_div", check<arithmetic<soft::div>>},
    {"extF80_lt", check<ordering>},
    {"extF80_to_f32", check<narrowing<Real, soft::to_real>>},
    {"extF80_to_f64", check<narrowing<double, soft::to_double>>},
    {"extF80_to_i32", check<narrowing<std::int32_t, soft::to_int32>>},
    {"f32_to_extF80", check<widening<Real, soft::from_real>>},
    {"f64_to_extF80", check<widening<double, soft::from_double>>},
    {"i32_to_extF80", check<widening<std::int32_t, soft::from_int32>>},
}};

}  // namespace

std::optional<VectorTally> check_vectors(std::string_view name, std::istream& lines,
                                         Report& report) {
  const auto file = std::find_if(vector_files.begin(), vector_files.end(),
                                 [name](const VectorFile& f) { return f.name == name; });
  if (file == vector_files.end()) return std::nullopt;
  VectorTally tally;
  std::size_t number = 0;
  for (std::string text; std::getline(lines, text);) {
    // Numbers start at 1 and count each line read, left out or not, so a reported number matches
    // the file. An empty line has no fields and fails as malformed.
    const bool checked = file->check(Line{name, ++number, text}, report);
    // The conditional picks one of the two counters itself, not a copy, so the increment lands in
    // the tally.
    ++(checked ? tally.checked : tally.left_out);
  }
  return tally;
}

}  // namespace talvo::portable
