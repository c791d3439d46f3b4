#pragma once
// The median that the benches report: the middle value, or the mean of the two
// middle ones.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace talvo::bench {

// `values` must not be empty.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace talvo::bench
