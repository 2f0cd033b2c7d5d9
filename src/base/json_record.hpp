// The declarative record engine. A record type declares one field table:
//
//   template <> struct JsonRecord<EditorSession> {
//     static constexpr auto spec = record<EditorSession>("EditorSession", UnknownKeys::ignore,
//         required("sessionId", &EditorSession::session_id), ...);
//   };
//
// and the table alone drives every operation on it: reading from a value tree (object form with
// keys visited in byte order, or array form with fields in declaration order), reading from JSON
// text (keys in text order, duplicates refused, positions in errors), writing compact text in
// declaration order, building a value tree, and matching keys. No record has a hand-written
// parser or writer. An enumeration written as a bare name is declared the same way (JsonEnum).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/json_codecs.hpp"

namespace wendle::base {

enum class UnknownKeys { reject, ignore };

enum class Presence {
  required,   // the key must be there
  optional,   // absent (or null) gives none
  defaulted,  // absent gives the field's default
};

// How an absent optional value is written: as null, or by leaving the member out.
enum class WhenAbsent { write_null, omit };

template <class Record, class Member, class Codec>
struct FieldSpec {
  static_assert(std::is_same_v<Member, typename Codec::value_type>,
                "a field's codec must read and write the member's type");
  using codec = Codec;
  std::string_view key;
  Member Record::*member;
  Presence presence;
  WhenAbsent when_absent;
  Member (*make_default)();
  bool absent_past_array_end = false;  // see absent_at_array_end()
  bool written = true;                 // see never_written()
  std::string_view alias;              // see also_read_as()

  bool absent_in(const Record& r) const {
    if constexpr (requires(const Member& m) { m.has_value(); }) {
      return presence != Presence::required && !(r.*member).has_value();
    } else {
      return false;
    }
  }
};

namespace detail {
template <class Explicit, class Fallback>
using CodecOr = std::conditional_t<std::is_void_v<Explicit>, Fallback, Explicit>;
template <class T>
struct OptionalValue;
template <class T>
struct OptionalValue<std::optional<T>> {
  using type = T;
};
}  // namespace detail

// A field that must be given. Codec defaults to the member type's codec.
template <class Codec = void, class Record, class Member>
constexpr auto required(std::string_view key, Member Record::*member) {
  using C = detail::CodecOr<Codec, DefaultCodec<Member>>;
  return FieldSpec<Record, Member, C>{key, member, Presence::required, WhenAbsent::write_null,
                                      nullptr};
}

// A field held as std::optional<V>: absent or null is none. Codec, when named, reads V.
template <class Codec = void, class Record, class Member>
constexpr auto optional(std::string_view key, Member Record::*member,
                        WhenAbsent when_absent = WhenAbsent::write_null) {
  using V = typename detail::OptionalValue<Member>::type;
  using C = OptionalCodec<detail::CodecOr<Codec, DefaultCodec<V>>>;
  return FieldSpec<Record, Member, C>{key, member, Presence::optional, when_absent, nullptr};
}

// A field held as std::optional<std::optional<V>>: absent, null, or a value; absent is left out
// when written and null is written as null.
template <class Codec = void, class Record, class Member>
constexpr auto three_state(std::string_view key, Member Record::*member) {
  using V = typename detail::OptionalValue<typename detail::OptionalValue<Member>::type>::type;
  using C = ThreeStateCodec<detail::CodecOr<Codec, DefaultCodec<V>>>;
  return FieldSpec<Record, Member, C>{key, member, Presence::optional, WhenAbsent::omit, nullptr};
}

// A field that takes a default when its key is absent (null is accepted only if the codec takes
// it).
template <class Codec = void, class Record, class Member>
constexpr auto defaulted(std::string_view key, Member Record::*member, Member (*make_default)()) {
  using C = detail::CodecOr<Codec, DefaultCodec<Member>>;
  return FieldSpec<Record, Member, C>{key, member, Presence::defaulted, WhenAbsent::write_null,
                                      make_default};
}

// The same optional field, left absent where the array form ends before it, as a defaulted field
// takes its default there; a later field that the array does not reach still fails. For trailing
// fields that an array may leave off although null means something else for them.
template <class Record, class Member, class Codec>
constexpr auto absent_at_array_end(FieldSpec<Record, Member, Codec> field) {
  static_assert(
      requires(const Member& m) { m.has_value(); }, "only an optional field is absent");
  field.absent_past_array_end = true;
  return field;
}

// The same field, read as declared but never written: a value the program takes in and does not
// pass on.
template <class Record, class Member, class Codec>
constexpr auto never_written(FieldSpec<Record, Member, Codec> field) {
  field.written = false;
  return field;
}

// The same field, also read under a second key: one member that a server sends under either
// spelling. Both keys count as the one field, so either key twice, or both keys, is a duplicate of
// the declared key; only the declared key is ever written.
template <class Record, class Member, class Codec>
constexpr auto also_read_as(FieldSpec<Record, Member, Codec> field, std::string_view alias) {
  field.alias = alias;
  return field;
}

template <class Record, class... Fields>
struct RecordSpec {
  std::string_view name;
  UnknownKeys unknown;
  std::tuple<Fields...> fields;
  static constexpr std::size_t size = sizeof...(Fields);

