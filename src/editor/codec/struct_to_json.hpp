// Writes a generated struct as the JSON its plan prescribes, from the struct's recorded layout
// (MessagePlan::members): either as a value tree or straight as compact text. Both come from one
// walk, so they follow the same rules and fail on the same structs: seven shapes, a nesting limit
// of 48 message levels below the outermost, at most 100,000 items per list or map, enums as
// numbers, floats written as integers when whole and within 2^53 - 1, NaN and infinities refused,
// bytes refused, strings that are not UTF-8 refused, absent required members refused, every value
// checked against its field's allowed literals. An object's members are written in ascending byte
// order of their JSON names, so the text is the tree's compact text.
//
// A refused struct leaves `out` holding a partial result that nobody may use.
#pragma once

#include <span>
#include <string_view>

#include "base/json_value.hpp"
#include "base/json_writer.hpp"
#include "editor/codec/bridge_plan.hpp"

namespace wendle::editor::codec {

// `message` is a struct of plan.entry's type, at nesting depth `depth`.
[[nodiscard]] bool struct_to_json(const MessagePlan& plan, const void* message, unsigned depth,
                                  base::JsonValue& out);

// The struct as text appended to `out`; when the text is an object, its members named in
// `recorded_names` are also put into `recorded` (an object) as values.
[[nodiscard]] bool struct_to_text(const MessagePlan& plan, const void* message,
                                  std::span<const std::string_view> recorded_names,
                                  base::JsonWriter& out, base::JsonValue& recorded);

}  // namespace wendle::editor::codec
