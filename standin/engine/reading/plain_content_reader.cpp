#include "standin/engine/reading/plain_content_reader.hpp"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace wendle::standin {
namespace {

// Thrown within the reading where the content is left to qpdf.
struct LeftToQpdf {};

// The characters qpdf's tokenizer reads as white space, and those that end a token.
bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v' || c == '\0';
}

bool is_delimiter(char c) {
  return is_space(c) || c == '/' || c == '(' || c == ')' || c == '{' || c == '}' || c == '<' ||
         c == '>' || c == '[' || c == ']' || c == '%';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return 10 + c - 'A';
  if (c >= 'a' && c <= 'f') return 10 + c - 'a';
  return -1;
}

// What a token of characters up to a delimiter is, as qpdf's tokenizer tells it: an integer
// (a sign, then digits), a real (a sign, then digits with one point among or before them, a digit
// on at least one side), else a word.
enum class Bare { integer, real, word };

Bare bare_kind(std::string_view text) {
  std::size_t at = text.front() == '+' || text.front() == '-' ? 1 : 0;
  std::size_t digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (is_digit(text[at])) {
      ++digits;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return Bare::word;
    }
  }
  if (digits == 0) return Bare::word;
  return point ? Bare::real : Bare::integer;
}

// Nested arrays and dictionaries deeper than this are left to qpdf, which gives up at its own
// depth.
constexpr std::size_t kDeepest = 100;

class PlainReader {
 public:
  PlainReader(std::string_view content, PlainContentSink& sink) : content_(content), sink_(sink) {}

  void read() {
    std::string_view word;
    while (skip_to_token()) {
      ContentOperand operand = read_object(0, word);
      if (word.empty()) {
        sink_.operand(std::move(operand));
        continue;
      }
      if (word == "ID") throw LeftToQpdf{};
      op_.assign(word);
      sink_.op(op_);
    }
  }

 private:
  bool at_end() const { return at_ >= content_.size(); }

  // Moves past white space and comments; false at the end of the content.
  bool skip_to_token() {
    while (!at_end()) {
      const char c = content_[at_];
      if (is_space(c)) {
        ++at_;
      } else if (c == '%') {
        while (!at_end() && content_[at_] != '\r' && content_[at_] != '\n') ++at_;
        // A comment that the content's end ends is a bad token to qpdf.
        if (at_end()) throw LeftToQpdf{};
      } else {
        return true;
      }
    }
    return false;
  }

  // The object that starts at the next character, which is not white space; `word` is set to a
  // word read (an operator where it stands at the top), and left empty for any other object.
  ContentOperand read_object(std::size_t depth, std::string_view& word) {
    word = {};
    const char c = content_[at_];
    switch (c) {
      case '(':
        return ContentOperand::of_string(literal_string());
      case '[':
        return array(depth);
      case '<':
        if (at_ + 1 < content_.size() && content_[at_ + 1] == '<') return dictionary(depth);
        return ContentOperand::of_string(hex_string());
      case '/':
        return ContentOperand::of_name(name());
      case ')':
      case '>':
      case ']':
      case '{':
      case '}':
        throw LeftToQpdf{};
      default:
        return bare(word);
    }
  }

  ContentOperand array(std::size_t depth) {
    if (depth >= kDeepest) throw LeftToQpdf{};
    ++at_;
    std::vector<ContentOperand> items;
    std::string_view word;
    while (true) {
      if (!skip_to_token()) throw LeftToQpdf{};
      if (content_[at_] == ']') {
        ++at_;
        return ContentOperand::of_array(std::move(items));
      }
      // A word in an array is an operator object of it to qpdf: an item that is none of the
      // kinds read.
      items.push_back(read_object(depth + 1, word));
    }
  }

  // A dictionary's keys and values are read for where it ends; no reader looks into it.
  ContentOperand dictionary(std::size_t depth) {
    if (depth >= kDeepest) throw LeftToQpdf{};
    at_ += 2;
    std::string_view word;
    while (true) {
      if (!skip_to_token()) throw LeftToQpdf{};
      if (content_[at_] == '>') {
        if (at_ + 1 < content_.size() && content_[at_ + 1] == '>') {
          at_ += 2;
          return {};
        }
        throw LeftToQpdf{};
      }
      read_object(depth + 1, word);
    }
  }