  constexpr std::array<std::string_view, size> keys() const {
    return std::apply([](const auto&... f) { return std::array<std::string_view, size>{f.key...}; },
                      fields);
  }
  // Each field's second key, empty where it has none.
  constexpr std::array<std::string_view, size> aliases() const {
    return std::apply(
        [](const auto&... f) { return std::array<std::string_view, size>{f.alias...}; }, fields);
  }
};

template <class Record, class... Fields>
constexpr auto record(std::string_view name, UnknownKeys unknown, Fields... fields) {
  return RecordSpec<Record, Fields...>{name, unknown, {fields...}};
}

// Specialised once per record type with `static constexpr auto spec = record<R>(...)`.
template <class Record>
struct JsonRecord;

template <class T>
concept JsonRecordType = requires {
  JsonRecord<T>::spec;
};

// What a key names: a field's index in declaration order, a key to ignore, or a failure.
struct KeyMatch {
  std::variant<std::size_t, std::monostate, std::string> result;
  bool is_field() const { return std::holds_alternative<std::size_t>(result); }
  bool is_ignored() const { return std::holds_alternative<std::monostate>(result); }
  std::size_t index() const { return std::get<std::size_t>(result); }
  const std::string& failure() const { return std::get<std::string>(result); }
};

template <JsonRecordType Record>
KeyMatch match_key(std::string_view key) {
  constexpr auto& spec = JsonRecord<Record>::spec;
  static constexpr auto keys = spec.keys();
  static constexpr auto aliases = spec.aliases();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key || (!aliases[i].empty() && aliases[i] == key)) return {i};
  }
  if (spec.unknown == UnknownKeys::ignore) return {std::monostate{}};
  return {unknown_field_text(key, keys)};
}

namespace detail {

// Reads one value of a tree by its codec. Out of a `const JsonValue` it copies; out of a
// `JsonValue` that may be taken apart it moves a string and hands a nested record its value to
// take apart in turn. Other kinds (numbers, lists, optional values) are copied either way.
template <class Codec, class Tree>
[[nodiscard]] JsonResult<typename Codec::value_type> value_from_tree(Tree& v) {
  if constexpr (std::is_const_v<Tree>) {
    return Codec::from_value(v);
  } else if constexpr (std::is_same_v<Codec, StringCodec>) {
    if (v.is_string()) return std::move(v.template get_ref<std::string&>());
    return Codec::from_value(v);
  } else {
    return Codec::from_value(std::move(v));  // a codec without a consuming read binds it as const
  }
}

}  // namespace detail

template <JsonRecordType Record>
struct RecordCodec {
  using value_type = Record;
  static constexpr auto& spec() { return JsonRecord<Record>::spec; }
  static constexpr std::size_t kSize =
      std::remove_cvref_t<decltype(JsonRecord<Record>::spec)>::size;

  static std::string expecting() { return "struct " + std::string(spec().name); }
  static std::string expecting_elements() {
    return expecting() + " with " + std::to_string(kSize) + (kSize == 1 ? " element" : " elements");
  }

