// Where a generated struct keeps its members and how to read and fill each one, recorded once per
// type (see struct_layout_of.hpp) so that writing a struct as JSON and reading one from JSON are
// loops over this description, compiled once, instead of walks compiled for every message type. A
// member is used through its type's MemberOps: plain function pointers and flags shared by every
// member of the same C++ type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <typeinfo>

namespace wendle::editor::codec {

struct FieldPlan;

// The C++ type of one value: a field's value, one list element, one map value.
enum class ValueType : std::uint8_t {
  bool_,
  int32,
  int64,
  uint32,
  uint64,
  float_,
  double_,
  string,  // std::string
  bytes,   // std::vector<std::uint8_t>
  message,
};

// How a member holds its values.
enum class Holding : std::uint8_t {
  plain,     // one value
  optional,  // std::optional or protocol::Owned: one value or none
  list,      // std::vector of values
  map,       // std::map of values
};

// Called for each entry of a map member with string keys; false stops the iteration.
using MapEntryVisitor = bool (*)(void* context, std::string_view key, const void* value);

struct MemberOps {
  Holding holding = Holding::plain;
  ValueType value = ValueType::bool_;
  // The struct type of message values.
  const std::type_info* message_type = nullptr;
  // A plain member that is a generated message (set while its encoding writes something).
  bool message_by_value = false;
  // A map whose keys are std::string.
  bool string_keys = false;

  // Whether the member counts as set: present, non-empty, or not the default value.
  bool (*is_set)(const void* member) = nullptr;
  // A member of this type as default-constructed (lives as long as the program).
  const void* (*default_member)() = nullptr;
  // An optional member: its value or nullptr; and a default value of the held type.
  const void* (*held)(const void* member) = nullptr;
  const void* (*default_held)() = nullptr;
  // A list or map member: its number of items.
  std::size_t (*size)(const void* member) = nullptr;
  // A list member: its element at `index`; for std::vector<bool>, bool_element instead.
  const void* (*element)(const void* member, std::size_t index) = nullptr;
  bool (*bool_element)(const void* member, std::size_t index) = nullptr;
  // A map member with string keys: visits its entries in ascending key order.
  bool (*each_entry)(const void* member, MapEntryVisitor visit, void* context) = nullptr;

  // Filling. An optional member: holds a new default value, which it returns.
  void* (*emplace_held)(void* member) = nullptr;
  // A list or map member: empties it (a list keeps room for `items` elements).
  void (*clear)(void* member, std::size_t items) = nullptr;
  // A list member: appends a default element and returns it; for std::vector<bool>, append_bool.
  void* (*append)(void* member) = nullptr;
  void (*append_bool)(void* member, bool value) = nullptr;
  // A map member with string keys: the value under `key`, added as a default value if absent.
  void* (*insert)(void* member, std::string_view key) = nullptr;
};

// One member of a struct, or one branch of a oneof (then `branch` gives the branch's value when it
// is the one set, else nullptr, and `emplace_branch` makes a new default value of the branch the
// oneof's value and returns it, both from the address of the oneof's member).
struct MemberSlot {
  std::uint32_t number = 0;
  std::size_t offset = 0;  // from the struct's address
  const MemberOps* ops = nullptr;
  const void* (*branch)(const void* oneof) = nullptr;
  void* (*emplace_branch)(void* oneof) = nullptr;
  // The plan's field of this number; none when the plan has no such field.
  const FieldPlan* field = nullptr;
};

}  // namespace wendle::editor::codec
