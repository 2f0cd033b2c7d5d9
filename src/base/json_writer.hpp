// A compact JSON text writer: no white space anywhere, strings escaped as JSON requires and
// nothing more (non-ASCII, "/" and DEL are written as they are), integers exact, floats in their
// shortest round-trip form, non-finite floats as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"

namespace wendle::base {

class JsonWriter {
 public:
  JsonWriter() : JsonWriter(128) {}
  // Starts with room for `capacity` characters of text.
  explicit JsonWriter(std::size_t capacity) { out_.reserve(capacity); }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // Writes a member's key (with the separating comma when it is not the first member).
  void key(std::string_view name);

  void null_value();
  void bool_value(bool value);
  void unsigned_value(std::uint64_t value);
  void signed_value(std::int64_t value);
  void double_value(double value);
  void string_value(std::string_view value);
  // A whole value tree; object members come in ascending byte order of their keys.
  void value(const JsonValue& value);

  const std::string& text() const& { return out_; }
  std::string take() && { return std::move(out_); }

 private:
  void separate();
  void escape(std::string_view value);
  void open(char bracket);
  void close(char bracket);

  std::string out_;
  // One entry per open array or object: whether a member or element has been written.
  std::vector<bool> nonempty_;
  bool after_key_ = false;
};

// A value tree as compact text.
std::string write_json(const JsonValue& value);

}  // namespace wendle::base