  // Runs f on the field at a runtime index.
  template <class F>
  [[nodiscard]] static JsonResult<void> on_field(std::size_t index, F&& f) {
    return on_field_impl(index, f, std::make_index_sequence<kSize>());
  }
  template <class F, std::size_t... I>
  [[nodiscard]] static JsonResult<void> on_field_impl(std::size_t index, F& f,
                                                      std::index_sequence<I...>) {
    JsonResult<void> result;
    (void)((I == index ? (result = f(std::get<I>(spec().fields)), true) : false) || ...);
    return result;
  }

  // After the members: the first required field not given fails; others take none or default.
  [[nodiscard]] static JsonResult<void> finish_missing(Record& out,
                                                       const std::array<bool, kSize>& seen) {
    JsonResult<void> result;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... field) {
          (void)((result = fill_missing(out, field, seen[i++])) && ...);
        },
        spec().fields);
    return result;
  }
  template <class Field>
  [[nodiscard]] static JsonResult<void> fill_missing(Record& out, const Field& field, bool seen) {
    if (seen) return {};
    switch (field.presence) {
      case Presence::required:
        return json_fail(missing_field_text(field.key));
      case Presence::defaulted:
        out.*field.member = field.make_default();
        return {};
      case Presence::optional:
        out.*field.member = {};
        return {};
    }
    return {};
  }

  // --- value tree ---
  // A tree the caller keeps (`const JsonValue`) is read by copying; one it hands over
  // (`JsonValue&&`) gives up its strings, and those of nested records, which move into the record.
  // The rules and the errors are the same either way.

  [[nodiscard]] static JsonResult<Record> from_value(const JsonValue& v) { return from_tree(v); }
  [[nodiscard]] static JsonResult<Record> from_value(JsonValue&& v) { return from_tree(v); }
  [[nodiscard]] static JsonResult<Record> object_from_value(const JsonValue& v) {
    return object_from_tree(v);
  }
  [[nodiscard]] static JsonResult<Record> array_from_value(const JsonValue& v) {
    return array_from_tree(v);
  }

  // Tree is `const JsonValue` (copy out of it) or `JsonValue` (move out of it).
  template <class Tree>
  [[nodiscard]] static JsonResult<Record> from_tree(Tree& v) {
    if (v.is_object()) return object_from_tree(v);
    if (v.is_array()) return array_from_tree(v);
    return json_fail(invalid_type_text(describe_value(v), expecting()));
  }

  template <class Tree>
  [[nodiscard]] static JsonResult<Record> object_from_tree(Tree& v) {
    Record out{};
    std::array<bool, kSize> seen{};
    for (auto&& [key, member] : v.items()) {  // ascending byte order
      KeyMatch match = match_key<Record>(key);
      if (match.is_ignored()) continue;
      if (!match.is_field()) return json_fail(match.failure());
      // A tree holds each key once, so only a field's two keys can meet here.
      if (seen[match.index()]) {
        return json_fail(duplicate_field_text(spec().keys()[match.index()]));
      }
      auto read = on_field(match.index(), [&](const auto& field) {
        using Codec = typename std::remove_cvref_t<decltype(field)>::codec;
        return store_result(out.*field.member, detail::value_from_tree<Codec, Tree>(member));
      });
      if (!read) return fail(read.error());
      seen[match.index()] = true;
    }
    if (auto missing = finish_missing(out, seen); !missing) return fail(missing.error());
    return out;
  }

  template <class Tree>
  [[nodiscard]] static JsonResult<Record> array_from_tree(Tree& v) {
    Record out{};
    JsonResult<void> result;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... field) {
          (void)((result = element_from_tree(out, field, v, i++)) && ...);
        },
        spec().fields);
    if (!result) return fail(result.error());
    if (v.size() > kSize)
      return json_fail(invalid_length_text(v.size(), "fewer elements in array"));
    return out;
  }
  template <class Field, class Tree>
  [[nodiscard]] static JsonResult<void> element_from_tree(Record& out, const Field& field, Tree& v,
                                                          std::size_t i) {
    if (i >= v.size()) return missing_element(out, field, i);
    return store_result(out.*field.member,
                        detail::value_from_tree<typename Field::codec, Tree>(v[i]));
  }
  // The array form ended before field i: a defaulted field takes its default, a field marked
  // absent_at_array_end() is absent, others fail.
  template <class Field>
  [[nodiscard]] static JsonResult<void> missing_element(Record& out, const Field& field,
                                                        std::size_t i) {
    if (field.presence == Presence::defaulted) {
      out.*field.member = field.make_default();
      return {};
    }
    if (field.absent_past_array_end) {
      out.*field.member = {};
      return {};
    }
    return json_fail(invalid_length_text(i, expecting_elements()));
  }

  // --- JSON text ---

  [[nodiscard]] static JsonResult<Record> from_text(JsonTextReader& r) {
    JsonResult<Record> out = Record{};
    auto read = r.read_container(expecting(), true, true, [&](bool is_array) -> JsonResult<void> {
      out = is_array ? array_from_text(r) : object_from_text(r);
      if (!out) return fail(out.error());
      return {};
    });
    if (!read) return fail(read.error());
    return out;
  }

  [[nodiscard]] static JsonResult<Record> object_from_text(JsonTextReader& r) {
    Record out{};
    std::array<bool, kSize> seen{};
    bool first = true;
    while (true) {
      auto key = r.next_key(first);
      if (!key) return fail(key.error());
      if (!*key) break;
      KeyMatch match = match_key<Record>(**key);
      if (match.is_ignored()) {
        if (auto colon = r.object_colon(); !colon) return fail(colon.error());
        if (auto skipped = r.ignore_value(); !skipped) return fail(skipped.error());
        continue;
      }
      if (!match.is_field()) return json_fail(match.failure());
      if (seen[match.index()]) {
        return json_fail(duplicate_field_text(spec().keys()[match.index()]));
      }
      if (auto colon = r.object_colon(); !colon) return fail(colon.error());
      auto read = on_field(match.index(), [&](const auto& field) {
        return store_result(out.*field.member,
                            std::remove_cvref_t<decltype(field)>::codec::from_text(r));
      });
      if (!read) return fail(read.error());
      seen[match.index()] = true;
    }
    if (auto missing = finish_missing(out, seen); !missing) return fail(missing.error());
    return out;
  }

  [[nodiscard]] static JsonResult<Record> array_from_text(JsonTextReader& r) {
    Record out{};
    JsonResult<void> result;
    bool first = true;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... field) {
          (void)((result = element_from_text(out, field, r, first, i++)) && ...);
        },
        spec().fields);
    if (!result) return fail(result.error());
    return out;
  }
  template <class Field>
  [[nodiscard]] static JsonResult<void> element_from_text(Record& out, const Field& field,
                                                          JsonTextReader& r, bool& first,
                                                          std::size_t i) {
    auto more = r.next_element(first);
    if (!more) return fail(more.error());
    if (!*more) return missing_element(out, field, i);
    return store_result(out.*field.member, Field::codec::from_text(r));
  }

  // --- writing ---

  static void write(JsonWriter& w, const Record& record) {
    w.begin_object();
    std::apply([&](const auto&... field) { (write_member(w, record, field), ...); }, spec().fields);
    w.end_object();
  }
  // Whether a field's member appears in the written forms.
  template <class Field>
  static bool writes_member(const Record& record, const Field& field) {
    if (!field.written) return false;
    return !(field.when_absent == WhenAbsent::omit && field.absent_in(record));
  }
  template <class Field>
  static void write_member(JsonWriter& w, const Record& record, const Field& field) {
    if (!writes_member(record, field)) return;
    w.key(field.key);
    Field::codec::write(w, record.*field.member);
  }

  static JsonValue to_value(const Record& record) {
    JsonValue out = JsonValue::object();
    std::apply([&](const auto&... field) { (member_to_value(out, record, field), ...); },
               spec().fields);
    return out;
  }
  template <class Field>
  static void member_to_value(JsonValue& out, const Record& record, const Field& field) {
    if (!writes_member(record, field)) return;
    out[std::string(field.key)] = Field::codec::to_value(record.*field.member);
  }
};

