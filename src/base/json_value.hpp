// The JSON value tree every layer shares: objects keep their keys in ascending byte order, numbers
// keep their kind (unsigned, negative integer or float).
#pragma once

#include <nlohmann/json.hpp>

namespace wendle::base {

using JsonValue = nlohmann::json;

}  // namespace wendle::base
