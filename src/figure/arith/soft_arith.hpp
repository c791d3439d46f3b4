#pragma once
// The software arithmetic backend: extended values computed in portable C++.

#include <cstdint>
#include <string_view>

#include "figure/arith/native.hpp"
#include "figure/arith/soft_extended.hpp"

namespace talvo {

class SoftArith {
 public:
  using Extended = soft::Extended;
  static constexpr std::string_view name = "soft";
  // Native arithmetic may stand in where it provably gives the same bits.
  static constexpr bool native_stand_ins = native::rounds_once;

  static Extended load(Real a) { return soft::from_real(a); }
  static Extended load(double a) { return soft::from_double(a); }
  static Extended load(std::int32_t a) { return soft::from_int32(a); }

  Real to_real(Extended a) { return soft::to_real(a, faults_); }
  double to_double(Extended a) { return soft::to_double(a, faults_); }
  std::int32_t to_int32(Extended a) { return soft::to_int32(a, faults_); }
  bool less_than(Extended a, Extended b) {
    faults_ |= a.faults | b.faults;
    return soft::less_than(a, b);
  }

  // Assignments that native arithmetic could not stand in for, evaluated exactly.
  void count_exact_assignment() { ++exact_assignments_; }
  std::uint64_t exact_assignments() const { return exact_assignments_; }

  // The faults raised since the last call, which clears them.
  FaultFlags take_faults() {
    const FaultFlags raised = faults_;
    faults_ = 0;
    return raised;
  }

 private:
  FaultFlags faults_ = 0;
  std::uint64_t exact_assignments_ = 0;
};

}  // namespace talvo
