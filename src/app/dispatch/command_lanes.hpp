// The lanes of the application's worker pool that the commands run in. The reads that the page
// view and its panels fire by the page, the byte range or the asset, many at once and with no
// user waiting on any one of them, have a lane of their own: a backlog of them that the sidecar
// stalls fills that lane only, and every other command (a health check, a preview, a commit, a
// save) still finds a place in the default lane at once.
#pragma once

#include <cstddef>

#include "base/worker_pool.hpp"

namespace wendle::app {

inline constexpr std::size_t kDefaultLane = 0;
inline constexpr std::size_t kPageReadLane = 1;

// How many page reads run at once; later ones wait in order for a place.
inline constexpr std::size_t kPageReadPlaces = 128;

// The pool the application runs its commands on: the default lane (its 128 places for the
// commands a user waits on and the program's own background work) and the page-read lane.
[[nodiscard]] inline base::WorkerPoolOptions command_pool_options() {
  return base::WorkerPoolOptions{.more_lanes = {kPageReadPlaces}};
}

}  // namespace wendle::app
