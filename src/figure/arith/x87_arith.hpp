#pragma once
// The x87 arithmetic backend: extended values are the unit's own long double.
// Included only where long double is the x87 80-bit format.

#include <cstdint>
#include <string_view>

#include "figure/arith/arith_model.hpp"
#include "figure/arith/unit_settings.hpp"
#include "figure/real.hpp"

namespace talvo {

class X87Arith {
 public:
  using Extended = long double;
  static constexpr std::string_view name = "x87";
  // The unit's own operations are the model's; nothing stands in for them.
  static constexpr bool native_stand_ins = false;

  // Sets the unit's control word for the model and clears its flags.
  X87Arith() {
    unit::write_x87_control_word(x87_control_word);
    take_faults();
  }

  static Extended load(Real a) { return a; }
  static Extended load(double a) { return a; }
  static Extended load(std::int32_t a) { return a; }

  // Rounding to single or double is the unit's own store; a fault it raises is seen
  // by take_faults, whose memory clobber keeps every store of a result before it.
  static Real to_real(Extended a) { return static_cast<Real>(a); }
  static double to_double(Extended a) { return static_cast<double>(a); }
  // fistp rounds under the control word (to nearest, ties to even); outside the
  // 32-bit range it flags invalid and gives int32_of_invalid.
  static std::int32_t to_int32(Extended a) {
    std::int32_t z;
    asm volatile("fistpl %0" : "=m"(z) : "t"(a) : "st");
    return z;
  }
  static bool less_than(Extended a, Extended b) { return a < b; }

  // Nothing stands in for the unit, so no assignment falls back to exact evaluation.
  static void count_exact_assignment() {}

  // The faults raised since the last call, which clears them. The SSE unit's flags
  // count too: the compiler may narrow an exact single operation such as
  // (float)((long double)a - b) to one SSE instruction, which flags there. Reading
  // both is slow, so callers look only when a result shows that a fault may have been.
  static FaultFlags take_faults() {
    std::uint16_t status;
    std::uint32_t sse_status;
    asm volatile("fnstsw %0" : "=a"(status) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(sse_status) : : "memory");
    const FaultFlags raised = faults_of_unit_flags(status | sse_status);
    if (raised != 0) clear_flags(sse_status);
    return raised;
  }

 private:
  static void clear_flags(std::uint32_t sse_status) {
    const std::uint32_t cleared = sse_status & ~unit_exception_flags;
    asm volatile("fnclex");
    asm volatile("ldmxcsr %0" : : "m"(cleared));
  }
};

}  // namespace talvo
