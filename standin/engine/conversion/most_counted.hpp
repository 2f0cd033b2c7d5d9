// The key counted most often in a tally (the first such key on a tie; 0 for an empty tally): the
// size most text is set in, the foot most characters of a line stand on.
#pragma once

#include <map>

namespace wendle::standin {

template <class Count>
long most_counted(const std::map<long, Count>& tally) {
  long best = 0;
  Count most = 0;
  for (const auto& [key, count] : tally) {
    if (count > most) {
      most = count;
      best = key;
    }
  }
  return best;
}

}  // namespace wendle::standin
