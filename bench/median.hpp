// The median of a benchmark's figures: the middle one, or the mean of the two middle ones; 0 for
// none.
#pragma once

#include <algorithm>
#include <vector>

namespace wendle::bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace wendle::bench
