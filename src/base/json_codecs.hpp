// Value codecs: how one kind of field value is read from a value tree or from JSON text, written
// as text or as a value tree, and described in "expected ..." texts. The record engine
// (json_record.hpp) combines them; each record field names its codec, by default the one for its
// member's C++ type.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/json_describe.hpp"
#include "base/json_error.hpp"
#include "base/json_text_reader.hpp"
#include "base/json_value.hpp"
#include "base/json_writer.hpp"
#include "base/store_result.hpp"

namespace wendle::base {

template <class T>
struct DefaultCodecFor;  // specialised below and for every record type

template <class T>
using DefaultCodec = typename DefaultCodecFor<T>::type;

// --- strings and booleans ---

struct StringCodec {
  using value_type = std::string;
  static std::string expecting() { return "a string"; }
  [[nodiscard]] static JsonResult<std::string> from_value(const JsonValue& v) {
    if (v.is_string()) return v.get<std::string>();
    return json_fail(invalid_type_text(describe_value(v), expecting()));
  }
  [[nodiscard]] static JsonResult<std::string> from_text(JsonTextReader& r) {
    return r.read_string();
  }
  static void write(JsonWriter& w, const std::string& s) { w.string_value(s); }
  static JsonValue to_value(const std::string& s) { return s; }
};

struct BoolCodec {
  using value_type = bool;
  static std::string expecting() { return "a boolean"; }
  [[nodiscard]] static JsonResult<bool> from_value(const JsonValue& v) {
    if (v.is_boolean()) return v.get<bool>();
    return json_fail(invalid_type_text(describe_value(v), expecting()));
  }
  [[nodiscard]] static JsonResult<bool> from_text(JsonTextReader& r) { return r.read_bool(); }
  static void write(JsonWriter& w, bool b) { w.bool_value(b); }
  static JsonValue to_value(bool b) { return b; }
};

// --- numbers ---
// Every number type carries a short fixed name that ends its error texts. The size type (counts,
// page numbers, indexes) has a name of its own although it is held in 64 bits like u64.

namespace detail {

// Checks a number against the range of T. Integers never accept a float, even a whole one.
template <class T>
[[nodiscard]] JsonResult<T> integer_from_number(const JsonNumber& n, std::string_view name) {
  using Limits = std::numeric_limits<T>;
  switch (n.kind) {
    case JsonNumber::Kind::unsigned_integer:
      if (n.unsigned_value <= static_cast<std::uint64_t>(Limits::max()))
        return static_cast<T>(n.unsigned_value);
      return json_fail(invalid_value_text(n.describe(), name));
    case JsonNumber::Kind::negative_integer:
      if constexpr (std::is_signed_v<T>) {
        if (n.negative_value >= static_cast<std::int64_t>(Limits::min()))
          return static_cast<T>(n.negative_value);
      }
      return json_fail(invalid_value_text(n.describe(), name));
    case JsonNumber::Kind::floating:
      break;
  }
  return json_fail(invalid_type_text(n.describe(), name));
}

// The number held in a value tree, or none for a non-number.
std::optional<JsonNumber> number_of(const JsonValue& v);

}  // namespace detail

template <class T, class Name>
struct IntegerCodec {
  using value_type = T;
  static std::string expecting() { return std::string(Name::value); }
  [[nodiscard]] static JsonResult<T> from_value(const JsonValue& v) {
    auto n = detail::number_of(v);
    if (!n) return json_fail(invalid_type_text(describe_value(v), Name::value));
    return detail::integer_from_number<T>(*n, Name::value);
  }
  [[nodiscard]] static JsonResult<T> from_text(JsonTextReader& r) {
    auto n = r.read_number(Name::value);
    if (!n) return fail(n.error());
    auto value = detail::integer_from_number<T>(*n, Name::value);
    if (!value) return fail(r.positioned(value.error()));
    return value;
  }
  static void write(JsonWriter& w, T value) {
    if constexpr (std::is_signed_v<T>) {
      w.signed_value(value);
    } else {
      w.unsigned_value(value);
    }
  }
  static JsonValue to_value(T value) { return value; }
};

// clang-format off
struct U8Name { static constexpr std::string_view value = "u8"; };
struct U16Name { static constexpr std::string_view value = "u16"; };
struct U32Name { static constexpr std::string_view value = "u32"; };
struct U64Name { static constexpr std::string_view value = "u64"; };
struct SizeName { static constexpr std::string_view value = "usize"; };
struct I32Name { static constexpr std::string_view value = "i32"; };
struct I64Name { static constexpr std::string_view value = "i64"; };
// clang-format on

using U8Codec = IntegerCodec<std::uint8_t, U8Name>;
using U16Codec = IntegerCodec<std::uint16_t, U16Name>;
using U32Codec = IntegerCodec<std::uint32_t, U32Name>;
using U64Codec = IntegerCodec<std::uint64_t, U64Name>;
using SizeCodec = IntegerCodec<std::uint64_t, SizeName>;
using I32Codec = IntegerCodec<std::int32_t, I32Name>;
using I64Codec = IntegerCodec<std::int64_t, I64Name>;

struct F64Codec {
  using value_type = double;
  static std::string expecting() { return "f64"; }
  static double from_number(const JsonNumber& n) {
    switch (n.kind) {
      case JsonNumber::Kind::unsigned_integer:
        return static_cast<double>(n.unsigned_value);
      case JsonNumber::Kind::negative_integer:
        return static_cast<double>(n.negative_value);
      case JsonNumber::Kind::floating:
        break;
    }
    return n.float_value;
  }
  [[nodiscard]] static JsonResult<double> from_value(const JsonValue& v) {
    auto n = detail::number_of(v);
    if (!n) return json_fail(invalid_type_text(describe_value(v), expecting()));
    return from_number(*n);
  }
  [[nodiscard]] static JsonResult<double> from_text(JsonTextReader& r) {
    auto n = r.read_number("f64");
    if (!n) return fail(n.error());
    return from_number(*n);
  }
  static void write(JsonWriter& w, double d) { w.double_value(d); }
  static JsonValue to_value(double d) { return std::isfinite(d) ? JsonValue(d) : JsonValue(); }
};

// --- any value, kept unchanged ---

struct AnyCodec {
  using value_type = JsonValue;
  static std::string expecting() { return "any valid JSON value"; }
  [[nodiscard]] static JsonResult<JsonValue> from_value(const JsonValue& v) { return v; }
  [[nodiscard]] static JsonResult<JsonValue> from_text(JsonTextReader& r) { return r.read_value(); }
  static void write(JsonWriter& w, const JsonValue& v) { w.value(v); }
  static JsonValue to_value(const JsonValue& v) { return v; }
};

// --- optional and three-state values ---

// null is none; anything else is read by C.
template <class C>
struct OptionalCodec {
  using value_type = std::optional<typename C::value_type>;
  static std::string expecting() { return C::expecting(); }
  [[nodiscard]] static JsonResult<value_type> from_value(const JsonValue& v) {
    if (v.is_null()) return value_type();
    auto inner = C::from_value(v);
    if (!inner) return fail(inner.error());
    return value_type(std::move(*inner));
  }
  [[nodiscard]] static JsonResult<value_type> from_text(JsonTextReader& r) {
    auto null = r.read_null_if_present();
    if (!null) return fail(null.error());
    if (*null) return value_type();
    auto inner = C::from_text(r);
    if (!inner) return fail(inner.error());
    return value_type(std::move(*inner));
  }
  static void write(JsonWriter& w, const value_type& v) {
    if (v) {
      C::write(w, *v);
    } else {
      w.null_value();
    }
  }
  static JsonValue to_value(const value_type& v) { return v ? C::to_value(*v) : JsonValue(); }
};

// Absent (outer none), present but empty (null), or a value. The field that uses it treats a
// missing key as absent and leaves the member out when writing an absent value.
template <class C>
struct ThreeStateCodec {
  using value_type = std::optional<std::optional<typename C::value_type>>;
  static std::string expecting() { return C::expecting(); }
  [[nodiscard]] static JsonResult<value_type> from_value(const JsonValue& v) {
    auto inner = OptionalCodec<C>::from_value(v);
    if (!inner) return fail(inner.error());
    return value_type(std::move(*inner));
  }
  [[nodiscard]] static JsonResult<value_type> from_text(JsonTextReader& r) {
    auto inner = OptionalCodec<C>::from_text(r);
    if (!inner) return fail(inner.error());
    return value_type(std::move(*inner));
  }
  static void write(JsonWriter& w, const value_type& v) {
    OptionalCodec<C>::write(w, v.value_or(std::nullopt));
  }
  static JsonValue to_value(const value_type& v) {
    return OptionalCodec<C>::to_value(v.value_or(std::nullopt));
  }
};

// --- lists and fixed arrays ---

// Writing a sequence of values of one kind, shared by lists and fixed arrays.
template <class C>
struct SequenceWriting {
  template <class Items>
  static void write(JsonWriter& w, const Items& items) {
    w.begin_array();
    for (const auto& item : items) C::write(w, item);
    w.end_array();
  }
  template <class Items>
  static JsonValue to_value(const Items& items) {
    JsonValue out = JsonValue::array();
    for (const auto& item : items) out.push_back(C::to_value(item));
    return out;
  }
};

template <class C>
struct ListCodec : SequenceWriting<C> {
  using value_type = std::vector<typename C::value_type>;
  static std::string expecting() { return "a sequence"; }
  [[nodiscard]] static JsonResult<value_type> from_value(const JsonValue& v) {
    if (!v.is_array()) return json_fail(invalid_type_text(describe_value(v), expecting()));
    value_type out;
    out.reserve(v.size());
    for (const auto& element : v) {
      auto item = C::from_value(element);
      if (!item) return fail(item.error());
      out.push_back(std::move(*item));
    }
    return out;
  }
  [[nodiscard]] static JsonResult<value_type> from_text(JsonTextReader& r) {
    value_type out;
    auto read = r.read_container(expecting(), true, false, [&](bool) -> JsonResult<void> {
      bool first = true;
      while (true) {
        auto more = r.next_element(first);
        if (!more) return fail(more.error());
        if (!*more) return {};
        auto item = C::from_text(r);
        if (!item) return fail(item.error());
        out.push_back(std::move(*item));
      }
    });
    if (!read) return fail(read.error());
    return out;
  }
};

namespace detail {

// Reads exactly n elements: too few (after the elements present) is "invalid length {count},
// expected {what}", too many is "fewer elements in array" from a value tree and "trailing
// characters" from text.
template <class ReadElement>
[[nodiscard]] JsonResult<void> fixed_from_value(const JsonValue& v, std::size_t n,
                                                const std::string& what, ReadElement&& read) {
  if (!v.is_array()) return json_fail(invalid_type_text(describe_value(v), what));
  // Elements are read in order before the length is judged, as from text: a bad element ahead
  // of a missing one is the error reported.
  for (std::size_t i = 0; i < std::min(n, v.size()); ++i) {
    if (auto element = read(i, v[i]); !element) return element;
  }
  if (v.size() < n) return json_fail(invalid_length_text(v.size(), what));
  if (v.size() > n) return json_fail(invalid_length_text(v.size(), "fewer elements in array"));
  return {};
}

template <class ReadElement>
[[nodiscard]] JsonResult<void> fixed_from_text(JsonTextReader& r, std::size_t n,
                                               const std::string& what, ReadElement&& read) {
  return r.read_container(what, true, false, [&](bool) -> JsonResult<void> {
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
      auto more = r.next_element(first);
      if (!more) return fail(more.error());
      if (!*more) return json_fail(invalid_length_text(i, what));
      if (auto element = read(i, r); !element) return element;
    }
    return {};
  });
}

}  // namespace detail

