#include "editor/codec/struct_to_json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "base/json_tree_builder.hpp"
#include "base/utf8.hpp"
#include "editor/codec/bridge_limits.hpp"
#include "editor/codec/scalar_value.hpp"

namespace wendle::editor::codec {
namespace {

template <class T>
const T& as(const void* value) {
  return *static_cast<const T*>(value);
}

enum class MemberResult { written, left_out, refused };

// Integers keep their sign's kind: negative ones signed, the others unsigned.
ScalarValue integer(std::int64_t value) {
  if (value < 0) return {.kind = ScalarValue::Kind::negative_integer, .negative_integer = value};
  return {.kind = ScalarValue::Kind::unsigned_integer,
          .unsigned_integer = static_cast<std::uint64_t>(value)};
}

// NaN and infinities refused; whole values within 2^53 - 1 as integers (-0.0 as 0), any other
// as a float.
bool number(double value, ScalarValue& out) {
  if (!std::isfinite(value)) return false;
  constexpr double kExactLimit = 9007199254740991.0;
  if (std::trunc(value) == value && std::fabs(value) <= kExactLimit)
    out = integer(static_cast<std::int64_t>(value));
  else
    out = {.kind = ScalarValue::Kind::floating, .floating = value};
  return true;
}

// A value of a scalar type as JSON; false for the values JSON cannot carry (bytes, text that is
// not UTF-8, which would not survive the protocol's own decoding, and non-finite numbers).
bool scalar_of(ValueType type, const void* value, ScalarValue& out) {
  switch (type) {
    case ValueType::bool_:
      out = {.kind = ScalarValue::Kind::boolean, .boolean = as<bool>(value)};
      return true;
    case ValueType::int32:
      out = integer(as<std::int32_t>(value));
      return true;
    case ValueType::int64:
      out = integer(as<std::int64_t>(value));
      return true;
    case ValueType::uint32:
      out = {.kind = ScalarValue::Kind::unsigned_integer,
             .unsigned_integer = as<std::uint32_t>(value)};
      return true;
    case ValueType::uint64:
      out = {.kind = ScalarValue::Kind::unsigned_integer,
             .unsigned_integer = as<std::uint64_t>(value)};
      return true;
    case ValueType::float_:
      return number(static_cast<double>(as<float>(value)), out);
    case ValueType::double_:
      return number(as<double>(value), out);
    case ValueType::string: {
      const auto& text = as<std::string>(value);
      if (!base::is_valid_utf8(text)) return false;
      out = {.kind = ScalarValue::Kind::string, .string = text};
      return true;
    }
    case ValueType::bytes:
    case ValueType::message:
      return false;
  }
  return false;
}

// Writes text, and keeps a tree of the values of the outermost object's members that are named in
// `names`: from such a key until its value is complete, every call also goes to a tree builder.
class RecordingWriter {
 public:
  RecordingWriter(base::JsonWriter& out, std::span<const std::string_view> names,
                  base::JsonValue& recorded)
      : out_{out}, names_{names}, recorded_{recorded} {}

  void begin_object() {
    out_.begin_object();
    if (capturing_) tree_.begin_object();
    ++depth_;
  }
  void end_object() {
    out_.end_object();
    --depth_;
    if (capturing_) {
      tree_.end_object();
      value_done();
    }
  }
  void begin_array() {
    out_.begin_array();
    if (capturing_) tree_.begin_array();
    ++depth_;
  }
  void end_array() {
    out_.end_array();
    --depth_;
    if (capturing_) {
      tree_.end_array();
      value_done();
    }
  }
  void key(std::string_view name) {
    out_.key(name);
    if (capturing_) {
      tree_.key(name);
    } else if (depth_ == 1 && std::ranges::find(names_, name) != names_.end()) {
      capturing_ = true;
      key_ = name;
    }
  }
  void null_value() {
    scalar([](auto& sink) { sink.null_value(); });
  }
  void bool_value(bool value) {
    scalar([&](auto& sink) { sink.bool_value(value); });
  }
  void unsigned_value(std::uint64_t value) {
    scalar([&](auto& sink) { sink.unsigned_value(value); });
  }
  void signed_value(std::int64_t value) {
    scalar([&](auto& sink) { sink.signed_value(value); });
  }
  void double_value(double value) {
    scalar([&](auto& sink) { sink.double_value(value); });
  }
  void string_value(std::string_view value) {
    scalar([&](auto& sink) { sink.string_value(value); });
  }
  void value(const base::JsonValue& value) {
    scalar([&](auto& sink) { sink.value(value); });
  }

 private:
  template <class Write>
  void scalar(Write write) {
    write(out_);
    if (capturing_) {
      write(tree_);
      value_done();
    }
  }

  // The recorded member's value is complete once the writing is back in the outermost object.
  void value_done() {
    if (depth_ != 1) return;
    recorded_[key_] = std::move(tree_).take();
    tree_ = base::JsonTreeBuilder{};
    capturing_ = false;
  }

