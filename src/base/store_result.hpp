// Moving a result's value into the place it belongs, for readers that fill a structure one part
// at a time and stop at the first failure.
#pragma once

#include <expected>
#include <utility>

#include "base/result.hpp"

namespace wendle::base {

// Moves the value into `slot`, or passes the failure on and leaves `slot` as it was.
template <class Slot, class T, class E>
[[nodiscard]] std::expected<void, E> store_result(Slot& slot, std::expected<T, E> result) {
  if (!result) return fail(std::move(result.error()));
  slot = std::move(*result);
  return {};
}

}  // namespace wendle::base
