// A strict reader of JSON text: a cursor over bytes it does not own (the text must outlive it)
// that reads values the way the record engine asks for them, with exact error texts and the
// position " at line L column C" where reading stopped.
//
// Position rule: an error about a byte already read points at the bytes read so far; an error
// about the byte being looked at includes that byte. Values under unknown keys are checked for
// syntax only. Every array or object read as a known value spends one level of a budget of 128.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_error.hpp"
#include "base/json_value.hpp"

namespace wendle::base {

// A number as read from text: unsigned when written without fraction or exponent and >= 0,
// negative integer when written so and < 0, float otherwise (also "-0" and integers beyond 64 bits).
struct JsonNumber {
  enum class Kind { unsigned_integer, negative_integer, floating } kind = Kind::unsigned_integer;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0;

  std::string describe() const;
};

class JsonTextReader {
 public:
  static constexpr int kDepthBudget = 128;

  explicit JsonTextReader(std::string_view text) : text_(text) {}

  // --- cursor ---
  // Skips white space (space, tab, line feed, carriage return) and returns the next byte.
  std::optional<char> peek_nonspace();
  void eat() { ++index_; }

  // --- errors ---
  JsonError error(std::string message) const;       // at the bytes read so far
  JsonError peek_error(std::string message) const;  // including the byte looked at
  // Gives a message-only failure the position where reading stands now.
  JsonError positioned(JsonError failure) const;

  // --- values ---
  JsonResult<void> parse_ident(std::string_view rest);
  // After the sign: reads the digits of a number (negative when the '-' was eaten already).
  JsonResult<JsonNumber> parse_number(bool positive);
  // After the opening quote: reads the rest of a string, escapes resolved, UTF-8 checked.
  JsonResult<std::string> parse_string_rest();
  // Reads a whole value of any shape without keeping it and without spending depth.
  JsonResult<void> ignore_value();
  // The failure for a value of the wrong kind: reads the value to describe it.
  JsonError invalid_type(std::string_view expected);

  // The typed readers used by the record engine; each fails positioned.
  JsonResult<std::string> read_string();
  JsonResult<bool> read_bool();
  // Reads a number; a value of another kind fails as an invalid type naming `expected`.
  JsonResult<JsonNumber> read_number(std::string_view expected);
  // True when the next value is the literal null (which is then consumed).
  JsonResult<bool> read_null_if_present();

  // --- containers ---
  // Spends one level before an array or object is opened ("recursion limit exceeded").
  JsonResult<void> enter();
  void leave() { ++depth_left_; }
  // Inside an array: true when another element follows (positioned at it).
  JsonResult<bool> next_element(bool& first);
  // Inside an object: the next key, or none at the closing brace.
  JsonResult<std::optional<std::string>> next_key(bool& first);
  JsonResult<void> object_colon();
  JsonResult<void> end_array();
  JsonResult<void> end_object();
  // After the top-level value: only white space may follow.
  JsonResult<void> end();

  // Reads one array or object whose contents `body(is_array)` reads, with what every container
  // shares: the kind check (only the openers allowed are taken, anything else is an invalid type
  // naming `expected`), the depth budget, and the closing bracket, which is read even after a
  // failure so that a message-only failure gets the position after it.
  template <class Body>
  JsonResult<void> read_container(std::string_view expected, bool arrays, bool objects, Body&& body) {
    auto c = peek_nonspace();
    if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
    const bool is_array = *c == '[';
    if (!(is_array ? arrays : (*c == '{' && objects))) return std::unexpected(invalid_type(expected));
    if (auto entered = enter(); !entered) return entered;
    eat();
    JsonResult<void> read = body(is_array);
    leave();
    auto closed = is_array ? end_array() : end_object();
    if (!read) return std::unexpected(positioned(read.error()));
    return closed;
  }

  // Reads any value into a tree (a key given twice keeps its later value).
  JsonResult<JsonValue> read_value();

 private:
  std::optional<char> peek() const {
    if (index_ < text_.size()) return text_[index_];
    return std::nullopt;
  }
  TextPosition position_of(std::size_t index) const;
  JsonResult<void> ignore_number();
  JsonResult<void> ignore_string_rest();
  JsonResult<void> parse_escape(std::string& out);
  JsonResult<void> ignore_escape();
  JsonResult<std::uint16_t> decode_hex_escape();

  std::string_view text_;
  std::size_t index_ = 0;
  int depth_left_ = kDepthBudget;
};

// Reads a whole JSON text into a value tree.
JsonResult<JsonValue> parse_json_value(std::string_view text);

}  // namespace wendle::base
