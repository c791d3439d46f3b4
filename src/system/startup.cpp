/*
 * Turns an environment value into a flag and a ready-to-print notice.
 */
#include "system/startup.hpp"

#include <string_view>

namespace talvo {

No87Request no87_request(const char* value) {
  if (value == nullptr) return {};
  std::string_view text = value;
  const std::size_t first = text.find_first_not_of(" \t");
  // Empty or all blanks: returns before npos can reach remove_prefix.
  if (first == std::string_view::npos) return {true, {}};
  text.remove_prefix(first);
  return {true, std::string(text) + "\r\n"};
}

}  // namespace talvo
