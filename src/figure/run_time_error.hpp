#pragma once
// The numbered run-time errors that end the program with a report.

#include <cstdint>

#include "figure/arith/arith_model.hpp"

namespace talvo {

enum class RunTimeError : std::int16_t {
  illegal_function_call = 5,
  overflow = 6,
  division_by_zero = 11,
};

// A fault of the arithmetic ends the program with its error: overflow and invalid
// operations are error 6, division by zero error 11.
constexpr RunTimeError fault_error(FaultFlags faults) {
  return (faults & fault_division_by_zero) != 0 ? RunTimeError::division_by_zero
                                                : RunTimeError::overflow;
}

// Identifies the call site that failed; shown in the report as XXXX:XXXX.
struct ErrorPlace {
  std::uint16_t segment;
  std::uint16_t offset;
  friend constexpr bool operator==(ErrorPlace, ErrorPlace) = default;
};

// One fixed place for every call that can fail, so a report always names the same
// site for the same failure.
namespace place {
inline constexpr ErrorPlace set_screen_mode{0x0001, 0x0010};
inline constexpr ErrorPlace set_palette_entry{0x0001, 0x0020};
inline constexpr ErrorPlace set_world_window{0x0001, 0x0030};
inline constexpr ErrorPlace plot_point{0x0001, 0x0050};
inline constexpr ErrorPlace start_figure{0x0002, 0x0010};
inline constexpr ErrorPlace map_step{0x0002, 0x0020};
}  // namespace place

}  // namespace talvo