  base::JsonWriter& out_;
  std::span<const std::string_view> names_;
  base::JsonValue& recorded_;
  unsigned depth_ = 0;  // open arrays and objects
  bool capturing_ = false;
  std::string key_;
  base::JsonTreeBuilder tree_;
};

// One walk for both outputs: Sink is base::JsonWriter (text) or base::JsonTreeBuilder (a tree).
// Every step answers whether the struct is accepted; a refusal stops the walk at once.
template <class Sink>
class StructWriter {
 public:
  explicit StructWriter(Sink& sink) : sink_{sink} {}

  bool message(const MessagePlan& plan, const void* message, unsigned depth) {
    if (depth > kMaxDepth) return false;
    const char* base = static_cast<const char*>(message);
    switch (plan.shape) {
      case BridgeShape::object:
        return object(plan, base, depth);
      case BridgeShape::tuple:
        return tuple(plan, base, depth);
      case BridgeShape::union_: {
        const FieldPlan* field = plan.field(lowest_set(plan, base));
        return field != nullptr && one_field(plan, *field, base, depth);
      }
      case BridgeShape::null:
        sink_.null_value();
        return true;
      case BridgeShape::list:
      case BridgeShape::map:
      case BridgeShape::scalar:
        return !plan.fields.empty() && one_field(plan, plan.fields.front(), base, depth);
    }
    return false;
  }

  // A member of an object under its JSON name. An absent presence-tracking member (a oneof branch
  // not set, an empty optional, a message held by value that encodes nothing while its field
  // tracks presence) is left out, or refused when required.
  MemberResult object_member(const MemberSlot& slot, const char* base, unsigned depth) {
    const FieldPlan& field = *slot.field;
    const MemberOps& ops = *slot.ops;
    const void* member = base + slot.offset;
    if (slot.branch != nullptr) {
      const void* branch = slot.branch(member);
      if (branch == nullptr) return field.required ? MemberResult::refused : MemberResult::left_out;
      sink_.key(field.json_name);
      return written_if(this->member(field, ops, branch, depth));
    }
    if (ops.holding == Holding::optional) {
      const void* held = ops.held(member);
      if (held == nullptr) return field.required ? MemberResult::refused : MemberResult::left_out;
      sink_.key(field.json_name);
      return written_if(value(field, ops, held, depth));
    }
    if (ops.message_by_value && field.has_presence && !ops.is_set(member))
      return field.required ? MemberResult::refused : MemberResult::left_out;
    sink_.key(field.json_name);
    return written_if(this->member(field, ops, member, depth));
  }

  // One value with its field's literals checked on the value as written.
  bool value(const FieldPlan& field, const MemberOps& ops, const void* value, unsigned depth) {
    if (ops.value == ValueType::message) {
      if (field.literals.allows_any()) return nested(field, ops, value, depth);
      // A message under allowed literals: rare enough to be checked as a tree.
      base::JsonTreeBuilder tree;
      if (!StructWriter<base::JsonTreeBuilder>{tree}.nested(field, ops, value, depth)) return false;
      const base::JsonValue built = std::move(tree).take();
      if (!field.literals.allows(built)) return false;
      sink_.value(built);
      return true;
    }
    ScalarValue scalar;
    if (!scalar_of(ops.value, value, scalar) || !field.literals.allows(scalar)) return false;
    write(scalar);
    return true;
  }

  // A nested message: the field's type must be the one this struct holds, with a struct of its
  // own.
  bool nested(const FieldPlan& field, const MemberOps& ops, const void* value, unsigned depth) {
    const MessagePlan* nested = field.message;
    if (nested == nullptr || nested->entry == nullptr || ops.message_type == nullptr ||
        *nested->entry->type != *ops.message_type)
      return false;
    return message(*nested, value, depth + 1);
  }

 private:
  static MemberResult written_if(bool ok) {
    return ok ? MemberResult::written : MemberResult::refused;
  }

  // OBJECT: members in ascending byte order of their JSON names; every member needs a field.
  bool object(const MessagePlan& plan, const char* base, unsigned depth) {
    if (!plan.members_planned) return false;
    sink_.begin_object();
    for (const std::uint32_t index : plan.members_by_name) {
      if (object_member(plan.members[index], base, depth) == MemberResult::refused) return false;
    }
    sink_.end_object();
    return true;
  }

  // TUPLE: one element per field in number order, each set; null for a field without a member.
  bool tuple(const MessagePlan& plan, const char* base, unsigned depth) {
    if (!plan.members_planned) return false;
    sink_.begin_array();
    for (const std::int32_t index : plan.member_of_field) {
      if (index < 0) {
        sink_.null_value();
        continue;
      }
      const MemberSlot& slot = plan.members[static_cast<std::size_t>(index)];
      const void* member = base + slot.offset;
      if (slot.branch != nullptr)
        member = slot.branch(member);
      else if (!slot.ops->is_set(member))
        member = nullptr;
      if (member == nullptr || !this->member(*slot.field, *slot.ops, member, depth)) return false;
    }
    sink_.end_array();
    return true;
  }

