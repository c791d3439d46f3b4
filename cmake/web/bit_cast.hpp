#pragma once
// Included ahead of every web source while the sysroot's standard library (libc++ 13)
// lacks std::bit_cast: the compiler's builtin does exactly what the standard's does.

namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

}  // namespace std
