// The one rule engine: converts a generated struct to the JSON its plan prescribes and JSON into a
// struct, walking the struct's members through its generated visit_fields. The rules are those of
// the schema's bridge options: seven shapes, a nesting limit of 48 message levels below the
// outermost, at most 100,000 items per list or map, number forms kept exactly (enums as numbers,
// integers never read from floats, floats written as integers when whole and within 2^53 - 1),
// bytes refused, null never read as absence, union branches tried in field-number order each on a
// fresh value, and within an object the oneof member with the higher number kept.
//
// Every function answers true or false: a refused payload leaves nothing that anyone uses (the
// caller discards the partial value). Nested messages are converted through their plan's
// StructEntry, so instantiating the walk of one type instantiates no other type's walk: the codec
// library compiles each type's walk once (see sidecar_struct_shard.hpp).
//
// Include this header only where struct walks are instantiated; it needs each walked type's
// visit_fields (protocol/messages/fields.hpp) to be visible.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "base/json_value.hpp"
#include "base/utf8.hpp"
#include "editor/grpc/codec/bridge_plan.hpp"
#include "protocol/owned.hpp"

namespace wendle::editor::codec::walk {

inline constexpr unsigned kMaxDepth = 48;
inline constexpr std::size_t kMaxItems = 100'000;

// --- member types -------------------------------------------------------------------------------

template <class T>
struct Held {
  static constexpr bool optional = false;
};
template <class T>
struct Held<std::optional<T>> {
  static constexpr bool optional = true;
  using type = T;
};
template <class T>
struct Held<protocol::Owned<T>> {
  static constexpr bool optional = true;
  using type = T;
};

template <class T>
inline constexpr bool kIsList = false;
template <class T, class A>
inline constexpr bool kIsList<std::vector<T, A>> = !std::is_same_v<T, std::uint8_t>;

template <class T>
inline constexpr bool kIsMap = false;
template <class K, class V, class C, class A>
inline constexpr bool kIsMap<std::map<K, V, C, A>> = true;

using Bytes = std::vector<std::uint8_t>;

template <class T>
concept GeneratedMessage = requires {
  T::type_name;
};

// Whether a member counts as set: present when it tracks presence, not empty for lists, maps,
// strings and bytes, not the default value for any other scalar (-0.0 has bits of its own).
template <class T>
bool is_set(const T& member) {
  if constexpr (Held<T>::optional) {
    return member.has_value();
  } else if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<std::uint64_t>(member) != 0;
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<std::uint32_t>(member) != 0;
  } else if constexpr (requires { member.empty(); }) {
    return !member.empty();
  } else if constexpr (requires { member.encoded_size(); }) {
    // A message held by value counts as set exactly when its encoding writes it.
    return member.encoded_size() != 0;
  } else {
    return member != T{};
  }
}

// --- out of line: nested messages go through their plan's entry --------------------------------

bool nested_to_json(const FieldPlan& field, const void* message, const std::type_info& type,
                    unsigned depth, base::JsonValue& out);
bool nested_from_json(const FieldPlan& field, const base::JsonValue& json,
                      const std::type_info& type, unsigned depth, void* message);

// A double as JSON: NaN and infinities refused; whole values within 2^53 - 1 as integers (-0.0
// as 0), any other as a float.
inline bool double_to_json(double value, base::JsonValue& out) {
  if (!std::isfinite(value)) return false;
  constexpr double kExactLimit = 9007199254740991.0;
  if (std::trunc(value) == value && std::fabs(value) <= kExactLimit) {
    if (value < 0)
      out = static_cast<std::int64_t>(value);
    else
      out = static_cast<std::uint64_t>(value);
  } else {
    out = value;
  }
  return true;
}

// The integer a JSON number holds, in the range of Int; false for floats and out-of-range values.
template <class Int>
bool json_integer(const base::JsonValue& json, Int& out) {
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(value);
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
    out = static_cast<Int>(value);
    return true;
  }
  return false;
}

// --- struct to JSON -----------------------------------------------------------------------------

template <class M>
bool message_to_json(const MessagePlan& plan, const M& message, unsigned depth,
                     base::JsonValue& out);

