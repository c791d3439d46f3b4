#pragma once
// Checks the software arithmetic against the external test vectors, one file's
// decompressed text at a time.

#include <cstddef>
#include <istream>
#include <optional>
#include <string_view>

#include "report.hpp"

namespace talvo::portable {

struct VectorTally {
  std::size_t checked = 0;
  std::size_t left_out = 0;  // lines with an infinite or NaN operand
};

// Checks every line of `lines` whose operands are finite, as the operation that the
// file `name` (such as "extF80_add") tests; nothing for a name it does not know.
std::optional<VectorTally> check_vectors(std::string_view name, std::istream& lines,
                                         Report& report);

}  // namespace talvo::portable
