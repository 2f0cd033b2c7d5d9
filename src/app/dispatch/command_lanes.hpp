// The lanes of the application's worker pool that the commands run in. The reads that the page
// view and its panels fire by the page, the byte range or the asset, many at once and with no
// user waiting on any one of them, have lanes of their own: a backlog of them that the sidecar
// stalls fills its lane only, and every other command (a health check, a preview, a commit, a
// save) still finds a place in the default lane at once. The reads of bytes, which come as
// streams that a sidecar can stall after their head, and the reads of page models, each a single
// answer, are lanes apart: a page's text stays clickable while its document's bytes are stuck.
#pragma once

#include <cstddef>

#include "base/worker_pool.hpp"

namespace wendle::app {

inline constexpr std::size_t kDefaultLane = 0;
inline constexpr std::size_t kPageReadLane = 1;
inline constexpr std::size_t kByteReadLane = 2;

// How many reads of each of the two lanes run at once; later ones wait in order for a place.
inline constexpr std::size_t kReadPlaces = 128;

// The pool the application runs its commands on: the default lane (its 128 places for the
// commands a user waits on and the program's own background work), the page-read lane and the
// byte-read lane.
[[nodiscard]] inline base::WorkerPoolOptions command_pool_options() {
  return base::WorkerPoolOptions{.more_lanes = {kReadPlaces, kReadPlaces}};
}

}  // namespace wendle::app
