#include "base/json_tree_drop.hpp"

#include <cstddef>
#include <vector>

namespace wendle::base {
namespace {

bool is_nonempty_container(const JsonValue& value) {
  return value.is_structured() && !value.empty();
}

// A container on the path from the root, and how far its children have been looked at.
struct Frame {
  JsonValue* container;
  std::size_t next = 0;                    // arrays: the next element's index
  JsonValue::object_t::iterator member{};  // objects: the next member

  explicit Frame(JsonValue& value) : container{&value} {
    if (value.is_object()) member = value.get_ref<JsonValue::object_t&>().begin();
  }

  // The next child that still holds values of its own; none once every child is a plain value or
  // an empty container.
  JsonValue* next_nonempty_child() {
    if (container->is_array()) {
      auto& elements = container->get_ref<JsonValue::array_t&>();
      while (next < elements.size()) {
        JsonValue& element = elements[next++];
        if (is_nonempty_container(element)) return &element;
      }
      return nullptr;
    }
    const auto end = container->get_ref<JsonValue::object_t&>().end();
    while (member != end) {
      JsonValue& value = (member++)->second;
      if (is_nonempty_container(value)) return &value;
    }
    return nullptr;
  }
};

}  // namespace

void drop_json_tree(JsonValue&& tree) {
  // Depth first: a container is cleared only once its children hold nothing but plain values and
  // empty containers, whose destructors have nothing to flatten.
  std::vector<Frame> path;
  if (is_nonempty_container(tree)) path.emplace_back(tree);
  while (!path.empty()) {
    if (JsonValue* child = path.back().next_nonempty_child(); child != nullptr) {
      path.emplace_back(*child);
      continue;
    }
    path.back().container->clear();
    path.pop_back();
  }
  tree = nullptr;
}

}  // namespace wendle::base
