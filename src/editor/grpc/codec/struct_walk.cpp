/*
 * Passes a nested message to the converter in its field's plan, answering false when the plan or
 * its entry is missing or the type differs.
 */
#include "editor/grpc/codec/struct_walk.hpp"

namespace wendle::editor::codec::walk {
namespace {

// The entry of the field's message type, when it walks structs of `type`.
const StructEntry* entry_for(const FieldPlan& field, const std::type_info& type) {
  if (field.message == nullptr) return nullptr;
  const StructEntry* entry = field.message->entry;
  // The converters cast the untyped pointer to the entry's type, so a mismatch must stop here.
  return entry != nullptr && *entry->type == type ? entry : nullptr;
}

}  // namespace

bool nested_to_json(const FieldPlan& field, const void* message, const std::type_info& type,
                    unsigned depth, base::JsonValue& out) {
  const StructEntry* entry = entry_for(field, type);
  // The caller has already added 1 to the depth, so a message directly inside the outermost
  // arrives with 1.
  return entry != nullptr && entry->to_json(*field.message, message, depth, out);
}

bool nested_from_json(const FieldPlan& field, const base::JsonValue& json,
                      const std::type_info& type, unsigned depth, void* message) {
  const StructEntry* entry = entry_for(field, type);
  return entry != nullptr && entry->from_json(*field.message, json, depth, message);
}

}  // namespace wendle::editor::codec::walk