  // UNION: the lowest field number that is set (0: none).
  static std::uint32_t lowest_set(const MessagePlan& plan, const char* base) {
    std::uint32_t lowest = 0;
    for (const MemberSlot& slot : plan.members) {
      const void* member = base + slot.offset;
      const bool set =
          slot.branch != nullptr ? slot.branch(member) != nullptr : slot.ops->is_set(member);
      if (set && (lowest == 0 || slot.number < lowest)) lowest = slot.number;
    }
    return lowest;
  }

  // UNION, LIST, MAP and SCALAR: the value of one field, set or not (a oneof branch that is not
  // set gives its type's default value).
  bool one_field(const MessagePlan& plan, const FieldPlan& field, const char* base,
                 unsigned depth) {
    const auto rank = static_cast<std::size_t>(&field - plan.fields.data());
    if (rank >= plan.member_of_field.size() || plan.member_of_field[rank] < 0) return false;
    const MemberSlot& slot = plan.members[static_cast<std::size_t>(plan.member_of_field[rank])];
    const void* member = base + slot.offset;
    if (slot.branch != nullptr) {
      member = slot.branch(member);
      if (member == nullptr) member = slot.ops->default_member();
    }
    return this->member(field, *slot.ops, member, depth);
  }

  // A member's value, its list or its map; an optional member that is absent gives the default
  // value of its type.
  bool member(const FieldPlan& field, const MemberOps& ops, const void* member, unsigned depth) {
    switch (ops.holding) {
      case Holding::optional: {
        if (field.is_list || field.is_map) return false;
        const void* held = ops.held(member);
        return value(field, ops, held != nullptr ? held : ops.default_held(), depth);
      }
      case Holding::list:
        return list(field, ops, member, depth);
      case Holding::map:
        return map(field, ops, member, depth);
      case Holding::plain:
        if (field.is_list || field.is_map) return false;
        return value(field, ops, member, depth);
    }
    return false;
  }

  bool list(const FieldPlan& field, const MemberOps& ops, const void* member, unsigned depth) {
    const std::size_t size = ops.size(member);
    if (!field.is_list || size > kMaxItems) return false;
    sink_.begin_array();
    for (std::size_t i = 0; i < size; ++i) {
      if (ops.bool_element != nullptr) {
        const bool element = ops.bool_element(member, i);
        if (!value(field, ops, &element, depth)) return false;
      } else if (!value(field, ops, ops.element(member, i), depth)) {
        return false;
      }
    }
    sink_.end_array();
    return true;
  }

  struct MapContext {
    StructWriter* writer;
    const FieldPlan* field;
    const MemberOps* ops;
    unsigned depth;
  };

  // Only string keys make JSON object keys; an empty map needs none.
  bool map(const FieldPlan& field, const MemberOps& ops, const void* member, unsigned depth) {
    const std::size_t size = ops.size(member);
    if (!field.is_map || field.map_value == nullptr || size > kMaxItems) return false;
    if (size != 0 && (!ops.string_keys || !field.string_keys)) return false;
    sink_.begin_object();
    if (size != 0) {
      MapContext context{this, &field, &ops, depth};
      const bool ok = ops.each_entry(
          member,
          [](void* context, std::string_view key, const void* value) {
            const auto& c = *static_cast<MapContext*>(context);
            if (!base::is_valid_utf8(key)) return false;
            c.writer->sink_.key(key);
            return c.writer->value(*c.field->map_value, *c.ops, value, c.depth);
          },
          &context);
      if (!ok) return false;
    }
    sink_.end_object();
    return true;
  }

  void write(const ScalarValue& scalar) {
    switch (scalar.kind) {
      case ScalarValue::Kind::boolean:
        sink_.bool_value(scalar.boolean);
        return;
      case ScalarValue::Kind::unsigned_integer:
        sink_.unsigned_value(scalar.unsigned_integer);
        return;
      case ScalarValue::Kind::negative_integer:
        sink_.signed_value(scalar.negative_integer);
        return;
      case ScalarValue::Kind::floating:
        sink_.double_value(scalar.floating);
        return;
      case ScalarValue::Kind::string:
        sink_.string_value(scalar.string);
        return;
    }
  }

  Sink& sink_;
};

}  // namespace

bool struct_to_json(const MessagePlan& plan, const void* message, unsigned depth,
                    base::JsonValue& out) {
  base::JsonTreeBuilder tree;
  if (!StructWriter<base::JsonTreeBuilder>{tree}.message(plan, message, depth)) return false;
  out = std::move(tree).take();
  return true;
}

bool struct_to_text(const MessagePlan& plan, const void* message,
                    std::span<const std::string_view> recorded_names, base::JsonWriter& out,
                    base::JsonValue& recorded) {
  RecordingWriter writer{out, recorded_names, recorded};
  return StructWriter<RecordingWriter>{writer}.message(plan, message, 0);
}

}  // namespace wendle::editor::codec
