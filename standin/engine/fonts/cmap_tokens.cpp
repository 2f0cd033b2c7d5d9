/*
 * Cuts CMap text into tokens on demand, each call to next moving one shared position forward until
 * it reports the end. The first character picks the reader, and cmap_code later makes a number of
 * a string's bytes.
 */
#include "standin/engine/fonts/cmap_tokens.hpp"

#include <cctype>

namespace wendle::standin {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

CMapToken CMapTokens::next() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at_;
    } else if (c == '%') {
      while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
    } else if (c == '<' && at_ + 1 < text_.size() && text_[at_ + 1] != '<') {
      return hex();
    } else if (c == '[') {
      ++at_;
      return {CMapToken::Kind::open, {}};
    } else if (c == ']') {
      ++at_;
      return {CMapToken::Kind::close, {}};
    } else {
      return word();
    }
  }
  return {CMapToken::Kind::end, {}};
}

CMapToken CMapTokens::hex() {
  ++at_;
  std::string digits;
  while (at_ < text_.size() && text_[at_] != '>') {
    if (std::isxdigit(static_cast<unsigned char>(text_[at_]))) digits.push_back(text_[at_]);
    ++at_;
  }
  ++at_;
  // An odd last digit counts as the high half of its byte: <123> gives the bytes 12 and 30.
  if (digits.size() % 2 != 0) digits.push_back('0');
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<char>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1])));
  }
  return {CMapToken::Kind::hex, std::move(bytes)};
}

CMapToken CMapTokens::word() {
  // The first character is taken unchecked, so a name keeps its slash and a lone delimiter still
  // moves the position on.
  const std::size_t start = at_++;
  while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
         std::string_view("<>[]/%(){}").find(text_[at_]) == std::string_view::npos) {
    ++at_;
  }
  return {CMapToken::Kind::word, std::string(text_.substr(start, at_ - start))};
}

// <8140> gives 0x8140 and an empty string 0. <20> and <0020> both give 0x20, so callers keep the
// length beside the code.
std::uint32_t cmap_code(const std::string& bytes) {
  std::uint32_t code = 0;
  for (unsigned char byte : bytes.substr(0, 4)) code = (code << 8) | byte;
  return code;
}

}  // namespace wendle::standin