// One value: a field's value, one element of a list or one value of a map; then its literals.
template <class T>
bool scalar_to_json(const FieldPlan& field, const T& value, unsigned depth, base::JsonValue& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out = value;
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    if (value < 0)
      out = static_cast<std::int64_t>(value);
    else
      out = static_cast<std::uint64_t>(value);
  } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>) {
    out = static_cast<std::uint64_t>(value);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (!double_to_json(static_cast<double>(value), out)) return false;
  } else if constexpr (std::is_same_v<T, std::string>) {
    // A string that is not UTF-8 would not survive the protocol's own decoding.
    if (!base::is_valid_utf8(value)) return false;
    out = value;
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return false;
  } else {
    static_assert(GeneratedMessage<T>, "a member type the codec does not know");
    if (!nested_to_json(field, &value, typeid(T), depth + 1, out)) return false;
  }
  return field.literals.allows(out);
}

// A member's value (the default value when a presence-tracking member is absent).
template <class T>
bool member_to_json(const FieldPlan& field, const T& member, unsigned depth, base::JsonValue& out) {
  if constexpr (Held<T>::optional) {
    if (field.is_list || field.is_map) return false;
    if (member) return scalar_to_json(field, *member, depth, out);
    return scalar_to_json(field, typename Held<T>::type{}, depth, out);
  } else if constexpr (kIsList<T>) {
    if (!field.is_list || member.size() > kMaxItems) return false;
    out = base::JsonValue::array();
    auto& items = out.get_ref<base::JsonValue::array_t&>();
    items.reserve(member.size());
    for (const auto& element : member) {
      if (!scalar_to_json(field, static_cast<const typename T::value_type&>(element), depth,
                          items.emplace_back()))
        return false;
    }
    return true;
  } else if constexpr (kIsMap<T>) {
    if (!field.is_map || field.map_value == nullptr || member.size() > kMaxItems) return false;
    out = base::JsonValue::object();
    auto& entries = out.get_ref<base::JsonValue::object_t&>();
    for (const auto& [key, value] : member) {
      if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(key)>, std::string>) {
        return false;  // only string keys make JSON object keys
      } else {
        if (!field.string_keys || !base::is_valid_utf8(key)) return false;
        if (!scalar_to_json(*field.map_value, value, depth, entries[key])) return false;
      }
    }
    return true;
  } else {
    if (field.is_list || field.is_map) return false;
    return scalar_to_json(field, member, depth, out);
  }
}

// The branch numbers of a oneof, each with its variant index (1, 2, ...).
template <std::uint32_t... Numbers, class Body>
void for_each_branch(Body&& body) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (body(std::integral_constant<std::size_t, I + 1>{}, Numbers), ...);
  }
  (std::make_index_sequence<sizeof...(Numbers)>{});
}

template <std::size_t I, class Union>
const auto* branch_if(const Union& value) {
  return std::get_if<I>(&static_cast<const typename Union::Variant&>(value));
}

template <std::size_t I, class Union>
using BranchType = std::variant_alternative_t<I, typename Union::Variant>;

// OBJECT: every member under its JSON name; an absent presence-tracking member is left out, or
// fails when required.
class ObjectWriter {
 public:
  ObjectWriter(const MessagePlan& plan, unsigned depth, base::JsonValue::object_t& out)
      : plan_{plan}, depth_{depth}, out_{out} {}

  template <class T>
  void field(std::uint32_t number, const T& member) {
    if (!ok) return;
    const FieldPlan* field = plan_.field(number);
    if (field == nullptr) {
      ok = false;
    } else if constexpr (Held<T>::optional) {
      if (member)
        ok = scalar_to_json(*field, *member, depth_, out_[field->json_name]);
      else
        ok = !field->required;
    } else if constexpr (GeneratedMessage<T>) {
      // A message held by value (the value of a map entry type) is absent while nothing of it
      // is set, as its encoding leaves it out.
      if (field->has_presence && !is_set(member))
        ok = !field->required;
      else
        ok = member_to_json(*field, member, depth_, out_[field->json_name]);
    } else {
      ok = member_to_json(*field, member, depth_, out_[field->json_name]);
    }
  }

  template <std::uint32_t... Numbers, class Union>
  void oneof(const Union& value) {
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      if (!ok) return;
      const FieldPlan* field = plan_.field(number);
      const auto* branch = branch_if<decltype(index)::value>(value);
      if (field == nullptr)
        ok = false;
      else if (branch != nullptr)
        ok = member_to_json(*field, *branch, depth_, out_[field->json_name]);
      else
        ok = !field->required;
    });
  }

  bool ok = true;

 private:
  const MessagePlan& plan_;
  unsigned depth_;
  base::JsonValue::object_t& out_;
};

