#pragma once
// What one key poll yields: nothing, a character code, or 0 followed by a scan code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace talvo {

class KeyString {
 public:
  constexpr KeyString() = default;
  constexpr explicit KeyString(std::uint8_t character) : bytes_{character, 0}, size_{1} {}
  constexpr KeyString(std::uint8_t first, std::uint8_t second) : bytes_{first, second}, size_{2} {}

  constexpr bool empty() const { return size_ == 0; }
  constexpr std::size_t size() const { return size_; }
  // Precondition: index < size().
  constexpr std::uint8_t operator[](std::size_t index) const { return bytes_[index]; }

  // Unused bytes are always zero, so comparing every member compares the strings.
  friend constexpr bool operator==(const KeyString&, const KeyString&) = default;

 private:
  std::array<std::uint8_t, 2> bytes_{};
  std::uint8_t size_ = 0;
};

// Returned by value from every poll, with nothing allocated behind it.
static_assert(std::is_trivially_copyable_v<KeyString>);

}  // namespace talvo