// Exactly N elements of one kind, such as a point [x, y].
template <class C, std::size_t N>
struct ArrayCodec : SequenceWriting<C> {
  using value_type = std::array<typename C::value_type, N>;
  static std::string expecting() { return "an array of length " + std::to_string(N); }
  [[nodiscard]] static JsonResult<value_type> from_value(const JsonValue& v) {
    value_type out{};
    auto read = detail::fixed_from_value(v, N, expecting(), [&](std::size_t i, const JsonValue& e) {
      return store_result(out[i], C::from_value(e));
    });
    if (!read) return fail(read.error());
    return out;
  }
  [[nodiscard]] static JsonResult<value_type> from_text(JsonTextReader& r) {
    value_type out{};
    auto read =
        detail::fixed_from_text(r, N, expecting(), [&](std::size_t i, JsonTextReader& reader) {
          return store_result(out[i], C::from_text(reader));
        });
    if (!read) return fail(read.error());
    return out;
  }
};

// A fixed tuple of values of different kinds, such as [text, number].
template <class... C>
struct TupleCodec {
  using value_type = std::tuple<typename C::value_type...>;
  static constexpr std::size_t N = sizeof...(C);
  static std::string expecting() { return "a tuple of size " + std::to_string(N); }
  [[nodiscard]] static JsonResult<value_type> from_value(const JsonValue& v) {
    value_type out{};
    auto read = detail::fixed_from_value(v, N, expecting(), [&](std::size_t i, const JsonValue& e) {
      return element(out, i, [&]<class Codec>(Codec*) { return Codec::from_value(e); });
    });
    if (!read) return fail(read.error());
    return out;
  }
  [[nodiscard]] static JsonResult<value_type> from_text(JsonTextReader& r) {
    value_type out{};
    auto read =
        detail::fixed_from_text(r, N, expecting(), [&](std::size_t i, JsonTextReader& reader) {
          return element(out, i, [&]<class Codec>(Codec*) { return Codec::from_text(reader); });
        });
    if (!read) return fail(read.error());
    return out;
  }
  static void write(JsonWriter& w, const value_type& items) {
    w.begin_array();
    std::apply([&](const auto&... item) { (C::write(w, item), ...); }, items);
    w.end_array();
  }
  static JsonValue to_value(const value_type& items) {
    JsonValue out = JsonValue::array();
    std::apply([&](const auto&... item) { (out.push_back(C::to_value(item)), ...); }, items);
    return out;
  }

