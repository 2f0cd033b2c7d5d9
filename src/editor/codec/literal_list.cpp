/*
 * Turns the text of a literal list into parsed JSON values once, then answers whether a candidate
 * equals one of them. The parse result is kept as a state plus the values, and the lookups go
 * through the values in order until one matches. A candidate may be a JSON tree or a plain scalar,
 * and both go through the same_json overload for their type.
 */
#include "editor/codec/literal_list.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/json_text_reader.hpp"

namespace wendle::editor::codec {
namespace {

using Type = base::JsonValue::value_t;

bool is_integer(const base::JsonValue& value) {
  return value.type() == Type::number_unsigned || value.type() == Type::number_integer;
}

bool same_integer(const base::JsonValue& a, const base::JsonValue& b) {
  // The signs are compared first because the last line reads both as unsigned: without this, -1
  // would equal 18446744073709551615.
  const bool a_negative = a.type() == Type::number_integer && a.get<std::int64_t>() < 0;
  const bool b_negative = b.type() == Type::number_integer && b.get<std::int64_t>() < 0;
  if (a_negative != b_negative) return false;
  if (a_negative) return a.get<std::int64_t>() == b.get<std::int64_t>();
  return a.get<std::uint64_t>() == b.get<std::uint64_t>();
}

}  // namespace

bool same_json(const base::JsonValue& a, const base::JsonValue& b) {
  // Integers go before the type check below, which would tell a signed 5 from an unsigned 5.
  if (is_integer(a) || is_integer(b)) return is_integer(a) && is_integer(b) && same_integer(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::array:
      // std::equal takes no end for b, so the sizes must match before it runs.
      return a.size() == b.size() &&
             std::equal(a.begin(), a.end(), b.begin(),
                        [](const base::JsonValue& x, const base::JsonValue& y) {
                          return same_json(x, y);
                        });
    case Type::object: {
      // With equal sizes and unique keys, finding every key of a in b proves that b has no others.
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end() || !same_json(it.value(), *other)) return false;
      }
      return true;
    }
    default:
      // Null, booleans, strings, floats (compared as doubles) and binary values.
      return a == b;
  }
}

bool same_json(const base::JsonValue& a, const ScalarValue& b) {
  using Kind = ScalarValue::Kind;
  switch (b.kind) {
    case Kind::boolean:
      return a.is_boolean() && a.get<bool>() == b.boolean;
    case Kind::unsigned_integer:
      return is_integer(a) && !(a.type() == Type::number_integer && a.get<std::int64_t>() < 0) &&
             a.get<std::uint64_t>() == b.unsigned_integer;
    case Kind::negative_integer:
      // The unsigned kind is refused by its type, so a huge unsigned value is never read as a
      // negative one.
      return a.type() == Type::number_integer && a.get<std::int64_t>() == b.negative_integer;
    case Kind::floating:
      return a.is_number_float() && a.get<double>() == b.floating;
    case Kind::string:
      return a.is_string() && a.get_ref<const std::string&>() == b.string;
  }
  return false;
}

LiteralList LiteralList::parse(std::string_view text) {
  LiteralList list;
  if (text.empty()) return list;
  auto parsed = base::parse_json_value(text);
  if (!parsed || !parsed->is_array()) {
    list.state_ = State::unparsable;
    return list;
  }
  // The text "[]" also ends up here, with no values, and so refuses everything, unlike an empty
  // text.
  list.state_ = State::listed;
  list.values_.reserve(parsed->size());
  for (auto& element : *parsed) list.values_.push_back(std::move(element));
  return list;
}

bool LiteralList::listed_allows(const base::JsonValue& value) const {
  return state_ == State::listed &&
         std::any_of(values_.begin(), values_.end(),
                     [&](const base::JsonValue& literal) { return same_json(literal, value); });
}

bool LiteralList::listed_allows(const ScalarValue& value) const {
  return state_ == State::listed &&
         std::any_of(values_.begin(), values_.end(),
                     [&](const base::JsonValue& literal) { return same_json(literal, value); });
}

}  // namespace wendle::editor::codec
