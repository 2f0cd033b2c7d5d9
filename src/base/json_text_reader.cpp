/*
 * Turns JSON text into numbers, strings and value trees by moving one byte index forward, and
 * reports failures with a line and column worked out from that index. The typed readers skip white
 * space, look at the next byte, and hand over to shared scanners for words, numbers and strings.
 * Whole values go through the same scanners from a loop with its own stack, and a null output
 * pointer turns that loop into a syntax check. To read a container by steps, a caller spends a
 * level, eats the opener, asks for elements or keys with a flag that starts true, and finally
 * takes the closing bracket.
 */
#include "base/json_text_reader.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "base/hex.hpp"
#include "base/json_describe.hpp"
#include "base/utf8.hpp"

namespace wendle::base {
namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kInvalidNumber = "invalid number";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The float value of a number's digits ("12.5e-3", no sign). Overflow is a failure; a value too
// small for a double becomes zero.
std::optional<double> float_from_text(std::string_view digits) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // On an out-of-range result from_chars leaves the value untouched and does not say in which
  // direction it failed, so the code below has to work that out from the digits.
  if (ec == std::errc()) return std::isinf(value) ? std::nullopt : std::optional(value);
  // Out of range: find the decimal exponent of the first significant digit to tell overflow
  // from underflow.
  long exponent = 0;
  // The smallest long marks that no non-zero digit has been seen yet.
  long first_significant = std::numeric_limits<long>::min();
  long position = 0;  // decimal exponent of the digit being looked at, before the explicit one
  std::size_t i = 0;
  long integer_digits = 0;
  while (i < digits.size() && is_digit(digits[i])) ++integer_digits, ++i;
  i = 0;
  // The first digit of "123" stands for hundreds, so it has exponent 2. In "0.001" the count
  // starts at 0 and reaches -3 at the digit 1.
  position = integer_digits - 1;
  for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i) {
    if (digits[i] == '.') continue;
    if (digits[i] != '0' && first_significant == std::numeric_limits<long>::min())
      first_significant = position;
    --position;
  }
  if (i < digits.size()) {
    std::string_view exp_text = digits.substr(i + 1);
    // from_chars accepts a leading minus but not a leading plus, so the plus has to go first.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    auto [p, e] = std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    // Halving the limits leaves room to add first_significant below without overflowing.
    if (e == std::errc::result_out_of_range)
      exponent = exp_text.front() == '-' ? std::numeric_limits<long>::min() / 2
                                         : std::numeric_limits<long>::max() / 2;
  }
  if (first_significant == std::numeric_limits<long>::min()) return 0.0;
  // The sign is enough, because a double fails only far from exponent 0, near 308 or -324.
  // "0.001e400" gives -3 + 400 = 397 and is an overflow; "123e-400" gives 2 - 400 = -398 and
  // becomes zero.
  if (first_significant + exponent > 0) return std::nullopt;
  return 0.0;
}

}  // namespace

// The kind selects which one of the three value fields is meaningful; the other two are not looked
// at.
std::string JsonNumber::describe() const {
  switch (kind) {
    case Kind::unsigned_integer:
      return describe_unsigned(unsigned_value);
    case Kind::negative_integer:
      return describe_signed(negative_value);
    case Kind::floating:
      return describe_float(float_value);
  }
  return {};
}

std::optional<char> JsonTextReader::peek_nonspace() {
  while (index_ < text_.size() && is_space(text_[index_])) ++index_;
  return peek();
}

TextPosition JsonTextReader::position_of(std::size_t index) const {
  TextPosition position{1, 0};
  for (std::size_t i = 0; i < index; ++i) {
    if (text_[i] == '\n') {
      ++position.line;
      position.column = 0;
    } else {
      ++position.column;
    }
  }
  return position;
}

JsonError JsonTextReader::error(std::string_view message) const {
  return JsonError{std::string(message), position_of(index_)};
}

JsonError JsonTextReader::peek_error(std::string_view message) const {
  // The clamp matters at the end of the text, where there is no byte to include and both kinds of
  // error give the same position.
  return JsonError{std::string(message), position_of(std::min(text_.size(), index_ + 1))};
}

