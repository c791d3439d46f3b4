#pragma once
// The backends a value-parameterised test runs on: software everywhere, x87 where
// present.

#include <string>
#include <vector>

#include "arith.hpp"

namespace talvo::testing {

inline std::vector<ArithKind> backend_kinds() {
  if (x87_available) return {ArithKind::soft, ArithKind::x87};
  return {ArithKind::soft};
}

}  // namespace talvo::testing
