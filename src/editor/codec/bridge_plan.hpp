// The bridge rules of every message type, compiled once from a descriptor pool: per message its
// shape and its fields in ascending number order with kind, list or map, presence, JSON name,
// required flag and allowed literals, and the nested types' plans. The conversions walk the
// generated structs under these plans. A pool never changes, so a plan made once gives the same
// result as reading the options anew at every use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/literal_list.hpp"
#include "editor/codec/struct_layout.hpp"

namespace google::protobuf {
class DescriptorPool;
}

namespace wendle::editor::codec {

// The JSON form of a message (the values of the schema's BridgeShape).
enum class BridgeShape : std::uint8_t {
  object = 0,  // keyed by the fields' JSON names
  list = 1,    // an array: the one `items` field
  tuple = 2,   // a fixed-length array, one element per field
  union_ = 3,  // the value of the one branch that is set
  map = 4,     // an object of entries: the one `items` map field
  null = 5,    // explicit null
  scalar = 6,  // one wrapped value
};

enum class FieldKind : std::uint8_t {
  double_,
  float_,
  int32,
  int64,
  uint32,
  uint64,
  sint32,
  sint64,
  fixed32,
  fixed64,
  sfixed32,
  sfixed64,
  bool_,
  string,
  bytes,
  message,
  enum_,
};

struct MessagePlan;
struct StructEntry;

struct FieldPlan {
  std::uint32_t number = 0;
  FieldKind kind = FieldKind::int32;
  bool is_list = false;  // repeated and not a map
  bool is_map = false;
  bool has_presence = false;  // proto3 optional, message fields and oneof members
  bool required = false;
  std::string json_name;
  LiteralList literals;
  // A message field's type; for a map, its entry type.
  const MessagePlan* message = nullptr;
  // A map: whether its keys are strings, and the entry's "value" field (none when the entry type
  // has no field of that name).
  bool string_keys = false;
  const FieldPlan* map_value = nullptr;
};

struct MessagePlan {
  std::string full_name;
  BridgeShape shape = BridgeShape::object;
  std::vector<FieldPlan> fields;  // ascending field number
  // The generated struct of this type; none when the program has no struct for it.
  const StructEntry* entry = nullptr;
  // The struct's members as its visit_fields gives them, each with the field of its number (an
  // empty list without a struct).
  std::vector<MemberSlot> members;
  // Indices into members: in ascending byte order of the fields' JSON names (the order of an
  // object's members in JSON text); and per field, in number order, its member or -1.
  std::vector<std::uint32_t> members_by_name;
  std::vector<std::int32_t> member_of_field;
  // Whether every member has a field of its number (objects and tuples need that).
  bool members_planned = true;

  const FieldPlan* field(std::uint32_t number) const {
    return number < index_by_number.size() && index_by_number[number] >= 0
               ? &fields[static_cast<std::size_t>(index_by_number[number])]
               : nullptr;
  }
  std::vector<std::int32_t> index_by_number;  // field number -> index into fields, or -1
};

// What the conversions can do with one generated struct type, behind plain function pointers so
// that the walking code of every type is compiled once, in the codec library. Each returns false
// for a payload the plan refuses (or for a plan of another type); nothing is kept of a failure.
struct StructEntry {
  const std::type_info* type = nullptr;
  // Appends the struct's members (see MessagePlan::members).
  void (*layout)(std::vector<MemberSlot>& out) = nullptr;
  // Makes the struct at `message` a default struct again.
  void (*reset)(void* message) = nullptr;
  // The struct at `message` as JSON, at the given nesting depth.
  bool (*to_json)(const MessagePlan& plan, const void* message, unsigned depth,
                  base::JsonValue& out) = nullptr;
  // Fills the default struct at `message` from JSON, at the given nesting depth.
  bool (*from_json)(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
                    void* message) = nullptr;
  // For a message that travels under this type's name: decodes the bytes as this type and gives
  // its JSON; reads JSON as this type and gives its encoding. None for structs that have no
  // message operations.
  bool (*bytes_to_json)(const MessagePlan& plan, std::span<const std::uint8_t> bytes,
                        base::JsonValue& out) = nullptr;
  bool (*json_to_bytes)(const MessagePlan& plan, const base::JsonValue& json,
                        std::vector<std::uint8_t>& out) = nullptr;
  // The struct's own message operations, for code that handles every type alike without a
  // template per type (the road above, the tests that go through every message type): a new
  // default struct, freed by destroy; its encoding and the length of it; the decoding of bytes
  // into a default struct, false for bytes the message code refuses. None for structs that have
  // no message operations.
  void* (*create)() = nullptr;
  void (*destroy)(void* message) = nullptr;
  std::vector<std::uint8_t> (*encode)(const void* message) = nullptr;
  std::size_t (*encoded_size)(const void* message) = nullptr;
  bool (*decode)(std::span<const std::uint8_t> bytes, void* message) = nullptr;
};

// Generated struct types by full schema name.
using StructTable = std::unordered_map<std::string_view, StructEntry>;

class BridgePlans {
 public:
  // The plans of every type in `structs` and of every type their fields lead to, from `pool`;
  // `structs` must outlive the plans. Fails when the pool lacks one of the struct types. A pool
  // without the bridge options stops the process ("bridge option missing").
  [[nodiscard]] static base::Result<BridgePlans> build(const google::protobuf::DescriptorPool& pool,
                                                       const StructTable& structs);

  // The plan of a full name; none for a name without one.
  const MessagePlan* find(std::string_view full_name) const;

  // Every plan, in no particular order.
  std::span<const std::unique_ptr<MessagePlan>> all() const { return plans_; }

 private:
  std::vector<std::unique_ptr<MessagePlan>> plans_;
  std::unordered_map<std::string_view, const MessagePlan*> by_name_;
};

}  // namespace wendle::editor::codec
