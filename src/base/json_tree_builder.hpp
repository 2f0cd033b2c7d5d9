// Builds a value tree from the same calls that JsonWriter takes (begin_object, key, values,
// end_object, ...), so that one producer can write either text or a tree. Keys are expected in
// ascending byte order, as a tree keeps them: each member is then added at the end of its object
// without a search (a key out of order is still placed correctly, only slower).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"

namespace wendle::base {

class JsonTreeBuilder {
 public:
  void begin_object() { open(JsonValue::object()); }
  void end_object() { open_.pop_back(); }
  void begin_array() { open(JsonValue::array()); }
  void end_array() { open_.pop_back(); }
  // The key of the next member of the open object.
  void key(std::string_view name) { key_.assign(name); }

  void null_value() { place() = nullptr; }
  void bool_value(bool value) { place() = value; }
  void unsigned_value(std::uint64_t value) { place() = value; }
  void signed_value(std::int64_t value) { place() = value; }
  void double_value(double value) { place() = value; }
  void string_value(std::string_view value) { place() = std::string{value}; }
  void value(const JsonValue& value) { place() = value; }

  // The tree built so far (null when nothing was written).
  JsonValue take() && { return std::move(root_); }

 private:
  // Where the next value goes: the root, the end of the open array, or the open object's member
  // under the pending key.
  JsonValue& place();
  void open(JsonValue container);

  JsonValue root_;
  // The open arrays and objects, innermost last. Only the innermost one grows while it is open,
  // so the pointers to the outer ones stay valid.
  std::vector<JsonValue*> open_;
  std::string key_;
};

}  // namespace wendle::base
