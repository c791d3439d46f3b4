#pragma once
// A small tally of checks for programs that must run where no test framework is
// installed: failures are printed as they happen, the summary at the end.

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/bit_patterns.hpp"

namespace talvo::portable {

using testing::hex_digits;

class Report {
 public:
  // Counts one check; a failure is printed in the words `describe()` returns, which
  // is called only then.
  template <class Describe>
  void expect(bool ok, Describe&& describe) {
    if (ok) {
      ++passed_;
      return;
    }
    ++failed_;
    if (failed_ <= shown_failures) std::cout << "FAILED " << describe() << '\n';
    if (failed_ == shown_failures + 1) std::cout << "(further failures counted, not shown)\n";
  }

  template <class Bits>
  requires std::is_unsigned_v<Bits>
  void expect_bits(std::string_view what, Bits actual, Bits expected) {
    expect(actual == expected, [&] {
      return std::string(what) + ": 0x" + hex_digits(actual, 2 * sizeof(Bits)) + ", expected 0x" +
             hex_digits(expected, 2 * sizeof(Bits));
    });
  }

  // Prints the summary; the exit status is non-zero after any failure.
  int finish() const {
    std::cout << passed_ << " passed, " << failed_ << " failed\n";
    return failed_ == 0 ? 0 : 1;
  }

 private:
  // A broken operation fails on most lines of a vector file; the first few show why.
  static constexpr long shown_failures = 20;
  long passed_ = 0;
  long failed_ = 0;
};

}  // namespace talvo::portable
