#pragma once
// The room the process has left under its limit on address space (ulimit -v).

#include <cstdint>
#include <optional>

namespace talvo {

// Bytes that may still be mapped before the limit; nothing when no limit is set or the
// room cannot be told.
std::optional<std::uint64_t> address_space_left();

}  // namespace talvo