// A record member's default codec. A list of records (a std::vector<R> member) is therefore read
// by ListCodec<RecordCodec<R>>, the one list decoder of every record list, from a value tree or
// from text alike: an empty array is an empty list, each element is read in its object or array
// form (any other element is an invalid type expecting "struct R"), the first element that fails
// ends the list with its own error and nothing read before it is kept, and a value that is not an
// array is an invalid type expecting "a sequence".
template <JsonRecordType T>
struct DefaultCodecFor<T> {
  using type = RecordCodec<T>;
};

// --- enumerations written as bare strings ---

// An enumeration whose value is written as one fixed name, a bare JSON string. A type declares
// its names once, in enumerator order from 0:
//
//   template <> struct JsonEnum<DefaultPdfStatus> {
//     static constexpr auto spec = enumeration<DefaultPdfStatus>("default", "other", "unknown");
//   };
//
// Reading one back is left to the codec of the place that takes it, since the accepted forms
// differ (a plain name, or also a map); match_enum_name() gives such a codec the name lookup.
template <class Enum, std::size_t N>
struct EnumSpec {
  std::array<std::string_view, N> names;
  constexpr std::string_view name_of(Enum value) const {
    return names[static_cast<std::size_t>(value)];
  }
};

template <class Enum, class... Names>
constexpr auto enumeration(Names... names) {
  return EnumSpec<Enum, sizeof...(Names)>{{std::string_view(names)...}};
}

