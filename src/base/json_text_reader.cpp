#include "base/json_text_reader.hpp"

#include <charconv>
#include <cmath>
#include <limits>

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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The float value of a number's digits ("12.5e-3", no sign). Overflow is a failure; a value too
// small for a double becomes zero.
std::optional<double> float_from_text(std::string_view digits) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc()) return std::isinf(value) ? std::nullopt : std::optional(value);
  // Out of range: find the decimal exponent of the first significant digit to tell overflow
  // from underflow.
  long exponent = 0;
  long first_significant = std::numeric_limits<long>::min();
  long position = 0;  // decimal exponent of the digit being looked at, before the explicit one
  std::size_t i = 0;
  long integer_digits = 0;
  while (i < digits.size() && is_digit(digits[i])) ++integer_digits, ++i;
  i = 0;
  position = integer_digits - 1;
  for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i) {
    if (digits[i] == '.') continue;
    if (digits[i] != '0' && first_significant == std::numeric_limits<long>::min())
      first_significant = position;
    --position;
  }
  if (i < digits.size()) {
    std::string_view exp_text = digits.substr(i + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    auto [p, e] = std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    if (e == std::errc::result_out_of_range)
      exponent = exp_text.front() == '-' ? std::numeric_limits<long>::min() / 2
                                         : std::numeric_limits<long>::max() / 2;
  }
  if (first_significant == std::numeric_limits<long>::min()) return 0.0;
  if (first_significant + exponent > 0) return std::nullopt;
  return 0.0;
}

}  // namespace

std::string JsonNumber::describe() const {
  switch (kind) {
    case Kind::unsigned_integer: return describe_unsigned(unsigned_value);
    case Kind::negative_integer: return describe_signed(negative_value);
    case Kind::floating: return describe_float(float_value);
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

JsonError JsonTextReader::error(std::string message) const {
  return JsonError{std::move(message), position_of(index_)};
}

JsonError JsonTextReader::peek_error(std::string message) const {
  return JsonError{std::move(message), position_of(std::min(text_.size(), index_ + 1))};
}

JsonError JsonTextReader::positioned(JsonError failure) const {
  if (!failure.position) failure.position = position_of(index_);
  return failure;
}

JsonResult<void> JsonTextReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
    const char next = text_[index_++];
    if (next != expected) return std::unexpected(error("expected ident"));
  }
  return {};
}

