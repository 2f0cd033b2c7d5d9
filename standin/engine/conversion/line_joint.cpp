#include "standin/engine/conversion/line_joint.hpp"

#include "base/utf8.hpp"

namespace wendle::standin {
namespace {

// Han, kana, Hangul, CJK punctuation and full-width forms: characters set without spaces.
bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

bool is_lower(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF); }

// The hyphens a word is broken with at a line's end: the soft hyphen, the hyphen-minus and the
// hyphen.
bool is_hyphen(char32_t c) { return c == U'-' || c == 0xAD || c == 0x2010; }

}  // namespace

LineJoint line_joint(const std::string& line, const std::string& next) {
  std::u32string end = base::utf8_code_points(line);
  while (!end.empty() && end.back() == U' ') end.pop_back();
  const std::u32string start = base::utf8_code_points(next);
  if (end.empty() || start.empty()) return LineJoint::space;
  const char32_t last = end.back();
  const char32_t first = start.front();
  if (is_cjk(last) && is_cjk(first)) return LineJoint::nothing;
  if (last == 0xAD) return LineJoint::unbroken;
  if (is_hyphen(last) && end.size() >= 3 && is_lower(end[end.size() - 2]) &&
      is_lower(end[end.size() - 3]) && is_lower(first))
    return LineJoint::unbroken;
  return LineJoint::space;
}

std::string without_end_hyphen(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.ends_with("\xC2\xAD") || line.ends_with("\xE2\x80\x90")) {
    line.resize(line.size() - (line.ends_with("\xC2\xAD") ? 2 : 3));
  } else if (line.ends_with('-')) {
    line.pop_back();
  }
  return line;
}

}  // namespace wendle::standin
