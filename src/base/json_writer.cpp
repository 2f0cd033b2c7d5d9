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
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(value.substr(start, i - start));
    start = i + 1;
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\t':
        out_ += "\\t";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\r':
        out_ += "\\r";
        break;
      default:
        out_ += "\\u00";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 0xF];
    }
  }
  out_.append(value.substr(start));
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
      for (const auto& element : v) value(element);
      return end_array();
    case JsonValue::value_t::object:
      begin_object();
      for (const auto& [name, member] : v.items()) {
        key(name);
        value(member);
      }
      return end_object();
    default:
      return null_value();
  }
}

std::string write_json(const JsonValue& value) {
  JsonWriter writer;
  writer.value(value);
  return std::move(writer).take();
}

}  // namespace wendle::base
