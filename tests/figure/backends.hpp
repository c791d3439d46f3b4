#pragma once
// The arithmetic backends a typed test runs on: software everywhere, x87 where present.

#include <gtest/gtest.h>

#include "figure/arith/arith.hpp"

namespace talvo::testing {

#if TALVO_HAVE_X87
using Backends = ::testing::Types<SoftArith, X87Arith>;
#else
using Backends = ::testing::Types<SoftArith>;
#endif

struct BackendName {
  template <class Arith>
  static std::string GetName(int) {
    return std::string(Arith::name);
  }
};

}  // namespace talvo::testing
