#include "system/desktop/address_space.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace talvo {
namespace {

// The first number of statm is the size of every mapping, in pages.
std::optional<std::uint64_t> address_space_used() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return std::nullopt;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::optional<std::uint64_t> address_space_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::optional<std::uint64_t> used = address_space_used();
  if (!used) return std::nullopt;
  return limit.rlim_cur > *used ? limit.rlim_cur - *used : 0;
}

}  // namespace talvo
