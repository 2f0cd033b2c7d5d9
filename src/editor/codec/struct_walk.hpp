// The rule engine's entries for one generated struct type. The rules themselves (the schema's
// bridge options: seven shapes, a nesting limit of 48 message levels below the outermost, at most
// 100,000 items per list or map, number forms kept exactly, bytes refused, null never read as
// absence, union branches tried in field-number order each on a fresh value, within an object the
// oneof member with the higher number kept) are applied once for all types, over the struct's
// recorded layout, by struct_to_json.hpp and struct_from_json.hpp. What is compiled per type is
// only the recording of its layout and the few operations that need its C++ type.
//
// Every function answers true or false: a refused payload leaves nothing that anyone uses (the
// caller discards the partial value).
//
// Include this header only where struct entries are made; it needs each type's visit_fields
// (protocol/messages/fields.hpp) to be visible.
#pragma once

#include <typeinfo>

#include "base/json_value.hpp"
#include "editor/codec/bridge_plan.hpp"
#include "editor/codec/struct_from_json.hpp"
#include "editor/codec/struct_layout_of.hpp"
#include "editor/codec/struct_to_json.hpp"

namespace wendle::editor::codec::walk {

// M under `plan`, which must be the plan of M's type.
template <class M>
bool message_to_json(const MessagePlan& plan, const M& message, unsigned depth,
                     base::JsonValue& out) {
  return plan.entry != nullptr && *plan.entry->type == typeid(M) &&
         struct_to_json(plan, &message, depth, out);
}

// Fills the default struct `out` from JSON under `plan`, which must be the plan of M's type.
template <class M>
bool message_from_json(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
                       M& out) {
  return plan.entry != nullptr && *plan.entry->type == typeid(M) &&
         struct_from_json(plan, json, depth, &out);
}

template <class M>
void reset_struct(void* message) {
  *static_cast<M*>(message) = M{};
}

// The entry of M, for structs that are never encoded (no message operations).
template <class M>
StructEntry walk_entry() {
  StructEntry entry;
  entry.type = &typeid(M);
  entry.layout = &record_layout<M>;
  entry.reset = &reset_struct<M>;
  entry.to_json = &struct_to_json;
  entry.from_json = &struct_from_json;
  return entry;
}

}  // namespace wendle::editor::codec::walk
