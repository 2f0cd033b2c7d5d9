#include "base/json_writer.hpp"

#include <charconv>
#include <cmath>

#include "base/float_format.hpp"

namespace wendle::base {
namespace {

// Exact decimal digits of a 64-bit integer.
template <class Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// Whether a byte cannot stand in a JSON string as it is: control characters, '"' and '\\'.
constexpr bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// The most characters the compact text of `value` can take, short of escapes: reserving it once
// spares a large text every copy that growing step by step would make.
std::size_t text_size_bound(const JsonValue& value) {
  constexpr std::size_t kNumberBound = 24;  // "-1.2345678901234567e-308", or 20 integer digits
  switch (value.type()) {
    case JsonValue::value_t::string:
      return value.get_ref<const std::string&>().size() + 2;
    case JsonValue::value_t::array: {
      std::size_t size = 2;
      for (const auto& element : value.get_ref<const JsonValue::array_t&>())
        size += text_size_bound(element) + 1;
      return size;
    }
    case JsonValue::value_t::object: {
      std::size_t size = 2;
      for (const auto& [name, member] : value.get_ref<const JsonValue::object_t&>())
        size += name.size() + 4 + text_size_bound(member);
      return size;
    }
    default:
      return kNumberBound;
  }
}

}  // namespace

void JsonWriter::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!nonempty_.empty()) {
    if (nonempty_.back()) out_ += ',';
    nonempty_.back() = true;
  }
}

void JsonWriter::open(char bracket) {
  separate();
  out_ += bracket;
  nonempty_.push_back(false);
}

void JsonWriter::close(char bracket) {
  out_ += bracket;
  nonempty_.pop_back();
}

void JsonWriter::key(std::string_view name) {
  separate();
  escape(name);
  out_ += ':';
  after_key_ = true;
}

void JsonWriter::null_value() {
  separate();
  out_ += "null";
}

void JsonWriter::bool_value(bool value) {
  separate();
  out_ += value ? "true" : "false";
}

void JsonWriter::unsigned_value(std::uint64_t value) {
  separate();
  append_integer(out_, value);
}

void JsonWriter::signed_value(std::int64_t value) {
  separate();
  append_integer(out_, value);
}

void JsonWriter::double_value(double value) {
  if (!std::isfinite(value)) return null_value();
  separate();
  out_ += format_json_double(value);
}

void JsonWriter::string_value(std::string_view value) {
  separate();
  escape(value);
}

void JsonWriter::escape(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  const char* run = value.data();
  const char* const end = run + value.size();
  for (const char* at = run; at != end; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    if (!needs_escape(c)) continue;
    // Everything since the last escaped character goes in as one piece.
    out_.append(run, at);
    run = at + 1;
    switch (c) {
      case '"':
        out_.append("\\\"", 2);
        break;
      case '\\':
        out_.append("\\\\", 2);
        break;
      case '\b':
        out_.append("\\b", 2);
        break;
      case '\t':
        out_.append("\\t", 2);
        break;
      case '\n':
        out_.append("\\n", 2);
        break;
      case '\f':
        out_.append("\\f", 2);
        break;
      case '\r':
        out_.append("\\r", 2);
        break;
      default: {
        const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out_.append(code, sizeof code);
      }
    }
  }
  out_.append(run, end);
  out_ += '"';
}

void JsonWriter::value(const JsonValue& v) {
  switch (v.type()) {
    case JsonValue::value_t::null:
      return null_value();
    case JsonValue::value_t::boolean:
      return bool_value(v.get<bool>());
    case JsonValue::value_t::number_unsigned:
      return unsigned_value(v.get<std::uint64_t>());
    case JsonValue::value_t::number_integer:
      return signed_value(v.get<std::int64_t>());
    case JsonValue::value_t::number_float:
      return double_value(v.get<double>());
    case JsonValue::value_t::string:
      return string_value(v.get_ref<const std::string&>());
    case JsonValue::value_t::array:
      begin_array();
      for (const auto& element : v.get_ref<const JsonValue::array_t&>()) value(element);
      return end_array();
    case JsonValue::value_t::object:
      begin_object();
      for (const auto& [name, member] : v.get_ref<const JsonValue::object_t&>()) {
        key(name);
        value(member);
      }
      return end_object();
    default:
      return null_value();
  }
}

std::string write_json(const JsonValue& value) {
  JsonWriter writer{text_size_bound(value)};
  writer.value(value);
  return std::move(writer).take();
}

}  // namespace wendle::base
