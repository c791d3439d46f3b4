#pragma once
// A value's raw bit pattern as another type of the same size, as std::bit_cast gives
// it. This is the compiler's builtin that std::bit_cast wraps, because the web's
// standard library (libc++ 13) has no std::bit_cast.

namespace talvo {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "a bit pattern keeps its size");
  return __builtin_bit_cast(To, from);
}

}  // namespace talvo
