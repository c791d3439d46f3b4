#pragma once
// The backends a value-parameterised test runs on: software everywhere, x87 where
// present.

#include <ostream>
#include <vector>

#include "figure/arith/arith.hpp"

namespace talvo {

inline void PrintTo(ArithKind kind, std::ostream* out) { *out << arith_name(kind); }

}  // namespace talvo

namespace talvo::testing {

inline std::vector<ArithKind> backend_kinds() {
  if (x87_available) return {ArithKind::soft, ArithKind::x87};
  return {ArithKind::soft};
}

}  // namespace talvo::testing
