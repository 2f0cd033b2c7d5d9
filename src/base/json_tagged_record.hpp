// The internally tagged kind: a record whose variant is named by a tag member standing among the
// variant's own fields. A kind declares one row per variant, in the order of its std::variant:
//
//   template <> struct JsonTaggedRecord<Request> {
//     static constexpr auto spec = tagged<Request>("Request", "action", &Request::action,
//         tag_row<Request::Stop>("stop"), tag_row<Request::Start>("start"), ...);
//   };
//
// Each variant is an ordinary record of the engine (json_record.hpp) whose name reads
// "variant Request::Start", so that its texts say "struct variant Request::Start ...".
//
// Reading, from a value tree only: an object's tag member may stand anywhere among its keys (the
// other members are set aside in byte order); an array holds the tag as element 0 and the
// variant's fields after it. The tag is decided before any field is looked at, so a bad tag is
// reported even when the fields are faulty too. Writing gives a value tree: the variant's fields
// and the tag, keys in byte order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/json_record.hpp"

namespace wendle::base {

// The tag that names the variant V.
template <class V>
struct TagRow {
  std::string_view tag;
};

template <JsonRecordType V>
constexpr TagRow<V> tag_row(std::string_view tag) {
  return {tag};
}

template <class Kind, class Variant, class... Alternatives>
struct TaggedSpec {
  static_assert(std::is_same_v<Variant, std::variant<Alternatives...>>,
                "the rows name the alternatives of the kind's variant, in order");
  std::string_view name;     // the kind's type name
  std::string_view tag_key;  // the member that holds the tag
  Variant Kind::*member;
  std::array<std::string_view, sizeof...(Alternatives)> tags;
};

template <class Kind, class Variant, class... Alternatives>
constexpr auto tagged(std::string_view name, std::string_view tag_key, Variant Kind::*member,
                      TagRow<Alternatives>... rows) {
  return TaggedSpec<Kind, Variant, Alternatives...>{name, tag_key, member, {rows.tag...}};
}

// Specialised once per tagged kind with `static constexpr auto spec = tagged<K>(...)`.
template <class Kind>
struct JsonTaggedRecord;

namespace detail {

// "variant K::Y": the name that makes a variant record's texts read "struct variant K::Y".
consteval bool is_variant_name(std::string_view kind, std::string_view name) {
  constexpr std::string_view kPrefix = "variant ";
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  if (!name.starts_with(kind)) return false;
  name.remove_prefix(kind.size());
  return name.starts_with("::") && name.size() > 2;
}

template <class Variant, std::size_t... I>
consteval bool names_its_variants(std::string_view kind, std::index_sequence<I...>) {
  return (is_variant_name(kind, JsonRecord<std::variant_alternative_t<I, Variant>>::spec.name) &&
          ...);
}

template <class Variant>
consteval bool names_its_variants(std::string_view kind) {
  return names_its_variants<Variant>(kind,
                                     std::make_index_sequence<std::variant_size_v<Variant>>());
}

}  // namespace detail

template <class T>
concept JsonTaggedType = requires {
  JsonTaggedRecord<T>::spec;
};

template <JsonTaggedType Kind>
struct TaggedCodec {
  using value_type = Kind;
  static constexpr auto& spec() { return JsonTaggedRecord<Kind>::spec; }
  using Variant = std::remove_cvref_t<decltype(std::declval<Kind&>().*(spec().member))>;
  static constexpr std::size_t kVariants = std::variant_size_v<Variant>;
  static_assert(detail::names_its_variants<Variant>(spec().name),
                "every variant record is named \"variant Kind::Variant\"");

  static std::string expecting() { return "internally tagged enum " + std::string(spec().name); }

  // The variant a tag value names, by its position among the rows.
  [[nodiscard]] static JsonResult<std::size_t> match_tag(const JsonValue& tag) {
    if (!tag.is_string())
      return json_fail(invalid_type_text(describe_value(tag), "variant identifier"));
    const auto& text = tag.get_ref<const std::string&>();
    for (std::size_t i = 0; i < kVariants; ++i) {
      if (spec().tags[i] == text) return i;
    }
    return json_fail(unknown_variant_text(text, spec().tags));
  }