// TUPLE: one element per field in field-number order; every field must be set.
class TupleWriter {
 public:
  TupleWriter(const MessagePlan& plan, unsigned depth, base::JsonValue::array_t& out)
      : plan_{plan}, depth_{depth}, out_{out} {}

  template <class T>
  void field(std::uint32_t number, const T& member) {
    if (!ok) return;
    const FieldPlan* field = plan_.field(number);
    ok = field != nullptr && is_set(member) &&
         member_to_json(*field, member, depth_, out_[rank(*field)]);
  }

  template <std::uint32_t... Numbers, class Union>
  void oneof(const Union& value) {
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      if (!ok) return;
      const FieldPlan* field = plan_.field(number);
      const auto* branch = branch_if<decltype(index)::value>(value);
      ok = field != nullptr && branch != nullptr &&
           member_to_json(*field, *branch, depth_, out_[rank(*field)]);
    });
  }

  bool ok = true;

 private:
  std::size_t rank(const FieldPlan& field) const {
    return static_cast<std::size_t>(&field - plan_.fields.data());
  }

  const MessagePlan& plan_;
  unsigned depth_;
  base::JsonValue::array_t& out_;
};

// UNION: finds the lowest field number that is set.
class LowestSet {
 public:
  template <class T>
  void field(std::uint32_t number, const T& member) {
    if (is_set(member)) take(number);
  }

  template <std::uint32_t... Numbers, class Union>
  void oneof(const Union& value) {
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      if (branch_if<decltype(index)::value>(value) != nullptr) take(number);
    });
  }

  std::uint32_t number = 0;  // 0: none set

 private:
  void take(std::uint32_t candidate) {
    if (number == 0 || candidate < number) number = candidate;
  }
};

// UNION, LIST, MAP and SCALAR: the value of one field, set or not.
class OneFieldWriter {
 public:
  OneFieldWriter(const FieldPlan& field, unsigned depth, base::JsonValue& out)
      : field_{field}, depth_{depth}, out_{out} {}

  template <class T>
  void field(std::uint32_t number, const T& member) {
    if (number != field_.number) return;
    found = true;
    ok = member_to_json(field_, member, depth_, out_);
  }

  template <std::uint32_t... Numbers, class Union>
  void oneof(const Union& value) {
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      if (number != field_.number) return;
      found = true;
      if (const auto* branch = branch_if<decltype(index)::value>(value); branch != nullptr)
        ok = member_to_json(field_, *branch, depth_, out_);
      else
        ok = member_to_json(field_, BranchType<decltype(index)::value, Union>{}, depth_, out_);
    });
  }

  bool found = false;
  bool ok = false;

 private:
  const FieldPlan& field_;
  unsigned depth_;
  base::JsonValue& out_;
};

template <class M>
bool one_field_to_json(const FieldPlan& field, const M& message, unsigned depth,
                       base::JsonValue& out) {
  OneFieldWriter writer{field, depth, out};
  visit_fields(message, writer);
  return writer.found && writer.ok;
}

template <class M>
bool message_to_json(const MessagePlan& plan, const M& message, unsigned depth,
                     base::JsonValue& out) {
  if (depth > kMaxDepth) return false;
  switch (plan.shape) {
    case BridgeShape::object: {
      out = base::JsonValue::object();
      ObjectWriter writer{plan, depth, out.get_ref<base::JsonValue::object_t&>()};
      visit_fields(message, writer);
      return writer.ok;
    }
    case BridgeShape::tuple: {
      out = base::JsonValue::array();
      auto& items = out.get_ref<base::JsonValue::array_t&>();
      items.resize(plan.fields.size());
      TupleWriter writer{plan, depth, items};
      visit_fields(message, writer);
      return writer.ok;
    }
    case BridgeShape::union_: {
      LowestSet lowest;
      visit_fields(message, lowest);
      const FieldPlan* field = plan.field(lowest.number);
      return field != nullptr && one_field_to_json(*field, message, depth, out);
    }
    case BridgeShape::null:
      out = nullptr;
      return true;
    case BridgeShape::list:
    case BridgeShape::map:
    case BridgeShape::scalar:
      return !plan.fields.empty() && one_field_to_json(plan.fields.front(), message, depth, out);
  }
  return false;
}

// --- JSON to struct -----------------------------------------------------------------------------

template <class M>
bool message_from_json(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
                       M& out);