JsonResult<JsonNumber> JsonTextReader::parse_number(bool positive) {
  if (index_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
  const std::size_t start = index_;
  const char first = text_[index_++];
  bool whole = true;
  std::uint64_t significand = 0;
  bool overflowed = false;
  bool nonzero_digits = first >= '1' && first <= '9';
  if (first == '0') {
    if (peek() && is_digit(*peek())) return std::unexpected(peek_error(std::string(kInvalidNumber)));
  } else if (is_digit(first)) {
    significand = static_cast<std::uint64_t>(first - '0');
    while (peek() && is_digit(*peek())) {
      const auto digit = static_cast<std::uint64_t>(*peek() - '0');
      if (!overflowed && significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
        overflowed = true;
      if (!overflowed) significand = significand * 10 + digit;
      ++index_;
    }
  } else {
    return std::unexpected(error(std::string(kInvalidNumber)));
  }
  if (peek() == '.') {
    whole = false;
    ++index_;
    bool any_digit = false;
    while (peek() && is_digit(*peek())) {
      nonzero_digits |= text_[index_++] != '0';
      any_digit = true;
    }
    if (!any_digit) {
      return std::unexpected(peek_error(std::string(peek() ? kInvalidNumber : kEofValue)));
    }
  }
  if (peek() == 'e' || peek() == 'E') {
    whole = false;
    ++index_;
    const bool positive_exponent = peek() != '-';
    if (peek() == '+' || peek() == '-') ++index_;
    if (index_ >= text_.size()) return std::unexpected(error(std::string(kEofValue)));
    const char lead = text_[index_++];
    if (!is_digit(lead)) return std::unexpected(error(std::string(kInvalidNumber)));
    // An exponent beyond 32 bits is out of range at once for a non-zero number; otherwise the
    // value is zero.
    std::int64_t exponent = lead - '0';
    bool exponent_overflowed = false;
    while (peek() && is_digit(*peek())) {
      exponent = exponent * 10 + (text_[index_++] - '0');
      if (!exponent_overflowed && exponent > std::numeric_limits<std::int32_t>::max()) {
        exponent_overflowed = true;
        if (nonzero_digits && positive_exponent) return std::unexpected(error("number out of range"));
      }
      if (exponent_overflowed) exponent = std::numeric_limits<std::int32_t>::max();
    }
    if (exponent_overflowed) {
      JsonNumber zero;
      zero.kind = JsonNumber::Kind::floating;
      zero.float_value = positive ? 0.0 : -0.0;
      return zero;
    }
  }

  JsonNumber number;
  if (whole && !overflowed) {
    if (positive) {
      number.kind = JsonNumber::Kind::unsigned_integer;
      number.unsigned_value = significand;
      return number;
    }
    if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
      number.kind = JsonNumber::Kind::negative_integer;
      number.negative_value = static_cast<std::int64_t>(0 - significand);
      return number;
    }
  }
  auto magnitude = float_from_text(text_.substr(start, index_ - start));
  if (!magnitude) return std::unexpected(error("number out of range"));
  number.kind = JsonNumber::Kind::floating;
  number.float_value = positive ? *magnitude : -*magnitude;
  return number;
}

JsonResult<std::uint16_t> JsonTextReader::decode_hex_escape() {
  if (index_ + 4 > text_.size()) {
    index_ = text_.size();
    return std::unexpected(error(std::string(kEofString)));
  }
  std::uint16_t n = 0;
  for (int k = 0; k < 4; ++k) {
    const int value = hex_value(text_[index_++]);
    if (value < 0) return std::unexpected(error("invalid escape"));
    n = static_cast<std::uint16_t>((n << 4) + value);
  }
  return n;
}

JsonResult<void> JsonTextReader::parse_escape(std::string& out) {
  if (index_ >= text_.size()) return std::unexpected(error(std::string(kEofString)));
  switch (text_[index_++]) {
    case '"': out += '"'; return {};
    case '\\': out += '\\'; return {};
    case '/': out += '/'; return {};
    case 'b': out += '\b'; return {};
    case 'f': out += '\f'; return {};
    case 'n': out += '\n'; return {};
    case 'r': out += '\r'; return {};
    case 't': out += '\t'; return {};
    case 'u': break;
    default: return std::unexpected(error("invalid escape"));
  }
  auto first = decode_hex_escape();
  if (!first) return std::unexpected(first.error());
  const std::uint16_t n1 = *first;
  if (n1 >= 0xDC00 && n1 <= 0xDFFF)
    return std::unexpected(error("lone leading surrogate in hex escape"));
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    append_utf8(out, n1);
    return {};
  }
  // A high surrogate must be followed at once by the escape of a low one.
  for (char expected : {'\\', 'u'}) {
    if (index_ >= text_.size()) return std::unexpected(error(std::string(kEofString)));
    const char c = text_[index_++];
    if (c != expected) return std::unexpected(error("unexpected end of hex escape"));
  }
  auto second = decode_hex_escape();
  if (!second) return std::unexpected(second.error());
  const std::uint16_t n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF)
    return std::unexpected(error("lone leading surrogate in hex escape"));
  append_utf8(out, ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
  return {};
}

JsonResult<std::string> JsonTextReader::parse_string_rest() {
  std::string out;
  std::size_t start = index_;
  while (true) {
    while (index_ < text_.size() && text_[index_] != '"' && text_[index_] != '\\' &&
           static_cast<unsigned char>(text_[index_]) >= 0x20)
      ++index_;
    if (index_ == text_.size()) return std::unexpected(error(std::string(kEofString)));
    const char c = text_[index_];
    if (c == '"') {
      out.append(text_.substr(start, index_ - start));
      ++index_;
      if (!is_valid_utf8(out)) return std::unexpected(error("invalid unicode code point"));
      return out;
    }
    if (c == '\\') {
      out.append(text_.substr(start, index_ - start));
      ++index_;
      if (auto escaped = parse_escape(out); !escaped) return std::unexpected(escaped.error());
      start = index_;
      continue;
    }
    ++index_;
    return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
  }
}