JsonError JsonTextReader::positioned(JsonError failure) const {
  // A position set earlier is kept, since it tells where the failure arose rather than where
  // reading stands now.
  if (!failure.position) failure.position = position_of(index_);
  return failure;
}

// Checks the letters and nothing after them: "nullx" passes here and the x is left for whichever
// step looks for a separator, a closing bracket or the end. A wrong letter is eaten before the
// failure, so the position includes it.
JsonResult<void> JsonTextReader::scan_word(std::string_view word) {
  ++index_;  // the first letter was looked at already
  for (char expected : word.substr(1)) {
    if (index_ >= text_.size()) return fail_here(kEofValue);
    if (text_[index_++] != expected) return fail_here("expected ident");
  }
  return {};
}

JsonResult<void> JsonTextReader::scan_number(bool positive, JsonNumber* out) {
  // Where the text ends inside a number, a kept number reports "EOF while parsing a value" and a
  // skipped one "invalid number", at the same position.
  const std::string_view at_end = out ? kEofValue : kInvalidNumber;
  if (index_ >= text_.size()) return fail_here(at_end);
  const std::size_t start = index_;
  const char first = text_[index_++];
  bool whole = true;
  std::uint64_t significand = 0;
  bool overflowed = false;
  // Looking at the first integer digit is enough, because a leading zero cannot be followed by
  // more integer digits. Together with the fraction digits this tells "0.0e99999999999", which is
  // zero, from a number that is out of range.
  bool nonzero_digits = first >= '1' && first <= '9';
  if (first == '0') {
    // JSON forbids leading zeros, so "01" fails with the 1 included in the position.
    if (peek() && is_digit(*peek())) return fail_at_peek(kInvalidNumber);
  } else if (is_digit(first)) {
    significand = static_cast<std::uint64_t>(first - '0');
    while (peek() && is_digit(*peek())) {
      const auto digit = static_cast<std::uint64_t>(*peek() - '0');
      // Tests before multiplying, so the significand cannot wrap. With 1844674407370955161 read so
      // far, a next digit 5 gives exactly the 64-bit maximum and passes, while 6 sets the flag.
      // Later digits are still consumed, and the value is then taken from the text as a float.
      if (!overflowed && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
        overflowed = true;
      if (!overflowed) significand = significand * 10 + digit;
      ++index_;
    }
  } else {
    return fail_here(kInvalidNumber);
  }
  if (peek() == '.') {
    whole = false;
    ++index_;
    bool any_digit = false;
    while (peek() && is_digit(*peek())) {
      nonzero_digits |= text_[index_++] != '0';
      any_digit = true;
    }
    if (!any_digit) return fail_at_peek(peek() ? kInvalidNumber : at_end);
  }
  if (peek() == 'e' || peek() == 'E') {
    whole = false;
    ++index_;
    // Must be noted before the sign is eaten on the next line.
    const bool positive_exponent = peek() != '-';
    if (peek() == '+' || peek() == '-') ++index_;
    if (index_ >= text_.size()) return fail_here(at_end);
    if (!is_digit(text_[index_++])) return fail_here(kInvalidNumber);
    // An exponent beyond 32 bits is out of range at once for a non-zero number; otherwise the
    // value is zero.
    std::int64_t exponent = text_[index_ - 1] - '0';
    bool exponent_overflowed = false;
    while (peek() && is_digit(*peek())) {
      exponent = exponent * 10 + (text_[index_++] - '0');
      if (!exponent_overflowed && exponent > std::numeric_limits<std::int32_t>::max()) {
        exponent_overflowed = true;
        if (out && nonzero_digits && positive_exponent) return fail_here("number out of range");
      }
      // Holding the exponent at the 32-bit maximum keeps the next multiplication by ten well
      // inside 64 bits, however many digits follow.
      if (exponent_overflowed) exponent = std::numeric_limits<std::int32_t>::max();
    }
    // A kept number gets here with either a zero significand or a negative exponent, so the result
    // is zero: "1e-99999999999" gives 0.0, and with a minus in front -0.0.
    if (exponent_overflowed && out) {
      *out = JsonNumber{.kind = JsonNumber::Kind::floating, .float_value = positive ? 0.0 : -0.0};
      return {};
    }
  }
  if (!out) return {};

  if (whole && !overflowed) {
    if (positive) {
      *out = JsonNumber{.kind = JsonNumber::Kind::unsigned_integer, .unsigned_value = significand};
      return {};
    }
    // Zero is left out because an integer has no negative zero, so "-0" goes on to become the
    // float -0.0. The upper limit is 2^63, the magnitude of the smallest signed value; the
    // unsigned subtraction yields its bit pattern without signed overflow.
    if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
      *out = JsonNumber{.kind = JsonNumber::Kind::negative_integer,
                        .negative_value = static_cast<std::int64_t>(0 - significand)};
      return {};
    }
  }
  // The slice begins after any minus sign, so the sign is put back on the result below.
  auto magnitude = float_from_text(text_.substr(start, index_ - start));
  if (!magnitude) return fail_here("number out of range");
  *out = JsonNumber{.kind = JsonNumber::Kind::floating,
                    .float_value = positive ? *magnitude : -*magnitude};
  return {};
}

