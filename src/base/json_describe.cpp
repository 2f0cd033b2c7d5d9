/*
 * Builds the wording of decode errors in two layers. The describe functions turn an offending
 * value into a short phrase, and the text functions at the end set such a phrase, or a key or tag,
 * into a full sentence. Input strings, keys and tags pass through clip_echo on the way, which
 * keeps a message short however long the input was. Nothing here adds a text position.
 */
#include "base/json_describe.hpp"

#include <cstdio>

#include "base/echo_clip.hpp"
#include "base/float_format.hpp"
#include "base/utf8.hpp"

namespace wendle::base {
namespace {

// Characters shown as \u{..} in a description: control characters, separators other than the
// plain space, format characters and private-use code points.
bool is_unprintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0xA0 || c == 0xAD || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x1680 ||
      c == 0x180E || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF)
    return true;
  if ((c >= 0x600 && c <= 0x605) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F) || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF)
    return true;
  // The second test has no upper bound because the two highest planes, from 0xF0000 on, are
  // private use.
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return true;
  return false;
}

std::string backticked(std::string_view name) {
  std::string out = "`";
  out += clip_echo(name);
  out += '`';
  return out;
}

}  // namespace

std::string debug_quoted(std::string_view whole_value) {
  // Clipping comes before escaping, so the limit counts bytes of the value, and the quoted text
  // can grow longer than that through its escapes.
  const std::string value = clip_echo(whole_value);
  std::string out = "\"";
  // Values come from the reader as valid UTF-8; anything else shows as U+FFFD rather than fail.
  for (std::size_t i = 0; i < value.size();) {
    // The loop moves on by the decoded length alone, so decode_utf8 must report at least one byte
    // even for malformed input.
    const Utf8Char decoded = decode_utf8(value, i);
    i += decoded.length;
    const char32_t c = decoded.code_point;
    switch (c) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\0':
        out += "\\0";
        break;
      default:
        if (is_unprintable(c)) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
          out += buffer;
        } else {
          append_utf8(out, c);
        }
    }
  }
  out += '"';
  return out;
}

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }
std::string describe_unsigned(std::uint64_t value) {
  return "integer `" + std::to_string(value) + "`";
}
std::string describe_signed(std::int64_t value) {
  return "integer `" + std::to_string(value) + "`";
}
// The plain form keeps ".0" on whole values, so 2.0 refused by an integer codec reads as floating
// point `2.0` and can't be mistaken for the integer 2.
std::string describe_float(double value) {
  return "floating point `" + format_plain_double(value) + "`";
}
std::string describe_string(std::string_view value) { return "string " + debug_quoted(value); }

std::string describe_value(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::null:
      return "null";
    case JsonValue::value_t::boolean:
      return describe_bool(value.get<bool>());
    case JsonValue::value_t::number_unsigned:
      return describe_unsigned(value.get<std::uint64_t>());
    case JsonValue::value_t::number_integer:
      return describe_signed(value.get<std::int64_t>());
    case JsonValue::value_t::number_float:
      return describe_float(value.get<double>());
    case JsonValue::value_t::string:
      return describe_string(value.get_ref<const std::string&>());
    case JsonValue::value_t::array:
      return "sequence";
    case JsonValue::value_t::object:
      return "map";
    // Takes the value types not named above, such as binary.
    default:
      return "byte array";
  }
}

// An empty list would give a bare "one of ", so the unknown field and variant texts handle that
// case before calling this.
std::string one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return backticked(names[0]);
  if (names.size() == 2) return backticked(names[0]) + " or " + backticked(names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += backticked(names[i]);
  }
  return out;
}

std::string invalid_type_text(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

// For a value of the right kind but out of range: 300 read as u8 gives "invalid value: integer
// `300`, expected u8", while 2.0 there is an invalid type.
std::string invalid_value_text(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

// The length is the count found, not the count wanted: a tree array of 3 read into 2 places gives
// "invalid length 3, expected fewer elements in array".
std::string invalid_length_text(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field_text(std::string_view key) { return "missing field " + backticked(key); }

std::string duplicate_field_text(std::string_view key) {
  return "duplicate field " + backticked(key);
}

// With keys a and b, an unknown c gives "unknown field `c`, expected `a` or `b`"; the names appear
// in the order of the span.
std::string unknown_field_text(std::string_view key, std::span<const std::string_view> keys) {
  if (keys.empty()) return "unknown field " + backticked(key) + ", there are no fields";
  return "unknown field " + backticked(key) + ", expected " + one_of(keys);
}

std::string unknown_variant_text(std::string_view tag, std::span<const std::string_view> tags) {
  if (tags.empty()) return "unknown variant " + backticked(tag) + ", there are no variants";
  return "unknown variant " + backticked(tag) + ", expected " + one_of(tags);
}

}  // namespace wendle::base
