/*
 * Places each new JSON value at the root, at the end of the innermost open array, or under the
 * pending key of the innermost open object, tracking opened containers.
 */
#include "base/json_tree_builder.hpp"

#include <utility>

namespace wendle::base {

JsonValue& JsonTreeBuilder::place() {
  if (open_.empty()) return root_;
  JsonValue& container = *open_.back();
  if (container.is_array()) return container.get_ref<JsonValue::array_t&>().emplace_back();
  auto& members = container.get_ref<JsonValue::object_t&>();
  return members.insert_or_assign(members.end(), std::move(key_), nullptr)->second;
}

void JsonTreeBuilder::open(JsonValue container) {
  JsonValue& placed = place();
  placed = std::move(container);
  open_.push_back(&placed);
}

}  // namespace wendle::base
