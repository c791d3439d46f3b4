#pragma once
// The arithmetic backends a test runs on: software everywhere, x87 where present; as
// types for a typed test, as kinds for a value-parameterised one.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"

namespace talvo {

inline void PrintTo(ArithKind kind, std::ostream* out) { *out << arith_name(kind); }

}  // namespace talvo

namespace talvo::testing {

#if TALVO_HAVE_X87
using Backends = ::testing::Types<SoftArith, X87Arith>;
#else
using Backends = ::testing::Types<SoftArith>;
#endif

struct BackendName {
  template <ArithBackend Arith>
  static std::string GetName(int) {
    return std::string(Arith::name);
  }
};

inline std::vector<ArithKind> backend_kinds() {
  if (x87_available) return {ArithKind::soft, ArithKind::x87};
  return {ArithKind::soft};
}

}  // namespace talvo::testing
