#include "base/json_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/float_format.hpp"
#include "base/hex.hpp"

namespace wendle::base {
namespace {

// The text of a value tree is written straight into a buffer that already has room for all of
// it: text_bound says how much, the writers below fill it through a moving pointer. A large reply
// is thus written with no capacity check, no regrowth and no copy.

// How many characters a byte takes inside a JSON string: control characters, the quote and the
// backslash are escaped (a two-character form where JSON has one, else the six-character u form);
// everything else, non-ASCII included, stands as it is.
constexpr std::array<std::uint8_t, 256> kEscapedWidth = [] {
  std::array<std::uint8_t, 256> width{};
  for (auto& w : width) w = 1;
  for (int c = 0; c < 0x20; ++c) width[c] = 6;
  for (unsigned char c : {'\b', '\t', '\n', '\f', '\r', '"', '\\'}) width[c] = 2;
  return width;
}();

std::size_t escaped_size(std::string_view value) {
  std::size_t size = 2;  // the quotes
  for (const char c : value) size += kEscapedWidth[static_cast<unsigned char>(c)];
  return size;
}

char* write_escaped(std::string_view value, char* at) {
  *at++ = '"';
  const char* run = value.data();
  const char* const end = run + value.size();
  for (const char* c = run; c != end; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (kEscapedWidth[byte] == 1) continue;
    // Everything since the last escaped character goes in as one piece.
    at = std::copy(run, c, at);
    run = c + 1;
    *at++ = '\\';
    switch (byte) {
      case '"':
      case '\\':
        *at++ = static_cast<char>(byte);
        break;
      case '\b':
        *at++ = 'b';
        break;
      case '\t':
        *at++ = 't';
        break;
      case '\n':
        *at++ = 'n';
        break;
      case '\f':
        *at++ = 'f';
        break;
      case '\r':
        *at++ = 'r';
        break;
      default:
        at = std::copy_n("u00", 3, at);
        *at++ = kLowerHexDigits[byte >> 4];
        *at++ = kLowerHexDigits[byte & 0xF];
    }
  }
  at = std::copy(run, end, at);
  *at++ = '"';
  return at;
}

// "-1.2345678901234567e-308" and 20 integer digits both fit.
constexpr std::size_t kNumberBound = 24;

char* write_literal(std::string_view text, char* at) {
  return std::copy(text.begin(), text.end(), at);
}

template <class Integer>
char* write_integer(Integer value, char* at) {
  return std::to_chars(at, at + kNumberBound, value).ptr;
}

char* write_double(double value, char* at) {
  if (!std::isfinite(value)) return write_literal("null", at);
  return write_literal(format_json_double(value), at);
}

// The most characters the compact text of `value` can take.
std::size_t text_bound(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::string:
      return escaped_size(value.get_ref<const std::string&>());
    case JsonValue::value_t::array: {
      std::size_t size = 2;
      for (const auto& element : value.get_ref<const JsonValue::array_t&>())
        size += text_bound(element) + 1;
      return size;
    }
    case JsonValue::value_t::object: {
      std::size_t size = 2;
      for (const auto& [name, member] : value.get_ref<const JsonValue::object_t&>())
        size += escaped_size(name) + 2 + text_bound(member);
      return size;
    }
    default:
      return kNumberBound;
  }
}

char* write_tree(const JsonValue& value, char* at) {
  switch (value.type()) {
    case JsonValue::value_t::boolean:
      return write_literal(value.get<bool>() ? "true" : "false", at);
    case JsonValue::value_t::number_unsigned:
      return write_integer(value.get<std::uint64_t>(), at);
    case JsonValue::value_t::number_integer:
      return write_integer(value.get<std::int64_t>(), at);
    case JsonValue::value_t::number_float:
      return write_double(value.get<double>(), at);
    case JsonValue::value_t::string:
      return write_escaped(value.get_ref<const std::string&>(), at);
    case JsonValue::value_t::array: {
      *at++ = '[';
      const char* const first = at;
      for (const auto& element : value.get_ref<const JsonValue::array_t&>()) {
        if (at != first) *at++ = ',';
        at = write_tree(element, at);
      }
      *at++ = ']';
      return at;
    }
    case JsonValue::value_t::object: {
      *at++ = '{';
      const char* const first = at;
      for (const auto& [name, member] : value.get_ref<const JsonValue::object_t&>()) {
        if (at != first) *at++ = ',';
        at = write_escaped(name, at);
        *at++ = ':';
        at = write_tree(member, at);
      }
      *at++ = '}';
      return at;
    }
    default:  // null, and binary values, which JSON text cannot hold
      return write_literal("null", at);
  }
}

// Appends to `out` what `write` puts into a buffer of at most `bound` characters.
template <class Write>
void append_written(std::string& out, std::size_t bound, Write write) {
  const std::size_t start = out.size();
  out.resize_and_overwrite(start + bound, [&](char* text, std::size_t) {
    return static_cast<std::size_t>(write(text + start) - text);
  });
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
  append_written(out_, kNumberBound, [&](char* at) { return write_integer(value, at); });
}

void JsonWriter::signed_value(std::int64_t value) {
  separate();
  append_written(out_, kNumberBound, [&](char* at) { return write_integer(value, at); });
}

void JsonWriter::double_value(double value) {
  separate();
  append_written(out_, kNumberBound, [&](char* at) { return write_double(value, at); });
}

void JsonWriter::string_value(std::string_view value) {
  separate();
  escape(value);
}

void JsonWriter::escape(std::string_view value) {
  append_written(out_, escaped_size(value), [&](char* at) { return write_escaped(value, at); });
}

void JsonWriter::value(const JsonValue& v) {
  separate();
  append_written(out_, text_bound(v), [&](char* at) { return write_tree(v, at); });
}

std::string write_json(const JsonValue& value) {
  std::string text;
  append_written(text, text_bound(value), [&](char* at) { return write_tree(value, at); });
  return text;
}

}  // namespace wendle::base