// Builds the number from four hex digits, the highest first, so "00e9" gives 0x00E9. If fewer than
// four bytes remain, the index moves to the end so that the error points there.
JsonResult<std::uint16_t> JsonTextReader::decode_hex_escape() {
  if (index_ + 4 > text_.size()) {
    index_ = text_.size();
    return fail_here(kEofString);
  }
  std::uint16_t n = 0;
  for (int k = 0; k < 4; ++k) {
    const int value = hex_digit_value(text_[index_++]);
    if (value < 0) return fail_here("invalid escape");
    n = static_cast<std::uint16_t>((n << 4) + value);
  }
  return n;
}

JsonResult<void> JsonTextReader::scan_escape(std::string* out) {
  if (index_ >= text_.size()) return fail_here(kEofString);
  char plain;
  switch (text_[index_++]) {
    case '"':
      plain = '"';
      break;
    case '\\':
      plain = '\\';
      break;
    case '/':
      plain = '/';
      break;
    case 'b':
      plain = '\b';
      break;
    case 'f':
      plain = '\f';
      break;
    case 'n':
      plain = '\n';
      break;
    case 'r':
      plain = '\r';
      break;
    case 't':
      plain = '\t';
      break;
    case 'u':
      // Zero marks the Unicode escape, which is handled after the switch; no short escape produces
      // a zero byte, so the two cannot be confused.
      plain = 0;
      break;
    default:
      return fail_here("invalid escape");
  }
  if (plain != 0) {
    if (out) *out += plain;
    return {};
  }
  auto first = decode_hex_escape();
  if (!first) return fail(first.error());
  // A skipped escape needs only its four hex digits; a kept one must make a code point.
  if (!out) return {};
  const std::uint16_t n1 = *first;
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  // Outside the surrogate range, one escape is a whole code point.
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    append_utf8(*out, n1);
    return {};
  }
  // A high surrogate must be followed at once by the escape of a low one.
  for (char expected : {'\\', 'u'}) {
    if (index_ >= text_.size()) return fail_here(kEofString);
    if (text_[index_++] != expected) return fail_here("unexpected end of hex escape");
  }
  auto second = decode_hex_escape();
  if (!second) return fail(second.error());
  const std::uint16_t n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  // Each half carries ten bits of the code point above 0x10000. For D83D and DE00 the parts are
  // 0x3D << 10 = 0xF400 and 0x200, which make 0xF600 and finally 0x1F600.
  append_utf8(*out, ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
  return {};
}

