// A strict reader of JSON text: a cursor over bytes it does not own (the text must outlive it)
// that reads values the way the record engine asks for them, with exact error texts and the
// position " at line L column C" where reading stopped.
//
// Position rule: an error about a byte already read points at the bytes read so far; an error
// about the byte being looked at includes that byte. Values under unknown keys are checked for
// syntax only. Every array or object read as a known value spends one level of a budget of 128,
// so that at most 127 levels nest unless the reader is given another budget.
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
// negative integer when written so and < 0, float otherwise (also "-0" and integers beyond 64
// bits).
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
  // The nesting that budget allows.
  static constexpr int kMaxLevels = kDepthBudget - 1;

  // Values may nest `max_levels` arrays and objects deep (at least 1).
  explicit JsonTextReader(std::string_view text, int max_levels = kMaxLevels)
      : text_(text), depth_left_(max_levels + 1) {}

  // --- cursor ---
  // Skips white space (space, tab, line feed, carriage return) and returns the next byte.
  std::optional<char> peek_nonspace();
  void eat() { ++index_; }

  // --- errors ---
  JsonError error(std::string_view message) const;       // at the bytes read so far
  JsonError peek_error(std::string_view message) const;  // including the byte looked at
  // Gives a message-only failure the position where reading stands now.
  JsonError positioned(JsonError failure) const;

  // --- values ---
  // Reads any value into a tree (a key given twice keeps its later value).
  [[nodiscard]] JsonResult<JsonValue> read_value();
  // Reads a whole value of any shape without keeping it and without spending depth.
  [[nodiscard]] JsonResult<void> ignore_value();
  // The failure for a value of the wrong kind: reads the value to describe it.
  JsonError invalid_type(std::string_view expected);

  // The typed readers used by the record engine; each fails positioned.
  [[nodiscard]] JsonResult<std::string> read_string();
  [[nodiscard]] JsonResult<bool> read_bool();
  // Reads a number; a value of another kind fails as an invalid type naming `expected`.
  [[nodiscard]] JsonResult<JsonNumber> read_number(std::string_view expected);
  // True when the next value is the literal null (which is then consumed).
  [[nodiscard]] JsonResult<bool> read_null_if_present();

  // --- containers ---
  // Spends one level before an array or object is opened ("recursion limit exceeded").
  [[nodiscard]] JsonResult<void> enter();
  void leave() { ++depth_left_; }
  // Inside an array: true when another element follows (positioned at it).
  [[nodiscard]] JsonResult<bool> next_element(bool& first);
  // Inside an object: the next key, or none at the closing brace.
  [[nodiscard]] JsonResult<std::optional<std::string>> next_key(bool& first);
  [[nodiscard]] JsonResult<void> object_colon();
  [[nodiscard]] JsonResult<void> end_array();
  [[nodiscard]] JsonResult<void> end_object();
  // After the top-level value: only white space may follow.
  [[nodiscard]] JsonResult<void> end();

  // Reads one array or object whose contents `body(is_array)` reads, with what every container
  // shares: the kind check (only the openers allowed are taken, anything else is an invalid type
  // naming `expected`), the depth budget, and the closing bracket, which is read even after a
  // failure so that a message-only failure gets the position after it.
  template <class Body>
  [[nodiscard]] JsonResult<void> read_container(std::string_view expected, bool arrays,
                                                bool objects, Body&& body) {
    auto c = peek_nonspace();
    if (!c) return fail(peek_error("EOF while parsing a value"));
    const bool is_array = *c == '[';
    if (!(is_array ? arrays : (*c == '{' && objects))) return fail(invalid_type(expected));
    if (auto entered = enter(); !entered) return entered;
    eat();
    JsonResult<void> read = body(is_array);
    leave();
    auto closed = is_array ? end_array() : end_object();
    if (!read) return fail(positioned(read.error()));
    return closed;
  }

 private:
  std::optional<char> peek() const {
    if (index_ < text_.size()) return text_[index_];
    return std::nullopt;
  }
  TextPosition position_of(std::size_t index) const;
  auto fail_here(std::string_view message) const { return fail(error(message)); }
  auto fail_at_peek(std::string_view message) const { return fail(peek_error(message)); }

  // The scanners. Each reads one piece of text and hands what it read to `out`; a null `out`
  // skips the piece, checking its syntax only. A skip keeps nothing, so it leaves out the checks
  // that only concern a kept value (depth, number range, UTF-8, surrogate pairs), and a few of
  // its error texts differ where noted.
  [[nodiscard]] JsonResult<void> scan_value(JsonValue* out);
  // A value that is not an array or object, starting with `first` (not yet eaten).
  [[nodiscard]] JsonResult<void> scan_scalar(char first, JsonValue* out);
  // A literal (null, true, false) whose first letter was looked at.
  [[nodiscard]] JsonResult<void> scan_word(std::string_view word);
  // After the sign: the digits of a number (negative when the '-' was eaten already).
  [[nodiscard]] JsonResult<void> scan_number(bool positive, JsonNumber* out);
  // After the opening quote: the rest of a string, escapes resolved when kept.
  [[nodiscard]] JsonResult<void> scan_string_rest(std::string* out);
  // After the backslash: one escape.
  [[nodiscard]] JsonResult<void> scan_escape(std::string* out);
  [[nodiscard]] JsonResult<std::uint16_t> decode_hex_escape();
  // Inside a container, at a byte that does not close it: before the first element or member
  // nothing is taken; before any other, the comma that must separate it (`close` names the
  // container in the failure). Returns the byte that follows.
  [[nodiscard]] JsonResult<std::optional<char>> take_separator(bool& first, char close);

  std::string_view text_;
  std::size_t index_ = 0;
  int depth_left_;
};

// Reads a whole JSON text into a value tree, arrays and objects nested at most `max_levels` deep.
[[nodiscard]] JsonResult<JsonValue> parse_json_value(std::string_view text,
                                                     int max_levels = JsonTextReader::kMaxLevels);

}  // namespace wendle::base
