#include "editor/codec/struct_from_json.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

#include "base/utf8.hpp"
#include "editor/codec/bridge_limits.hpp"

namespace wendle::editor::codec {
namespace {

template <class T>
T& as(void* value) {
  return *static_cast<T*>(value);
}

// The integer a JSON number holds, in the range of Int; false for floats and out-of-range values.
template <class Int>
bool json_integer(const base::JsonValue& json, void* out) {
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
    as<Int>(out) = static_cast<Int>(value);
    return true;
  }
  if (json.is_number_integer()) {
    const auto value = json.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<Int>) {
      if (value < 0 || static_cast<std::uint64_t>(value) >
                           static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
        return false;
    } else {
      if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        return false;
    }
    as<Int>(out) = static_cast<Int>(value);
    return true;
  }
  return false;
}

// Every step answers whether the payload is accepted; a refusal stops the reading at once and
// leaves a partly filled struct that the caller drops.
class StructReader {
 public:
  bool message(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
               void* message) {
    if (depth > kMaxDepth) return false;
    char* base = static_cast<char*>(message);
    switch (plan.shape) {
      case BridgeShape::object:
        return object(plan, json, depth, base);
      case BridgeShape::tuple:
        return tuple(plan, json, depth, base);
      case BridgeShape::union_:
        // The first branch in field-number order that takes the whole value, each tried on a
        // fresh struct so that a refused branch leaves no trace.
        for (const FieldPlan& field : plan.fields) {
          plan.entry->reset(message);
          if (one_field(plan, field, json, depth, base)) return true;
        }
        return false;
      case BridgeShape::null:
        return json.is_null();
      case BridgeShape::list:
      case BridgeShape::map:
      case BridgeShape::scalar:
        return !plan.fields.empty() && one_field(plan, plan.fields.front(), json, depth, base);
    }
    return false;
  }

 private:
  // OBJECT: each member from the value under its JSON name (null included); an absent member
  // stays unset, or fails when required; a key that names no member fails. The branches of a
  // oneof come in ascending number order, so of several given the highest is kept.
  bool object(const MessagePlan& plan, const base::JsonValue& json, unsigned depth, char* base) {
    if (!json.is_object() || !plan.members_planned) return false;
    const std::size_t count = plan.members.size();
    if (count > kPairedMembers) return object_by_lookup(plan, json, depth, base);
    std::array<const base::JsonValue*, kPairedMembers> given{};
    if (!pair_keys(plan, json.get_ref<const base::JsonValue::object_t&>(), given)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const MemberSlot& slot = plan.members[i];
      if (given[i] == nullptr) {
        if (slot.field->required) return false;
        continue;
      }
      if (!slot_from_json(slot, *slot.field, *given[i], depth, base)) return false;
    }
    return true;
  }

  // The members an object's keys are paired with in one pass, not looked up one by one.
  static constexpr std::size_t kPairedMembers = 64;

  // The keys and plan.members_by_name both come in ascending byte order, so one merge gives each
  // member the value under its name (or none); false when a key names no member.
  static bool pair_keys(const MessagePlan& plan, const base::JsonValue::object_t& keys,
                        std::span<const base::JsonValue*> given) {
    auto key = keys.begin();
    for (const std::uint32_t index : plan.members_by_name) {
      const std::string& name = plan.members[index].field->json_name;
      if (key == keys.end()) break;
      if (key->first < name) return false;
      if (key->first == name) given[index] = &(key++)->second;
    }
    return key == keys.end();
  }

  // The same reading for a struct with more members than the pairing holds.
  bool object_by_lookup(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
                        char* base) {
    std::size_t used = 0;
    for (const MemberSlot& slot : plan.members) {
      const FieldPlan& field = *slot.field;
      const auto given = json.find(field.json_name);
      if (given == json.end()) {
        if (field.required) return false;
        continue;
      }
      ++used;
      if (!slot_from_json(slot, field, *given, depth, base)) return false;
    }
    // JSON keys are unique, so every key named a member exactly when every key was used.
    return used == json.size();
  }

  // TUPLE: element i into the i-th field in number order.
  bool tuple(const MessagePlan& plan, const base::JsonValue& json, unsigned depth, char* base) {
    if (!json.is_array() || json.size() != plan.fields.size() || !plan.members_planned)
      return false;
    for (const MemberSlot& slot : plan.members) {
      const auto rank = static_cast<std::size_t>(slot.field - plan.fields.data());
      if (!slot_from_json(slot, *slot.field, json[rank], depth, base)) return false;
    }
    return true;
  }

