/*
 * Walks two trees in step and stops at the first difference. Numbers are settled before the types
 * are compared, because 4 held as signed and 4 held as unsigned differ in type yet must be equal.
 */
#include "base/json_strict_equal.hpp"

#include <optional>

#include "base/json_number_checks.hpp"

namespace wendle::base {
namespace {

bool is_integer(const JsonValue& v) { return v.is_number_integer(); }

bool integers_equal(const JsonValue& a, const JsonValue& b) {
  // Both written as integers; one may be held as unsigned, the other as signed.
  if (a.is_number_unsigned() != b.is_number_unsigned()) {
    // An unsigned value above the signed range gives none, so 2^64 - 1 differs from -1.
    const auto sa = json_signed_integer(a);
    const auto sb = json_signed_integer(b);
    return sa && sb && *sa == *sb;
  }
  return a == b;
}

}  // namespace

bool json_strict_equal(const JsonValue& a, const JsonValue& b) {
  if (a.is_number() || b.is_number()) {
    if (!a.is_number() || !b.is_number()) return false;
    if (is_integer(a) != is_integer(b)) return false;
    if (is_integer(a)) return integers_equal(a, b);
    return a.get<double>() == b.get<double>();
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!json_strict_equal(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // The sizes match, so ib cannot pass its end; members pair up because both objects iterate in
    // key order.
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !json_strict_equal(ia.value(), ib.value())) return false;
    }
    return true;
  }
  return a == b;
}

const JsonValue& json_member_or_null(const JsonValue& value, const char* key) {
  // Static, so the returned reference outlives the call; a found member's lasts only as long as
  // `value` keeps it.
  static const JsonValue kNull;
  if (!value.is_object()) return kNull;
  auto found = value.find(key);
  return found == value.end() ? kNull : *found;
}

}  // namespace wendle::base
