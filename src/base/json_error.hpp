// Errors of the JSON layer: a message, and where reading stopped when the input was JSON text.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace wendle::base {

// Line counted from 1; column = bytes of that line read when the problem was noticed (0 when none).
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// A decode failure. Failures found in a value tree carry no position; failures found while reading
// JSON text always do, and show it as " at line L column C".
struct JsonError {
  std::string message;
  std::optional<TextPosition> position;

  std::string display() const {
    if (!position) return message;
    return message + " at line " + std::to_string(position->line) + " column " +
           std::to_string(position->column);
  }
};

template <class T>
using JsonResult = std::expected<T, JsonError>;

[[nodiscard]] inline auto json_fail(std::string message) {
  return fail(JsonError{std::move(message), std::nullopt});
}

}  // namespace wendle::base
