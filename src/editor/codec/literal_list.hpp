// The allowed literals of a field: the JSON array text of its `bridge_literals` option, parsed,
// and the strict equality a value must meet against one of its elements.
#pragma once

#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "editor/codec/scalar_value.hpp"

namespace wendle::editor::codec {

// Structural JSON equality in which a number's form is part of its value: an integer never equals
// a float (2 != 2.0), strings compare byte for byte, arrays element by element, objects by the same
// keys with equal values. Integers compare by value whichever integer kind holds them, since a
// non-negative integer built in code may sit in the signed kind.
[[nodiscard]] bool same_json(const base::JsonValue& a, const base::JsonValue& b);
// The same equality between a value of a tree and a scalar.
[[nodiscard]] bool same_json(const base::JsonValue& a, const ScalarValue& b);

class LiteralList {
 public:
  // An empty text allows every value. Any other text must be one JSON array followed by nothing
  // but white space; a text that is not makes the list refuse every value.
  static LiteralList parse(std::string_view text);

  [[nodiscard]] bool allows(const base::JsonValue& value) const {
    return state_ == State::any || listed_allows(value);
  }
  [[nodiscard]] bool allows(const ScalarValue& value) const {
    return state_ == State::any || listed_allows(value);
  }
  // Whether every value is allowed (then a value need not be built to be checked).
  [[nodiscard]] bool allows_any() const { return state_ == State::any; }

 private:
  enum class State { any, listed, unparsable };

  bool listed_allows(const base::JsonValue& value) const;
  bool listed_allows(const ScalarValue& value) const;

  State state_ = State::any;
  std::vector<base::JsonValue> values_;
};

}  // namespace wendle::editor::codec