// One value of the field's kind from JSON, after its literals are checked on the value as received.
template <class T>
bool scalar_from_json(const FieldPlan& field, const base::JsonValue& json, unsigned depth,
                      T& value) {
  if (!field.literals.allows(json)) return false;
  if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) return false;
    value = json.get<bool>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) return false;
    const auto& text = json.get_ref<const std::string&>();
    if (!base::is_valid_utf8(text)) return false;
    value = text;
    return true;
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return false;
  } else if constexpr (std::is_same_v<T, double>) {
    if (!json.is_number()) return false;
    value = json.get<double>();
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    if (!json.is_number()) return false;
    const double wide = json.get<double>();
    // From half a unit above the largest float on, the nearest float is infinite.
    if (std::fabs(wide) >= 0x1.ffffffp127) return false;
    value = static_cast<float>(wide);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return json_integer(json, value);
  } else {
    static_assert(GeneratedMessage<T>, "a member type the codec does not know");
    return nested_from_json(field, json, typeid(T), depth + 1, &value);
  }
}

template <class T>
bool member_from_json(const FieldPlan& field, const base::JsonValue& json, unsigned depth,
                      T& member) {
  if constexpr (kIsList<T>) {
    if (!field.is_list || !json.is_array() || json.size() > kMaxItems) return false;
    member.clear();
    member.reserve(json.size());
    for (const auto& element : json) {
      typename T::value_type value{};
      if (!scalar_from_json(field, element, depth, value)) return false;
      member.push_back(std::move(value));
    }
    return true;
  } else if constexpr (kIsMap<T>) {
    if (!field.is_map || field.map_value == nullptr || !json.is_object() || json.size() > kMaxItems)
      return false;
    member.clear();
    for (auto it = json.begin(); it != json.end(); ++it) {
      if constexpr (!std::is_same_v<typename T::key_type, std::string>) {
        return false;  // JSON object keys fill only string keys
      } else {
        if (!field.string_keys || !base::is_valid_utf8(it.key())) return false;
        typename T::mapped_type value{};
        if (!scalar_from_json(*field.map_value, it.value(), depth, value)) return false;
        member.emplace(it.key(), std::move(value));
      }
    }
    return true;
  } else if constexpr (Held<T>::optional) {
    if (field.is_list || field.is_map) return false;
    return scalar_from_json(field, json, depth, member.emplace());
  } else {
    if (field.is_list || field.is_map) return false;
    return scalar_from_json(field, json, depth, member);
  }
}

// One oneof branch from JSON, into a fresh value that replaces the union's.
template <std::size_t I, class Union>
bool branch_from_json(const FieldPlan& field, const base::JsonValue& json, unsigned depth,
                      Union& value) {
  BranchType<I, Union> branch{};
  if (!member_from_json(field, json, depth, branch)) return false;
  value.template emplace<I>(std::move(branch));
  return true;
}

// OBJECT: each member from the value under its JSON name (null included); an absent member stays
// unset, or fails when required. Counts the keys it uses, so that the caller can refuse keys that
// name no field.
class ObjectReader {
 public:
  ObjectReader(const MessagePlan& plan, const base::JsonValue& json, unsigned depth)
      : plan_{plan}, json_{json}, depth_{depth} {}

  template <class T>
  void field(std::uint32_t number, T& member) {
    if (!ok) return;
    const FieldPlan* field = plan_.field(number);
    const base::JsonValue* value = field != nullptr ? find(*field) : nullptr;
    if (field == nullptr)
      ok = false;
    else if (value != nullptr)
      ok = member_from_json(*field, *value, depth_, member);
    else
      ok = !field->required;
  }

  // Every member given must convert; the one with the highest number is kept.
  template <std::uint32_t... Numbers, class Union>
  void oneof(Union& value) {
    std::uint32_t kept = 0;
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      if (!ok) return;
      const FieldPlan* field = plan_.field(number);
      const base::JsonValue* given = field != nullptr ? find(*field) : nullptr;
      if (field == nullptr) {
        ok = false;
      } else if (given == nullptr) {
        ok = !field->required;
      } else if (number > kept) {
        ok = branch_from_json<decltype(index)::value>(*field, *given, depth_, value);
        kept = number;
      } else {
        Union ignored;
        ok = branch_from_json<decltype(index)::value>(*field, *given, depth_, ignored);
      }
    });
  }

  bool ok = true;
  std::size_t used = 0;

 private:
  const base::JsonValue* find(const FieldPlan& field) {
    const auto it = json_.find(field.json_name);
    if (it == json_.end()) return nullptr;
    ++used;
    return &*it;
  }

  const MessagePlan& plan_;
  const base::JsonValue& json_;
  unsigned depth_;
};