JsonResult<void> JsonTextReader::ignore_escape() {
  if (index_ >= text_.size()) return std::unexpected(error(std::string(kEofString)));
  switch (text_[index_++]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return {};
    case 'u': {
      auto hex = decode_hex_escape();
      if (!hex) return std::unexpected(hex.error());
      return {};
    }
    default: return std::unexpected(error("invalid escape"));
  }
}

JsonResult<void> JsonTextReader::ignore_string_rest() {
  while (true) {
    while (index_ < text_.size() && text_[index_] != '"' && text_[index_] != '\\' &&
           static_cast<unsigned char>(text_[index_]) >= 0x20)
      ++index_;
    if (index_ == text_.size()) return std::unexpected(error(std::string(kEofString)));
    const char c = text_[index_];
    if (c == '"') {
      ++index_;
      return {};
    }
    if (c != '\\')
      return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    ++index_;
    if (auto escaped = ignore_escape(); !escaped) return escaped;
  }
}

JsonResult<void> JsonTextReader::ignore_number() {
  const char first = index_ < text_.size() ? text_[index_++] : '\0';
  if (first == '0') {
    if (peek() && is_digit(*peek())) return std::unexpected(peek_error(std::string(kInvalidNumber)));
  } else if (is_digit(first)) {
    while (peek() && is_digit(*peek())) ++index_;
  } else {
    return std::unexpected(error(std::string(kInvalidNumber)));
  }
  if (peek() == '.') {
    ++index_;
    bool any_digit = false;
    while (peek() && is_digit(*peek())) ++index_, any_digit = true;
    if (!any_digit) return std::unexpected(peek_error(std::string(kInvalidNumber)));
  }
  if (peek() == 'e' || peek() == 'E') {
    ++index_;
    if (peek() == '+' || peek() == '-') ++index_;
    const char c = index_ < text_.size() ? text_[index_++] : '\0';
    if (!is_digit(c)) return std::unexpected(error(std::string(kInvalidNumber)));
    while (peek() && is_digit(*peek())) ++index_;
  }
  return {};
}

// Skips one value of any shape. Nesting is tracked with an explicit stack so that deep input
// cannot exhaust the call stack; skipped values spend no depth.
JsonResult<void> JsonTextReader::ignore_value() {
  std::string frames;
  std::optional<char> enclosing;
  while (true) {
    auto c = peek_nonspace();
    if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
    std::optional<char> frame;
    switch (*c) {
      case 'n': ++index_; if (auto r = parse_ident("ull"); !r) return r; break;
      case 't': ++index_; if (auto r = parse_ident("rue"); !r) return r; break;
      case 'f': ++index_; if (auto r = parse_ident("alse"); !r) return r; break;
      case '-': ++index_; if (auto r = ignore_number(); !r) return r; break;
      case '"': ++index_; if (auto r = ignore_string_rest(); !r) return r; break;
      case '[':
      case '{':
        if (enclosing) frames.push_back(*enclosing);
        enclosing.reset();
        ++index_;
        frame = *c;
        break;
      default:
        if (is_digit(*c)) {
          if (auto r = ignore_number(); !r) return r;
          break;
        }
        return std::unexpected(peek_error("expected value"));
    }

    bool accept_comma;
    char current;
    if (frame) {
      accept_comma = false;
      current = *frame;
    } else if (enclosing) {
      accept_comma = true;
      current = *enclosing;
      enclosing.reset();
    } else if (!frames.empty()) {
      accept_comma = true;
      current = frames.back();
      frames.pop_back();
    } else {
      return {};
    }

    while (true) {
      auto next = peek_nonspace();
      if (next == ',' && accept_comma) {
        ++index_;
        break;
      }
      const bool closes = (next == ']' && current == '[') || (next == '}' && current == '{');
      if (!closes) {
        if (next) {
          if (accept_comma)
            return std::unexpected(peek_error(current == '[' ? "expected `,` or `]`" : "expected `,` or `}`"));
          break;
        }
        return std::unexpected(peek_error(std::string(current == '[' ? kEofList : kEofObject)));
      }
      ++index_;
      if (frames.empty()) return {};
      current = frames.back();
      frames.pop_back();
      accept_comma = true;
    }

    if (current == '{') {
      auto quote = peek_nonspace();
      if (!quote) return std::unexpected(peek_error(std::string(kEofObject)));
      if (*quote != '"') return std::unexpected(peek_error("key must be a string"));
      ++index_;
      if (auto r = ignore_string_rest(); !r) return r;
      auto colon = peek_nonspace();
      if (!colon) return std::unexpected(peek_error(std::string(kEofObject)));
      if (*colon != ':') return std::unexpected(peek_error("expected `:`"));
      ++index_;
    }
    enclosing = current;
  }
}

