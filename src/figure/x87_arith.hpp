#pragma once
// The x87 arithmetic backend: extended values are the unit's own long double.
// Included only where long double is the x87 80-bit format.

#include <cstdint>
#include <string_view>

#include "arith_model.hpp"
#include "real.hpp"

namespace talvo {

class X87Arith {
 public:
  using Extended = long double;
  static constexpr std::string_view name = "x87";

  // Sets the unit's control word for the model and clears its flags.
  X87Arith() {
    const std::uint16_t control = x87_control_word;
    asm volatile("fldcw %0" : : "m"(control));
    take_faults();
  }

  static Extended load(Real a) { return a; }
  static Extended load(double a) { return a; }
  static Extended load(std::int32_t a) { return a; }

  // Rounding to single or double is the unit's own store; a fault it raises is seen
  // by take_faults, whose memory clobber keeps every store of a result before it.
  // The value is opaque first: the compiler could otherwise narrow an exact single
  // operation such as (float)((long double)a - b) to an SSE instruction, with the
  // same result but its fault flagged in the SSE unit instead of this one.
  static Real to_real(Extended a) { return static_cast<Real>(opaque(a)); }
  static double to_double(Extended a) { return static_cast<double>(opaque(a)); }
  // fistp rounds under the control word (to nearest, ties to even) and flags
  // invalid, giving INT32_MIN, outside the 32-bit range.
  static std::int32_t to_int32(Extended a) {
    std::int32_t z;
    asm volatile("fistpl %0" : "=m"(z) : "t"(a) : "st");
    return z;
  }
  static bool less_than(Extended a, Extended b) { return a < b; }

  // The faults raised since the last call, which clears them.
  static FaultFlags take_faults() {
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status) : : "memory");
    const FaultFlags raised = faults_of_status(status);
    if (raised != 0) asm volatile("fnclex");
    return raised;
  }

 private:
  static Extended opaque(Extended z) {
    asm("" : "+t"(z));
    return z;
  }

  static constexpr FaultFlags faults_of_status(std::uint16_t status) {
    constexpr std::uint16_t invalid = 0x01, zero_divide = 0x04, overflow = 0x08;
    return static_cast<FaultFlags>(((status & invalid) != 0 ? fault_invalid : 0) |
                                   ((status & zero_divide) != 0 ? fault_division_by_zero : 0) |
                                   ((status & overflow) != 0 ? fault_overflow : 0));
  }
};

}  // namespace talvo