 private:
  // Reads element i with its own codec; `read` gets a null pointer of the codec's type.
  template <class Read>
  [[nodiscard]] static JsonResult<void> element(value_type& out, std::size_t i, Read&& read) {
    return element_at(out, i, read, std::index_sequence_for<C...>());
  }
  template <class Read, std::size_t... I>
  [[nodiscard]] static JsonResult<void> element_at(value_type& out, std::size_t i, Read& read,
                                                   std::index_sequence<I...>) {
    JsonResult<void> result;
    ((I == i ? (result = store_result(
                    std::get<I>(out),
                    read(static_cast<std::tuple_element_t<I, std::tuple<C...>>*>(nullptr))),
                true)
             : false) ||
     ...);
    return result;
  }
};

// --- maps with text keys (kept in ascending byte order) ---

template <class C>
struct MapCodec {
  using value_type = std::map<std::string, typename C::value_type>;
  static std::string expecting() { return "a map"; }
  [[nodiscard]] static JsonResult<value_type> from_value(const JsonValue& v) {
    if (!v.is_object()) return json_fail(invalid_type_text(describe_value(v), expecting()));
    value_type out;
    for (const auto& [key, member] : v.items()) {
      auto item = C::from_value(member);
      if (!item) return fail(item.error());
      out.emplace(key, std::move(*item));
    }
    return out;
  }
  [[nodiscard]] static JsonResult<value_type> from_text(JsonTextReader& r) {
    value_type out;
    auto read = r.read_container(expecting(), false, true, [&](bool) -> JsonResult<void> {
      bool first = true;
      while (true) {
        auto key = r.next_key(first);
        if (!key) return fail(key.error());
        if (!*key) return {};
        if (auto colon = r.object_colon(); !colon) return colon;
        auto item = C::from_text(r);
        if (!item) return fail(item.error());
        out[std::move(**key)] = std::move(*item);
      }
    });
    if (!read) return fail(read.error());
    return out;
  }
  static void write(JsonWriter& w, const value_type& map) {
    w.begin_object();
    for (const auto& [key, item] : map) {
      w.key(key);
      C::write(w, item);
    }
    w.end_object();
  }
  static JsonValue to_value(const value_type& map) {
    JsonValue out = JsonValue::object();
    for (const auto& [key, item] : map) out[key] = C::to_value(item);
    return out;
  }
};

