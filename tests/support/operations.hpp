#pragma once
// Every operation of the arithmetic, run on either backend from raw bit patterns,
// with the faults it raised. Plain C++, so that any target builds it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "support/bit_patterns.hpp"

namespace talvo::testing {

enum class Operation {
  add,
  sub,
  mul,
  div,
  less_than,
  to_real,
  to_double,
  to_int32,
  from_real,
  from_double,
  from_int32
};

struct Signature {
  std::string_view name;
  int operand_count;
  Type operand;
  Type result;
};

// In the order of Operation.
inline constexpr std::array<Signature, 11> signatures = {{
    {"add", 2, Type::extended, Type::extended},
    {"sub", 2, Type::extended, Type::extended},
    {"mul", 2, Type::extended, Type::extended},
    {"div", 2, Type::extended, Type::extended},
    {"less_than", 2, Type::extended, Type::truth},
    {"to_real", 1, Type::extended, Type::real},
    {"to_double", 1, Type::extended, Type::double_precision},
    {"to_int32", 1, Type::extended, Type::int32},
    {"from_real", 1, Type::real, Type::extended},
    {"from_double", 1, Type::double_precision, Type::extended},
    {"from_int32", 1, Type::int32, Type::extended},
}};

constexpr Signature signature(Operation op) { return signatures[static_cast<std::size_t>(op)]; }

void PrintTo(Operation op, std::ostream* out);

struct Outcome {
  Bits result;
  FaultFlags faults;
};

// A failed case in hex: the operation, its operands, what was expected and what came.
std::string describe(const Signature& sig, Bits a, Bits b, Outcome expected, Outcome got);

// The bits in and out of a backend's extended type: the software value's fields, or
// the first ten bytes of the x87 unit's long double.
template <class Extended>
Extended extended_from(Bits bits) {
  if constexpr (std::is_same_v<Extended, soft::Extended>) {
    return soft::from_bits(bits.sign_exp, bits.sig);
  } else {
    Extended z{};
    std::memcpy(&z, &bits.sig, sizeof bits.sig);
    std::memcpy(reinterpret_cast<char*>(&z) + sizeof bits.sig, &bits.sign_exp,
                sizeof bits.sign_exp);
    return z;
  }
}

template <class Extended>
Bits bits_of(const Extended& z) {
  if constexpr (std::is_same_v<Extended, soft::Extended>) {
    return {z.sign_exp, z.sig};
  } else {
    Bits bits;
    std::memcpy(&bits.sig, &z, sizeof bits.sig);
    std::memcpy(&bits.sign_exp, reinterpret_cast<const char*>(&z) + sizeof bits.sig,
                sizeof bits.sign_exp);
    return bits;
  }
}

// The software backend's values carry their faults; the x87 unit keeps them in its
// status word.
template <class Extended>
FaultFlags carried_faults(const Extended& z) {
  if constexpr (std::is_same_v<Extended, soft::Extended>) {
    return z.faults;
  } else {
    return 0;
  }
}

// A scalar passes through volatile memory, which keeps an x87 instruction between
// the two readings of the status word that surround it.
template <class T>
T hold(T value) {
  if constexpr (std::is_scalar_v<T>) {
    volatile T held = value;
    return held;
  } else {
    return value;
  }
}

template <ArithBackend Arith, class Extended>
Outcome extended_outcome(Arith& arith, Extended z) {
  const Extended held = hold(z);
  const FaultFlags faults = arith.take_faults();
  return {bits_of(held), static_cast<FaultFlags>(faults | carried_faults(held))};
}

template <ArithBackend Arith>
Outcome evaluate(Arith& arith, Operation op, Bits a, Bits b = {}) {
  using Extended = typename Arith::Extended;
  const Extended x = extended_from<Extended>(a), y = extended_from<Extended>(b);
  arith.take_faults();
  switch (op) {
    case Operation::add:
      return extended_outcome(arith, hold(x) + hold(y));
    case Operation::sub:
      return extended_outcome(arith, hold(x) - hold(y));
    case Operation::mul:
      return extended_outcome(arith, hold(x) * hold(y));
    case Operation::div:
      return extended_outcome(arith, hold(x) / hold(y));
    case Operation::less_than: {
      const bool z = hold(arith.less_than(hold(x), hold(y)));
      return {{0, z ? 1U : 0U}, arith.take_faults()};
    }
    case Operation::to_real: {
      const Real z = hold(arith.to_real(hold(x)));
      return {{0, real_bits(z)}, arith.take_faults()};
    }
    case Operation::to_double: {
      const double z = hold(arith.to_double(hold(x)));
      return {{0, double_bits(z)}, arith.take_faults()};
    }
    case Operation::to_int32: {
      const std::int32_t z = hold(arith.to_int32(hold(x)));
      return {{0, static_cast<std::uint32_t>(z)}, arith.take_faults()};
    }
    case Operation::from_real:
      return extended_outcome(arith,
                              arith.load(hold(real_from_bits(static_cast<std::uint32_t>(a.sig)))));
    case Operation::from_double:
      return extended_outcome(arith, arith.load(hold(double_from_bits(a.sig))));
    case Operation::from_int32:
      break;
  }
  return extended_outcome(arith, arith.load(hold(static_cast<std::int32_t>(a.sig))));
}

}  // namespace talvo::testing
