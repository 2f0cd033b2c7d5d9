// Fills a generated struct from the JSON its plan prescribes, through the struct's recorded
// layout (MessagePlan::members), once for all types: seven shapes, a nesting limit of 48 message
// levels below the outermost, at most 100,000 items per list or map, number forms kept exactly
// (enums as numbers, integers never read from floats, floats within the float range), bytes
// refused, strings that are not UTF-8 refused, null never read as absence, union branches tried
// in field-number order each on a fresh struct, within an object the oneof member with the higher
// number kept, every value checked against its field's allowed literals as received.
#pragma once

#include "base/json_value.hpp"
#include "editor/codec/bridge_plan.hpp"

namespace wendle::editor::codec {

// `message` is a default struct of plan.entry's type, read at nesting depth `depth`. A refused
// payload leaves the struct partly filled; the caller drops it.
[[nodiscard]] bool struct_from_json(const MessagePlan& plan, const base::JsonValue& json,
                                    unsigned depth, void* message);

}  // namespace wendle::editor::codec