  // UNION, LIST, MAP and SCALAR: the whole value into one field.
  bool one_field(const MessagePlan& plan, const FieldPlan& field, const base::JsonValue& json,
                 unsigned depth, char* base) {
    const auto rank = static_cast<std::size_t>(&field - plan.fields.data());
    if (rank >= plan.member_of_field.size() || plan.member_of_field[rank] < 0) return false;
    const MemberSlot& slot = plan.members[static_cast<std::size_t>(plan.member_of_field[rank])];
    return slot_from_json(slot, field, json, depth, base);
  }

  // A member, or a oneof branch that replaces the oneof's value with a fresh value of its type.
  bool slot_from_json(const MemberSlot& slot, const FieldPlan& field, const base::JsonValue& json,
                      unsigned depth, char* base) {
    void* member = base + slot.offset;
    if (slot.emplace_branch != nullptr) member = slot.emplace_branch(member);
    return member_from_json(field, *slot.ops, json, depth, member);
  }

  bool member_from_json(const FieldPlan& field, const MemberOps& ops, const base::JsonValue& json,
                        unsigned depth, void* member) {
    switch (ops.holding) {
      case Holding::list:
        return list(field, ops, json, depth, member);
      case Holding::map:
        return map(field, ops, json, depth, member);
      case Holding::optional:
        if (field.is_list || field.is_map) return false;
        return value(field, ops, json, depth, ops.emplace_held(member));
      case Holding::plain:
        if (field.is_list || field.is_map) return false;
        return value(field, ops, json, depth, member);
    }
    return false;
  }

  bool list(const FieldPlan& field, const MemberOps& ops, const base::JsonValue& json,
            unsigned depth, void* member) {
    if (!field.is_list || !json.is_array() || json.size() > kMaxItems) return false;
    ops.clear(member, json.size());
    for (const auto& element : json) {
      if (ops.append_bool != nullptr) {
        bool item = false;
        if (!value(field, ops, element, depth, &item)) return false;
        ops.append_bool(member, item);
      } else if (!value(field, ops, element, depth, ops.append(member))) {
        return false;
      }
    }
    return true;
  }

  // JSON object keys fill only string keys; an empty object needs none.
  bool map(const FieldPlan& field, const MemberOps& ops, const base::JsonValue& json,
           unsigned depth, void* member) {
    if (!field.is_map || field.map_value == nullptr || !json.is_object() || json.size() > kMaxItems)
      return false;
    ops.clear(member, 0);
    for (auto it = json.begin(); it != json.end(); ++it) {
      if (!ops.string_keys || !field.string_keys || !base::is_valid_utf8(it.key())) return false;
      if (!value(*field.map_value, ops, it.value(), depth, ops.insert(member, it.key())))
        return false;
    }
    return true;
  }

  // One value of the member's value type, after its literals are checked on the value as
  // received.
  bool value(const FieldPlan& field, const MemberOps& ops, const base::JsonValue& json,
             unsigned depth, void* value) {
    if (!field.literals.allows(json)) return false;
    switch (ops.value) {
      case ValueType::bool_:
        if (!json.is_boolean()) return false;
        as<bool>(value) = json.get<bool>();
        return true;
      case ValueType::string: {
        if (!json.is_string()) return false;
        const auto& text = json.get_ref<const std::string&>();
        if (!base::is_valid_utf8(text)) return false;
        as<std::string>(value) = text;
        return true;
      }
      case ValueType::bytes:
        return false;
      case ValueType::double_:
        if (!json.is_number()) return false;
        as<double>(value) = json.get<double>();
        return true;
      case ValueType::float_: {
        if (!json.is_number()) return false;
        const double wide = json.get<double>();
        // From half a unit above the largest float on, the nearest float is infinite.
        if (std::fabs(wide) >= 0x1.ffffffp127) return false;
        as<float>(value) = static_cast<float>(wide);
        return true;
      }
      case ValueType::int32:
        return json_integer<std::int32_t>(json, value);
      case ValueType::int64:
        return json_integer<std::int64_t>(json, value);
      case ValueType::uint32:
        return json_integer<std::uint32_t>(json, value);
      case ValueType::uint64:
        return json_integer<std::uint64_t>(json, value);
      case ValueType::message: {
        // The field's type must be the one this struct holds, with a struct of its own.
        const MessagePlan* nested = field.message;
        if (nested == nullptr || nested->entry == nullptr || ops.message_type == nullptr ||
            *nested->entry->type != *ops.message_type)
          return false;
        return message(*nested, json, depth + 1, value);
      }
    }
    return false;
  }
};

}  // namespace

bool struct_from_json(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
                      void* message) {
  return StructReader{}.message(plan, json, depth, message);
}

}  // namespace wendle::editor::codec
