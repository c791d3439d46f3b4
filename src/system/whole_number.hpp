#pragma once
// A whole number as the command line, the page's address and Windows write one.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace talvo {

// Plain decimal digits and nothing else: no sign, no blank; nothing for what is not
// one or does not fit 64 bits.
inline std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace talvo