  std::string literal_string() {
    ++at_;
    std::string value;
    int depth = 1;
    while (true) {
      if (at_end()) throw LeftToQpdf{};
      const char c = content_[at_++];
      if (c == '\\') {
        escape(value);
      } else if (c == '(') {
        ++depth;
        value += c;
      } else if (c == ')') {
        if (--depth == 0) return value;
        value += c;
      } else if (c == '\r') {
        // A carriage return reads as a line feed, one followed by a line feed as that one.
        value += '\n';
        if (!at_end() && content_[at_] == '\n') ++at_;
      } else {
        value += c;
      }
    }
  }

  void escape(std::string& value) {
    if (at_end()) throw LeftToQpdf{};
    const char c = content_[at_++];
    if (is_octal(c)) {
      // qpdf's tokenizer drops the character that ends an escape of fewer than three digits.
      if (at_ + 1 >= content_.size() || !is_octal(content_[at_]) || !is_octal(content_[at_ + 1])) {
        throw LeftToQpdf{};
      }
      const int code = (c - '0') * 64 + (content_[at_] - '0') * 8 + (content_[at_ + 1] - '0');
      at_ += 2;
      value += static_cast<char>(code % 256);
      return;
    }
    switch (c) {
      case 'n':
        value += '\n';
        return;
      case 'r':
        value += '\r';
        return;
      case 't':
        value += '\t';
        return;
      case 'b':
        value += '\b';
        return;
      case 'f':
        value += '\f';
        return;
      case '\n':
        return;
      case '\r':
        if (!at_end() && content_[at_] == '\n') ++at_;
        return;
      default:
        value += c;
        return;
    }
  }

  std::string hex_string() {
    ++at_;
    std::string value;
    int high = -1;
    while (true) {
      if (at_end()) throw LeftToQpdf{};
      const char c = content_[at_++];
      if (c == '>') {
        if (high >= 0) value += static_cast<char>(high * 16);
        return value;
      }
      if (is_space(c)) continue;
      const int digit = hex_value(c);
      if (digit < 0) throw LeftToQpdf{};
      if (high < 0) {
        high = digit;
      } else {
        value += static_cast<char>(high * 16 + digit);
        high = -1;
      }
    }
  }

  std::string name() {
    const std::size_t start = at_++;
    while (!at_end() && !is_delimiter(content_[at_])) {
      if (content_[at_] == '#') throw LeftToQpdf{};
      ++at_;
    }
    return std::string(content_.substr(start, at_ - start));
  }

  // A number, true, false or null (an object no reader looks into), or a word.
  ContentOperand bare(std::string_view& word) {
    const std::size_t start = at_;
    while (!at_end() && !is_delimiter(content_[at_])) ++at_;
    const std::string_view text = content_.substr(start, at_ - start);
    switch (bare_kind(text)) {
      case Bare::integer:
        return ContentOperand::of_number(integer(text));
      case Bare::real:
        return ContentOperand::of_number(std::atof(terminated(text)));
      case Bare::word:
        if (text != "true" && text != "false" && text != "null") word = text;
        return {};
    }
    return {};
  }

  // The integer as qpdf holds it, a long long, read as a double.
  double integer(std::string_view text) {
    errno = 0;
    const long long value = std::strtoll(terminated(text), nullptr, 10);
    if (errno == ERANGE) throw LeftToQpdf{};
    return static_cast<double>(value);
  }

  const char* terminated(std::string_view text) {
    number_.assign(text);
    return number_.c_str();
  }

  std::string_view content_;
  PlainContentSink& sink_;
  std::size_t at_ = 0;
  std::string op_;
  std::string number_;
};

}  // namespace

bool read_plain_content(std::string_view content, PlainContentSink& sink) {
  try {
    PlainReader(content, sink).read();
  } catch (const LeftToQpdf&) {
    return false;
  }
  return true;
}

}  // namespace wendle::standin