JsonError JsonTextReader::invalid_type(std::string_view expected) {
  const char c = peek().value_or('\0');
  std::string found;
  switch (c) {
    case 'n': ++index_; if (auto r = parse_ident("ull"); !r) return r.error(); found = "null"; break;
    case 't': ++index_; if (auto r = parse_ident("rue"); !r) return r.error(); found = describe_bool(true); break;
    case 'f': ++index_; if (auto r = parse_ident("alse"); !r) return r.error(); found = describe_bool(false); break;
    case '-': {
      ++index_;
      auto n = parse_number(false);
      if (!n) return n.error();
      found = n->describe();
      break;
    }
    case '"': {
      ++index_;
      auto s = parse_string_rest();
      if (!s) return s.error();
      found = describe_string(*s);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default:
      if (is_digit(c)) {
        auto n = parse_number(true);
        if (!n) return n.error();
        found = n->describe();
        break;
      }
      return peek_error("expected value");
  }
  return error(invalid_type_text(found, expected));
}

JsonResult<std::string> JsonTextReader::read_string() {
  auto c = peek_nonspace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c != '"') return std::unexpected(invalid_type("a string"));
  ++index_;
  return parse_string_rest();
}

JsonResult<bool> JsonTextReader::read_bool() {
  auto c = peek_nonspace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == 't' || *c == 'f') {
    ++index_;
    if (auto r = parse_ident(*c == 't' ? "rue" : "alse"); !r) return std::unexpected(r.error());
    return *c == 't';
  }
  return std::unexpected(invalid_type("a boolean"));
}

JsonResult<JsonNumber> JsonTextReader::read_number(std::string_view expected) {
  auto c = peek_nonspace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  if (*c == '-') {
    ++index_;
    return parse_number(false);
  }
  if (is_digit(*c)) return parse_number(true);
  return std::unexpected(invalid_type(expected));
}

JsonResult<bool> JsonTextReader::read_null_if_present() {
  if (peek_nonspace() != 'n') return false;
  ++index_;
  if (auto r = parse_ident("ull"); !r) return std::unexpected(r.error());
  return true;
}

JsonResult<void> JsonTextReader::enter() {
  if (--depth_left_ == 0) return std::unexpected(peek_error("recursion limit exceeded"));
  return {};
}

JsonResult<bool> JsonTextReader::next_element(bool& first) {
  auto c = peek_nonspace();
  if (c == ']') return false;
  if (!c) return std::unexpected(peek_error(std::string(kEofList)));
  if (*c == ',' && !first) {
    ++index_;
    c = peek_nonspace();
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error("expected `,` or `]`"));
  }
  if (c == ']') return std::unexpected(peek_error("trailing comma"));
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  return true;
}

JsonResult<std::optional<std::string>> JsonTextReader::next_key(bool& first) {
  auto c = peek_nonspace();
  if (c == '}') return std::optional<std::string>();
  if (!c) return std::unexpected(peek_error(std::string(kEofObject)));
  if (*c == ',' && !first) {
    ++index_;
    c = peek_nonspace();
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error("expected `,` or `}`"));
  }
  if (c == '"') {
    ++index_;
    auto key = parse_string_rest();
    if (!key) return std::unexpected(key.error());
    return std::optional<std::string>(std::move(*key));
  }
  if (c == '}') return std::unexpected(peek_error("trailing comma"));
  if (c) return std::unexpected(peek_error("key must be a string"));
  return std::unexpected(peek_error(std::string(kEofValue)));
}