// TUPLE: element i into the i-th field in field-number order.
class TupleReader {
 public:
  TupleReader(const MessagePlan& plan, const base::JsonValue& json, unsigned depth)
      : plan_{plan}, json_{json}, depth_{depth} {}

  template <class T>
  void field(std::uint32_t number, T& member) {
    if (!ok) return;
    const FieldPlan* field = plan_.field(number);
    ok = field != nullptr && member_from_json(*field, element(*field), depth_, member);
  }

  template <std::uint32_t... Numbers, class Union>
  void oneof(Union& value) {
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      if (!ok) return;
      const FieldPlan* field = plan_.field(number);
      ok = field != nullptr &&
           branch_from_json<decltype(index)::value>(*field, element(*field), depth_, value);
    });
  }

  bool ok = true;

 private:
  const base::JsonValue& element(const FieldPlan& field) const {
    return json_[static_cast<std::size_t>(&field - plan_.fields.data())];
  }

  const MessagePlan& plan_;
  const base::JsonValue& json_;
  unsigned depth_;
};

// UNION, LIST, MAP and SCALAR: the whole value into one field.
class OneFieldReader {
 public:
  OneFieldReader(const FieldPlan& field, const base::JsonValue& json, unsigned depth)
      : field_{field}, json_{json}, depth_{depth} {}

  template <class T>
  void field(std::uint32_t number, T& member) {
    if (number != field_.number) return;
    found = true;
    ok = member_from_json(field_, json_, depth_, member);
  }

  template <std::uint32_t... Numbers, class Union>
  void oneof(Union& value) {
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      if (number != field_.number) return;
      found = true;
      ok = branch_from_json<decltype(index)::value>(field_, json_, depth_, value);
    });
  }

  bool found = false;
  bool ok = false;

 private:
  const FieldPlan& field_;
  const base::JsonValue& json_;
  unsigned depth_;
};

template <class M>
bool one_field_from_json(const FieldPlan& field, const base::JsonValue& json, unsigned depth,
                         M& out) {
  OneFieldReader reader{field, json, depth};
  visit_fields(out, reader);
  return reader.found && reader.ok;
}

template <class M>
bool message_from_json(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
                       M& out) {
  if (depth > kMaxDepth) return false;
  switch (plan.shape) {
    case BridgeShape::object: {
      if (!json.is_object()) return false;
      ObjectReader reader{plan, json, depth};
      visit_fields(out, reader);
      // JSON keys are unique, so every key named a field exactly when every key was used.
      return reader.ok && reader.used == json.size();
    }
    case BridgeShape::tuple: {
      if (!json.is_array() || json.size() != plan.fields.size()) return false;
      TupleReader reader{plan, json, depth};
      visit_fields(out, reader);
      return reader.ok;
    }
    case BridgeShape::union_:
      // The first branch in field-number order that takes the whole value, each tried on a fresh
      // message so that a refused branch leaves no trace.
      for (const FieldPlan& field : plan.fields) {
        M fresh{};
        if (one_field_from_json(field, json, depth, fresh)) {
          out = std::move(fresh);
          return true;
        }
      }
      return false;
    case BridgeShape::null:
      return json.is_null();
    case BridgeShape::list:
    case BridgeShape::map:
    case BridgeShape::scalar:
      return !plan.fields.empty() && one_field_from_json(plan.fields.front(), json, depth, out);
  }
  return false;
}

// --- type-erased entries ------------------------------------------------------------------------

template <class M>
bool erased_to_json(const MessagePlan& plan, const void* message, unsigned depth,
                    base::JsonValue& out) {
  return message_to_json(plan, *static_cast<const M*>(message), depth, out);
}

template <class M>
bool erased_from_json(const MessagePlan& plan, const base::JsonValue& json, unsigned depth,
                      void* message) {
  return message_from_json(plan, json, depth, *static_cast<M*>(message));
}

// The walks of M, for structs that are never encoded (no message operations).
template <class M>
StructEntry walk_entry() {
  StructEntry entry;
  entry.type = &typeid(M);
  entry.to_json = &erased_to_json<M>;
  entry.from_json = &erased_from_json<M>;
  return entry;
}

}  // namespace wendle::editor::codec::walk
