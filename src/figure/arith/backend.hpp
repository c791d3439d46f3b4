#pragma once
// What every arithmetic backend provides, checked where the figures are computed: a
// backend that lacks an operation, or gives it another type, is refused by name.

#include <concepts>
#include <cstdint>
#include <string_view>

#include "figure/arith/arith_model.hpp"
#include "figure/real.hpp"

namespace talvo {

// Made without arguments: the plot also makes a scratch one, whose faults are no
// point's.
template <class Arith>
concept ArithBackend = std::default_initializable<Arith> &&
    requires(Arith& arith, typename Arith::Extended a, Real r, double d, std::int32_t i) {
  { Arith::name } -> std::convertible_to<std::string_view>;
  // Whether native operations stand in for the extended ones where they give the
  // same bits; `count_exact_assignment` counts each time one could not.
  { Arith::native_stand_ins } -> std::convertible_to<bool>;
  arith.count_exact_assignment();
  // Loads are exact; every operation rounds once, as the model says.
  { arith.load(r) } -> std::same_as<typename Arith::Extended>;
  { arith.load(d) } -> std::same_as<typename Arith::Extended>;
  { arith.load(i) } -> std::same_as<typename Arith::Extended>;
  { a + a } -> std::same_as<typename Arith::Extended>;
  { a - a } -> std::same_as<typename Arith::Extended>;
  { a* a } -> std::same_as<typename Arith::Extended>;
  { a / a } -> std::same_as<typename Arith::Extended>;
  { arith.to_real(a) } -> std::same_as<Real>;
  { arith.to_double(a) } -> std::same_as<double>;
  { arith.to_int32(a) } -> std::same_as<std::int32_t>;
  { arith.less_than(a, a) } -> std::same_as<bool>;
  // The faults raised since the last call, which clears them.
  { arith.take_faults() } -> std::same_as<FaultFlags>;
};

}  // namespace talvo
