/*
 * Builds the text of failure messages, with the name, operand count and printed value types all
 * taken from the operation's signature.
 */
#include "operations.hpp"

#include <fmt/format.h>

namespace talvo::testing {

void PrintTo(Operation op, std::ostream* out) { *out << signature(op).name; }

std::string describe(const Signature& sig, Bits a, Bits b, Outcome expected, Outcome got) {
  // A one-operand operation leaves b out of the message.
  const std::string second = sig.operand_count == 2 ? fmt::format(" {}", hex(sig.operand, b)) : "";
  return fmt::format("{} {}{}: expected {} faults {:02X}, got {} faults {:02X}", sig.name,
                     hex(sig.operand, a), second, hex(sig.result, expected.result), expected.faults,
                     hex(sig.result, got.result), got.faults);
}

}  // namespace talvo::testing
