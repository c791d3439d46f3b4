// Linked into every Windows program: the standard streams pass bytes through as on
// the other platforms, so LF stays LF and the error report's CR LF is not doubled.

#include <fcntl.h>
#include <io.h>

#include <initializer_list>

namespace {

// Before main, so that nothing is written in text mode first.
[[maybe_unused]] const bool streams_are_binary = [] {
  for (const int descriptor : {0, 1, 2}) _setmode(descriptor, _O_BINARY);
  return true;
}();

}  // namespace