JsonResult<void> JsonTextReader::object_colon() {
  auto c = peek_nonspace();
  if (c == ':') {
    ++index_;
    return {};
  }
  if (c) return std::unexpected(peek_error("expected `:`"));
  return std::unexpected(peek_error(std::string(kEofObject)));
}

JsonResult<void> JsonTextReader::end_array() {
  auto c = peek_nonspace();
  if (c == ']') {
    ++index_;
    return {};
  }
  if (c == ',') {
    ++index_;
    if (peek_nonspace() == ']') return std::unexpected(peek_error("trailing comma"));
    return std::unexpected(peek_error("trailing characters"));
  }
  if (c) return std::unexpected(peek_error("trailing characters"));
  return std::unexpected(peek_error(std::string(kEofList)));
}

JsonResult<void> JsonTextReader::end_object() {
  auto c = peek_nonspace();
  if (c == '}') {
    ++index_;
    return {};
  }
  if (c == ',') return std::unexpected(peek_error("trailing comma"));
  if (c) return std::unexpected(peek_error("trailing characters"));
  return std::unexpected(peek_error(std::string(kEofObject)));
}

JsonResult<void> JsonTextReader::end() {
  if (peek_nonspace()) return std::unexpected(peek_error("trailing characters"));
  return {};
}

JsonResult<JsonValue> JsonTextReader::read_value() {
  auto c = peek_nonspace();
  if (!c) return std::unexpected(peek_error(std::string(kEofValue)));
  switch (*c) {
    case 'n': ++index_; if (auto r = parse_ident("ull"); !r) return std::unexpected(r.error()); return JsonValue(nullptr);
    case 't': ++index_; if (auto r = parse_ident("rue"); !r) return std::unexpected(r.error()); return JsonValue(true);
    case 'f': ++index_; if (auto r = parse_ident("alse"); !r) return std::unexpected(r.error()); return JsonValue(false);
    case '"': {
      ++index_;
      auto s = parse_string_rest();
      if (!s) return std::unexpected(s.error());
      return JsonValue(std::move(*s));
    }
    case '[':
    case '{': {
      JsonValue value;
      auto read = read_container("a value", true, true, [&](bool is_array) -> JsonResult<void> {
        value = is_array ? JsonValue::array() : JsonValue::object();
        bool first = true;
        while (true) {
          if (is_array) {
            auto more = next_element(first);
            if (!more) return std::unexpected(more.error());
            if (!*more) return {};
            auto element = read_value();
            if (!element) return std::unexpected(element.error());
            value.push_back(std::move(*element));
          } else {
            auto key = next_key(first);
            if (!key) return std::unexpected(key.error());
            if (!*key) return {};
            if (auto colon = object_colon(); !colon) return colon;
            auto member = read_value();
            if (!member) return std::unexpected(member.error());
            value[**key] = std::move(*member);  // a repeated key keeps its later value
          }
        }
      });
      if (!read) return std::unexpected(read.error());
      return value;
    }
    default: break;
  }
  if (*c == '-' || is_digit(*c)) {
    const bool positive = *c != '-';
    if (!positive) ++index_;
    auto n = parse_number(positive);
    if (!n) return std::unexpected(n.error());
    switch (n->kind) {
      case JsonNumber::Kind::unsigned_integer: return JsonValue(n->unsigned_value);
      case JsonNumber::Kind::negative_integer: return JsonValue(n->negative_value);
      case JsonNumber::Kind::floating: return JsonValue(n->float_value);
    }
  }
  return std::unexpected(peek_error("expected value"));
}

JsonResult<JsonValue> parse_json_value(std::string_view text) {
  JsonTextReader reader(text);
  auto value = reader.read_value();
  if (!value) return value;
  if (auto end = reader.end(); !end) return std::unexpected(end.error());
  return value;
}

}  // namespace wendle::base