// Specialised once per enumeration with `static constexpr auto spec = enumeration<E>(...)`.
template <class Enum>
struct JsonEnum;

template <class T>
concept JsonEnumType = std::is_enum_v<T> && requires {
  JsonEnum<T>::spec;
};

// The enumerator a name stands for, compared byte for byte; any other name fails with
// "unknown variant `{name}`, expected {names}".
template <JsonEnumType Enum>
[[nodiscard]] JsonResult<Enum> match_enum_name(std::string_view name) {
  static constexpr auto& names = JsonEnum<Enum>::spec.names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return json_fail(unknown_variant_text(name, names));
}

// Writes an enumeration as its name (a field of a record that is only written may hold one).
template <JsonEnumType Enum>
struct EnumWriting {
  using value_type = Enum;
  static void write(JsonWriter& w, Enum value) {
    w.string_value(JsonEnum<Enum>::spec.name_of(value));
  }
  static JsonValue to_value(Enum value) { return std::string(JsonEnum<Enum>::spec.name_of(value)); }
};

template <JsonEnumType T>
struct DefaultCodecFor<T> {
  using type = EnumWriting<T>;
};

// --- the operations callers use ---

template <JsonRecordType Record>
[[nodiscard]] JsonResult<Record> decode_from_value(const JsonValue& value) {
  return RecordCodec<Record>::from_value(value);
}

// The same from a value the caller hands over: its strings move into the record rather than
// being copied. The value is used up, whether the record reads or not.
template <JsonRecordType Record>
[[nodiscard]] JsonResult<Record> decode_from_value(JsonValue&& value) {
  return RecordCodec<Record>::from_value(std::move(value));
}

// Reads a record from JSON text; every failure carries its position.
template <JsonRecordType Record>
[[nodiscard]] JsonResult<Record> decode_from_text(std::string_view text) {
  JsonTextReader reader(text);
  auto record = RecordCodec<Record>::from_text(reader);
  if (!record) return record;
  if (auto end = reader.end(); !end) return fail(end.error());
  return record;
}

// Compact JSON text with the members in declaration order.
template <JsonRecordType Record>
std::string encode_to_text(const Record& record) {
  JsonWriter writer;
  RecordCodec<Record>::write(writer, record);
  return std::move(writer).take();
}

template <JsonRecordType Record>
JsonValue encode_to_value(const Record& record) {
  return RecordCodec<Record>::to_value(record);
}

// An enumeration's name as a bare JSON string, as a result that is a single name is written.
template <JsonEnumType Enum>
std::string encode_to_text(Enum value) {
  JsonWriter writer;
  EnumWriting<Enum>::write(writer, value);
  return std::move(writer).take();
}

template <JsonEnumType Enum>
JsonValue encode_to_value(Enum value) {
  return EnumWriting<Enum>::to_value(value);
}

}  // namespace wendle::base
