/*
 * Brings each number of a value tree into the JsonNumber form that text reading also yields, so
 * the integer and float codecs apply one set of rules to both sources.
 */
#include "base/json_codecs.hpp"

namespace wendle::base::detail {

std::optional<JsonNumber> number_of(const JsonValue& v) {
  JsonNumber n;
  switch (v.type()) {
    case JsonValue::value_t::number_unsigned:
      n.kind = JsonNumber::Kind::unsigned_integer;
      n.unsigned_value = v.get<std::uint64_t>();
      return n;
    case JsonValue::value_t::number_integer: {
      // Trees built in code may hold a non-negative integer in signed form.
      const auto value = v.get<std::int64_t>();
      // Zero and above must count as unsigned: a signed 5 left as negative_integer would be
      // refused by every unsigned codec.
      if (value >= 0) {
        n.kind = JsonNumber::Kind::unsigned_integer;
        n.unsigned_value = static_cast<std::uint64_t>(value);
      } else {
        n.kind = JsonNumber::Kind::negative_integer;
        n.negative_value = value;
      }
      return n;
    }
    case JsonValue::value_t::number_float:
      n.kind = JsonNumber::Kind::floating;
      n.float_value = v.get<double>();
      return n;
    default:
      return std::nullopt;
  }
}

}  // namespace wendle::base::detail
