#pragma once
// The choice of arithmetic backend, made once at start-up.

#include <string_view>
#include <utility>

#include "figure/arith/soft_arith.hpp"
#include "figure/arith/unit_settings.hpp"
#if TALVO_HAVE_X87
#include "figure/arith/x87_arith.hpp"
#endif

namespace talvo {

enum class ArithKind { x87, soft };

inline constexpr bool x87_available = TALVO_HAVE_X87 != 0;

// The fastest backend here, all giving the same bits: software where native
// operations stand in for its steps (on x86-64 about twice the x87 unit's rate), the
// x87 unit where they cannot (i386, whose float operations round wider).
inline constexpr ArithKind default_arith =
    SoftArith::native_stand_ins || !x87_available ? ArithKind::soft : ArithKind::x87;

// The default backend, unless software is asked for.
constexpr ArithKind choose_arith(bool software_requested) {
  return software_requested ? ArithKind::soft : default_arith;
}

constexpr std::string_view arith_name(ArithKind kind) {
  return kind == ArithKind::x87 ? "x87" : "soft";
}

// Calls body with the backend of that kind; code inside is instantiated once per backend.
// Asking for the x87 backend where there is none gives the software one. The unit's
// settings are put right first, whatever a library loaded before them did.
template <class Body>
decltype(auto) with_arith([[maybe_unused]] ArithKind kind, Body&& body) {
  unit::keep_settings();
#if TALVO_HAVE_X87
  if (kind == ArithKind::x87) {
    X87Arith arith;
    return std::forward<Body>(body)(arith);
  }
#endif
  SoftArith arith;
  return std::forward<Body>(body)(arith);
}

}  // namespace talvo
