#pragma once
// The settings of the machine's own floating-point unit that the arithmetic relies
// on: round to nearest, ties to even; denormals kept, neither flushed to zero nor
// read as zero; every exception masked, faults being found from the flags; and on the
// x87 unit the model's control word. They belong to each thread. A library built for
// fast math changes them for the thread that loads it, so the program puts them right
// at start-up, again once the platform's libraries have loaded, and checks them at
// every tick of its clock.

#include <cstdint>

#include "figure/arith/arith_model.hpp"

namespace talvo::unit {

#if defined(__SSE__)
// MXCSR: exception flags in bits 0-5, denormals-are-zero 6, the six masks 7-12,
// rounding 13-14, flush-to-zero 15.
using Settings = std::uint32_t;
inline constexpr Settings denormals_flushed = 0x8040;
inline Settings read() {
  Settings settings;
  asm volatile("stmxcsr %0" : "=m"(settings));
  return settings;
}
inline void write(Settings settings) { asm volatile("ldmxcsr %0" : : "m"(settings) : "memory"); }
// All masked, to nearest, nothing flushed; the flags raised so far are kept.
constexpr Settings right(Settings settings) { return (settings & unit_exception_flags) | 0x1F80; }
#elif defined(__aarch64__)
// FPCR: flush-to-zero for half precision in bit 19, rounding 22-23, flush-to-zero 24,
// default NaN 25; trap enables in bits 8-12 and 15. The flags live in FPSR.
using Settings = std::uint64_t;
inline constexpr Settings denormals_flushed = Settings{1} << 24;
inline Settings read() { return __builtin_aarch64_get_fpcr64(); }
inline void write(Settings settings) { __builtin_aarch64_set_fpcr64(settings); }
constexpr Settings right(Settings settings) {
  constexpr Settings changed = Settings{1} << 19 | Settings{3} << 22 | Settings{1} << 24 |
                               Settings{1} << 25 | Settings{0x9F} << 8;
  return settings & ~changed;
}
#elif defined(__wasm__)
// WebAssembly rounds to nearest and keeps denormals, with nothing to set.
using Settings = std::uint32_t;
inline constexpr Settings denormals_flushed = 0;
inline Settings read() { return 0; }
inline void write(Settings) {}
constexpr Settings right(Settings settings) { return settings; }
#else
#error "say how this machine's unit is set to round to nearest and keep denormals"
#endif

#if TALVO_HAVE_X87
inline std::uint16_t read_x87_control_word() {
  std::uint16_t control;
  asm volatile("fnstcw %0" : "=m"(control));
  return control;
}
inline void write_x87_control_word(std::uint16_t control) {
  asm volatile("fldcw %0" : : "m"(control));
}
#endif

// True when this thread's unit is set as the arithmetic relies on.
inline bool settings_are_right() {
  const Settings settings = read();
  bool right_now = settings == right(settings);
#if TALVO_HAVE_X87
  right_now = right_now && read_x87_control_word() == x87_control_word;
#endif
  return right_now;
}

// Puts this thread's settings right where they are not; costs two reads where they are.
inline void keep_settings() {
  if (const Settings settings = read(); settings != right(settings)) write(right(settings));
#if TALVO_HAVE_X87
  if (read_x87_control_word() != x87_control_word) write_x87_control_word(x87_control_word);
#endif
}

}  // namespace talvo::unit