  [[nodiscard]] static JsonResult<Kind> from_value(const JsonValue& v) {
    if (v.is_object()) return object_from_value(v);
    if (v.is_array()) return array_from_value(v);
    return json_fail(invalid_type_text(describe_value(v), expecting()));
  }

  [[nodiscard]] static JsonResult<Kind> object_from_value(const JsonValue& v) {
    auto tag = v.find(spec().tag_key);
    if (tag == v.end()) return json_fail(missing_field_text(spec().tag_key));
    auto index = match_tag(*tag);
    if (!index) return fail(index.error());
    JsonValue fields = v;  // the members set aside: all but the tag, in byte order
    fields.erase(std::string(spec().tag_key));
    return on_variant(*index, [&]<class V>(V*) -> JsonResult<Kind> {
      return wrap(RecordCodec<V>::object_from_value(fields));
    });
  }

  [[nodiscard]] static JsonResult<Kind> array_from_value(const JsonValue& v) {
    if (v.empty()) return json_fail(missing_field_text(spec().tag_key));
    auto index = match_tag(v[0]);
    if (!index) return fail(index.error());
    return on_variant(*index, [&]<class V>(V*) -> JsonResult<Kind> {
      constexpr std::size_t fields = RecordCodec<V>::kSize;
      const std::size_t given = v.size() - 1;
      // The fields come first; only a complete variant with elements left over fails on length.
      JsonValue elements = JsonValue::array();
      for (std::size_t i = 1; i <= std::min(given, fields); ++i) elements.push_back(v[i]);
      auto variant = RecordCodec<V>::array_from_value(elements);
      if (!variant) return fail(variant.error());
      if (given > fields) {
        return json_fail(invalid_length_text(
            given,
            std::to_string(fields) + (fields == 1 ? " element" : " elements") + " in sequence"));
      }
      return wrap(std::move(variant));
    });
  }

  static JsonValue to_value(const Kind& kind) {
    const auto& variant = kind.*(spec().member);
    JsonValue out = std::visit(
        [](const auto& alternative) {
          return RecordCodec<std::remove_cvref_t<decltype(alternative)>>::to_value(alternative);
        },
        variant);
    out[std::string(spec().tag_key)] = std::string(spec().tags[variant.index()]);
    return out;
  }

  static void write(JsonWriter& w, const Kind& kind) { w.value(to_value(kind)); }

 private:
  template <class V>
  [[nodiscard]] static JsonResult<Kind> wrap(JsonResult<V> variant) {
    if (!variant) return fail(variant.error());
    Kind out{};
    out.*(spec().member) = std::move(*variant);
    return out;
  }

  // Runs f(static_cast<V*>(nullptr)) for the alternative V at a runtime index.
  template <class F>
  [[nodiscard]] static JsonResult<Kind> on_variant(std::size_t index, F&& f) {
    return on_variant_impl(index, f, std::make_index_sequence<kVariants>());
  }
  template <class F, std::size_t... I>
  [[nodiscard]] static JsonResult<Kind> on_variant_impl(std::size_t index, F& f,
                                                        std::index_sequence<I...>) {
    JsonResult<Kind> result = Kind{};
    (void)((I == index
                ? (result = f(static_cast<std::variant_alternative_t<I, Variant>*>(nullptr)), true)
                : false) ||
           ...);
    return result;
  }
};

// --- the operations callers use ---

template <JsonTaggedType Kind>
[[nodiscard]] JsonResult<Kind> decode_tagged_from_value(const JsonValue& value) {
  return TaggedCodec<Kind>::from_value(value);
}

// The variant's fields and the tag, as a value tree (keys in byte order).
template <JsonTaggedType Kind>
JsonValue encode_tagged_to_value(const Kind& kind) {
  return TaggedCodec<Kind>::to_value(kind);
}

}  // namespace wendle::base
