// Reading reply records from JSON text in tests.
#pragma once

#include <string>

#include "base/json_error.hpp"

namespace wendle::types::testing {

// "ok", or the failure with its position.
template <class T>
std::string failure(const base::JsonResult<T>& result) {
  return result ? "ok" : result.error().display();
}

}  // namespace wendle::types::testing