// --- the codec a member type gets unless its field names another ---

// clang-format off
template <> struct DefaultCodecFor<std::string> { using type = StringCodec; };
template <> struct DefaultCodecFor<bool> { using type = BoolCodec; };
template <> struct DefaultCodecFor<std::uint8_t> { using type = U8Codec; };
template <> struct DefaultCodecFor<std::uint16_t> { using type = U16Codec; };
template <> struct DefaultCodecFor<std::uint32_t> { using type = U32Codec; };
template <> struct DefaultCodecFor<std::uint64_t> { using type = U64Codec; };
template <> struct DefaultCodecFor<std::int32_t> { using type = I32Codec; };
template <> struct DefaultCodecFor<std::int64_t> { using type = I64Codec; };
template <> struct DefaultCodecFor<double> { using type = F64Codec; };
template <> struct DefaultCodecFor<JsonValue> { using type = AnyCodec; };
template <class T> struct DefaultCodecFor<std::optional<T>> { using type = OptionalCodec<DefaultCodec<T>>; };
template <class T> struct DefaultCodecFor<std::vector<T>> { using type = ListCodec<DefaultCodec<T>>; };
template <class T, std::size_t N> struct DefaultCodecFor<std::array<T, N>> { using type = ArrayCodec<DefaultCodec<T>, N>; };
template <class T> struct DefaultCodecFor<std::map<std::string, T>> { using type = MapCodec<DefaultCodec<T>>; };
// clang-format on

// A point [x, y] of two doubles.
using Point = std::array<double, 2>;

}  // namespace wendle::base