// Copies unescaped runs in one piece and lets scan_escape append what lies between them. It
// appends without clearing, and the UTF-8 check covers the whole output, so callers pass an empty
// string.
JsonResult<void> JsonTextReader::scan_string_rest(std::string* out) {
  std::size_t start = index_;
  while (true) {
    // The unsigned cast matters where char is signed: without it, bytes from 0x80 up would be
    // negative, compare below 0x20 and be refused as control characters.
    while (index_ < text_.size() && text_[index_] != '"' && text_[index_] != '\\' &&
           static_cast<unsigned char>(text_[index_]) >= 0x20)
      ++index_;
    if (index_ == text_.size()) return fail_here(kEofString);
    const char c = text_[index_];
    if (c != '"' && c != '\\') {
      // A kept string's error position includes the control character; a skipped one's stops
      // before it.
      if (out) ++index_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (out) out->append(text_.substr(start, index_ - start));
    ++index_;
    if (c == '"') {
      // Checked once at the closing quote, over raw bytes and decoded escapes together, so the
      // error position is after the string and not at the bad byte.
      if (out && !is_valid_utf8(*out)) return fail_here("invalid unicode code point");
      return {};
    }
    if (auto escaped = scan_escape(out); !escaped) return escaped;
    // The next run starts after the escape, whose decoded form is already in the output.
    start = index_;
  }
}

// The first byte alone decides which scanner runs. The output is assigned after the scanner has
// succeeded, so on failure it keeps what it held before.
JsonResult<void> JsonTextReader::scan_scalar(char first, JsonValue* out) {
  switch (first) {
    case 'n':
    case 't':
    case 'f': {
      if (auto read = scan_word(first == 'n' ? "null" : first == 't' ? "true" : "false"); !read)
        return read;
      if (out) *out = first == 'n' ? JsonValue() : JsonValue(first == 't');
      return {};
    }
    case '"': {
      ++index_;
      if (!out) return scan_string_rest(nullptr);
      std::string text;
      if (auto read = scan_string_rest(&text); !read) return read;
      *out = std::move(text);
      return {};
    }
    default:
      break;
  }
  // The byte has not been eaten, so the failure uses the position that includes it.
  if (first != '-' && !is_digit(first)) return fail_at_peek("expected value");
  const bool positive = first != '-';
  if (!positive) ++index_;
  if (!out) return scan_number(positive, nullptr);
  JsonNumber n;
  if (auto read = scan_number(positive, &n); !read) return read;
  switch (n.kind) {
    case JsonNumber::Kind::unsigned_integer:
      *out = n.unsigned_value;
      break;
    case JsonNumber::Kind::negative_integer:
      *out = n.negative_value;
      break;
    case JsonNumber::Kind::floating:
      *out = n.float_value;
      break;
  }
  return {};
}

// Reads one value. Nesting is tracked on an explicit stack so that deep input cannot exhaust the
// call stack. A kept value is built in place: each container is put into its parent (under the
// key just read, for an object) before its contents are read.
JsonResult<void> JsonTextReader::scan_value(JsonValue* out) {
  struct Open {
    bool is_array;
    JsonValue* node;  // null when skipping
  };
  // The containers now being read, outermost first. The node pointers stay valid because only the
  // innermost container grows: a parent gains no new element until its child has been closed and
  // popped.
  std::vector<Open> open;
  std::string key;  // the key of the member whose value comes next
  // Makes the place for the next value, so it must be called once per value: in an array each call
  // appends an element.
  const auto slot = [&]() -> JsonValue* {
    if (!out) return nullptr;
    if (open.empty()) return out;
    JsonValue& parent = *open.back().node;
    if (open.back().is_array) return &parent.emplace_back();
    return &parent[key];  // a repeated key keeps its later value
  };

  while (true) {
    auto c = peek_nonspace();
    if (!c) return fail_at_peek(kEofValue);
    bool opened = false;
    if (*c == '[' || *c == '{') {
      if (out) {
        if (auto entered = enter(); !entered) return entered;
      }
      eat();
      // The slot must be taken before the push below, while the top of the stack is still the
      // parent.
      JsonValue* node = slot();
      // With a repeated key the slot may already hold a value, and this assignment replaces it
      // with an empty container.
      if (node) *node = *c == '[' ? JsonValue::array() : JsonValue::object();
      open.push_back({*c == '[', node});
      opened = true;
    } else if (auto scalar = scan_scalar(*c, slot()); !scalar) {
      return scalar;
    }

    // Close what ends here, then find the start of the next element or member.
    while (true) {
      if (open.empty()) return {};
      const bool is_array = open.back().is_array;
      const char close = is_array ? ']' : '}';
      auto next = peek_nonspace();
      if (next == close) {
        eat();
        if (out) leave();
        open.pop_back();
        // The closed container was itself an element of its parent, so the parent now needs a
        // comma or its own closing bracket. In "[[]1]" this makes the 1 fail.
        opened = false;
        // Loops because several containers may end in a row, as in "[[[]]]"; after the last one
        // the empty stack ends the read.
        continue;
      }
      if (!next) return fail_at_peek(is_array ? kEofList : kEofObject);
      auto start = take_separator(opened, close);
      if (!start) return fail(start.error());
      // A skip meets these as a missing value or key further on, with another text.
      if (out && *start == close) return fail_at_peek("trailing comma");
      if (out && !*start) return fail_at_peek(kEofValue);
      break;
    }
    // An array element can begin right here, while an object needs its key and colon first.
    if (open.back().is_array) continue;

    auto quote = peek_nonspace();
    if (!quote) return fail_at_peek(kEofObject);
    if (*quote != '"') return fail_at_peek("key must be a string");
    eat();
    // The string scanner appends, so the previous key must be emptied first.
    if (out) key.clear();
    if (auto read = scan_string_rest(out ? &key : nullptr); !read) return read;
    if (auto colon = object_colon(); !colon) return colon;
  }
}

JsonResult<JsonValue> JsonTextReader::read_value() {
  // The tree is built in this local, so a failure part way returns the error and drops what was
  // built.
  JsonValue value;
  if (auto read = scan_value(&value); !read) return fail(read.error());
  return value;
}

// Flattened: with the scanners inlined and their output known to be null, a skip compiles to a
// plain syntax check, every branch that keeps something folded away. Not in a sanitizer build:
// there, flattening the instrumented tree-building code costs GCC most of an hour and gigabytes
// of memory, where the plain function compiles in seconds.
#if defined(__SANITIZE_ADDRESS__)
JsonResult<void> JsonTextReader::ignore_value() { return scan_value(nullptr); }
#else
[[gnu::flatten]] JsonResult<void> JsonTextReader::ignore_value() { return scan_value(nullptr); }
#endif

// Call with the index at the first byte of the value. A bracket or brace is not read, so the
// position is just before it; a scalar is read in full, so the position is after it. If that
// scalar is itself malformed, its syntax error is returned instead of the type error.
JsonError JsonTextReader::invalid_type(std::string_view expected) {
  const char c = peek().value_or('\0');
  if (c == '[') return error(invalid_type_text("sequence", expected));
  if (c == '{') return error(invalid_type_text("map", expected));
  JsonValue found;
  if (auto read = scan_scalar(c, &found); !read) return read.error();
  return error(invalid_type_text(describe_value(found), expected));
}

JsonResult<std::string> JsonTextReader::read_string() {
  auto c = peek_nonspace();
  if (!c) return fail_at_peek(kEofValue);
  if (*c != '"') return fail(invalid_type("a string"));
  ++index_;
  std::string text;
  if (auto read = scan_string_rest(&text); !read) return fail(read.error());
  return text;
}

JsonResult<bool> JsonTextReader::read_bool() {
  auto c = peek_nonspace();
  if (!c) return fail_at_peek(kEofValue);
  if (*c != 't' && *c != 'f') return fail(invalid_type("a boolean"));
  if (auto read = scan_word(*c == 't' ? "true" : "false"); !read) return fail(read.error());
  // c is a copy of the first letter, so it still tells the two words apart after the index has
  // moved.
  return *c == 't';
}

JsonResult<JsonNumber> JsonTextReader::read_number(std::string_view expected) {
  auto c = peek_nonspace();
  if (!c) return fail_at_peek(kEofValue);
  if (*c != '-' && !is_digit(*c)) return fail(invalid_type(expected));
  const bool positive = *c != '-';
  // scan_number expects the minus to be gone and learns of it through the flag.
  if (!positive) ++index_;
  JsonNumber n;
  if (auto read = scan_number(positive, &n); !read) return fail(read.error());
  return n;
}

JsonResult<bool> JsonTextReader::read_null_if_present() {
  // At the end of the text the optional is empty and also differs from 'n', so the answer is false
  // and the next reader reports the missing value. On false, white space alone has been consumed.
  if (peek_nonspace() != 'n') return false;
  if (auto read = scan_word("null"); !read) return fail(read.error());
  return true;
}

JsonResult<void> JsonTextReader::enter() {
  // The counter starts at max_levels + 1 and fails on reaching zero. With 127 levels it starts at
  // 128, the 127th nested container brings it to 1, and the next one fails.
  if (--depth_left_ == 0) return fail_at_peek("recursion limit exceeded");
  return {};
}

JsonResult<std::optional<char>> JsonTextReader::take_separator(bool& first, char close) {
  // The callers have already skipped white space and ruled out the closing bracket, so the first
  // element needs nothing taken. Clearing the flag makes each later call demand a comma.
  if (first) {
    first = false;
    return peek();
  }
  if (peek() != ',')
    return fail_at_peek(close == ']' ? "expected `,` or `]`" : "expected `,` or `}`");
  ++index_;
  return peek_nonspace();
}

// The closing bracket is left unread for end_array. Having taken a comma, a closing bracket is no
// longer an end: "[1,]" fails as a trailing comma, while "[]" and "[1]" return false at the first
// test.
JsonResult<bool> JsonTextReader::next_element(bool& first) {
  auto c = peek_nonspace();
  if (c == ']') return false;
  if (!c) return fail_at_peek(kEofList);
  auto start = take_separator(first, ']');
  if (!start) return fail(start.error());
  c = *start;
  if (c == ']') return fail_at_peek("trailing comma");
  if (!c) return fail_at_peek(kEofValue);
  return true;
}

// An empty optional means the closing brace was reached, which stays unread for end_object; an
// empty key "" is returned as a present string. After a key the caller must call object_colon
// before reading the value.
JsonResult<std::optional<std::string>> JsonTextReader::next_key(bool& first) {
  auto c = peek_nonspace();
  if (c == '}') return std::optional<std::string>();
  if (!c) return fail_at_peek(kEofObject);
  auto start = take_separator(first, '}');
  if (!start) return fail(start.error());
  c = *start;
  if (c == '"') {
    ++index_;
    std::string key;
    if (auto read = scan_string_rest(&key); !read) return fail(read.error());
    return std::optional(std::move(key));
  }
  if (c == '}') return fail_at_peek("trailing comma");
  if (c) return fail_at_peek("key must be a string");
  return fail_at_peek(kEofValue);
}

JsonResult<void> JsonTextReader::object_colon() {
  auto c = peek_nonspace();
  if (c == ':') {
    ++index_;
    return {};
  }
  return fail_at_peek(c ? "expected `:`" : kEofObject);
}

// Also runs when the reader of the contents stopped early, so it has to name what it finds: after
// "[1" a rest of ",]" is a trailing comma, and a rest of ",2]" is trailing characters.
JsonResult<void> JsonTextReader::end_array() {
  auto c = peek_nonspace();
  if (c == ']') {
    ++index_;
    return {};
  }
  if (c == ',') {
    ++index_;
    if (peek_nonspace() == ']') return fail_at_peek("trailing comma");
    return fail_at_peek("trailing characters");
  }
  return fail_at_peek(c ? "trailing characters" : kEofList);
}

JsonResult<void> JsonTextReader::end_object() {
  auto c = peek_nonspace();
  if (c == '}') {
    ++index_;
    return {};
  }
  // Here the comma is not eaten and what follows it is not looked at, unlike in end_array.
  if (c == ',') return fail_at_peek("trailing comma");
  return fail_at_peek(c ? "trailing characters" : kEofObject);
}

JsonResult<void> JsonTextReader::end() {
  if (peek_nonspace()) return fail_at_peek("trailing characters");
  return {};
}

// Reading one value is not enough for a whole text: "1 2" reads the 1 and then fails in end().
JsonResult<JsonValue> parse_json_value(std::string_view text, int max_levels) {
  JsonTextReader reader(text, max_levels);
  auto value = reader.read_value();
  if (!value) return value;
  if (auto end = reader.end(); !end) return fail(end.error());
  return value;
}

}  // namespace wendle::base
