// Request bodies in the router tests: written as JSON text where they are given, for legibility,
// and handed to the router as the value tree it takes.
#pragma once

#include <optional>
#include <string_view>

#include "base/json_value.hpp"

namespace wendle::editor::router::route_steps {

// The value of `text` (which must be JSON); none without a text.
inline std::optional<base::JsonValue> route_body(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return base::JsonValue::parse(*text);
}

// What a request holds of such a body: the value, or null for none.
inline const base::JsonValue* body_of(const std::optional<base::JsonValue>& body) {
  return body ? &*body : nullptr;
}

}  // namespace wendle::editor::router::route_steps
