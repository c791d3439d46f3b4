/*
 * Words an operation's name and its mismatches for test output, with the Signature deciding how
 * operands and result are written.
 */
#include "support/operations.hpp"

namespace talvo::testing {

void PrintTo(Operation op, std::ostream* out) { *out << signature(op).name; }

std::string describe(const Signature& sig, Bits a, Bits b, Outcome expected, Outcome got) {
  std::string text(sig.name);
  text.append(" ").append(hex(sig.operand, a));
  // An operation with one operand has no use for `b`, so it is left out of the text.
  if (sig.operand_count == 2) text.append(" ").append(hex(sig.operand, b));
  text.append(": expected ").append(hex(sig.result, expected.result));
  text.append(" faults ").append(hex_digits(expected.faults, 2));
  text.append(", got ").append(hex(sig.result, got.result));
  text.append(" faults ").append(hex_digits(got.faults, 2));
  return text;
}

}  // namespace talvo::testing
