/*
 * Builds XML text in one growing string. Opening an element writes its start tag and puts its name
 * on a stack, and closing pops the stack to write the matching end tag, so end tags come out in
 * the reverse order of their start tags. Text and attribute values pass through the escaping
 * function, which decodes the UTF-8 one character at a time; tag names, attribute names and raw
 * XML go in as given and must already be well formed.
 */
#include "standin/engine/conversion/xml_writer.hpp"

#include <cstdint>

namespace wendle::standin {
namespace {

// The length of the UTF-8 sequence that starts at `at` and its code point; 0 for a sequence
// that is no UTF-8.
std::pair<std::size_t, char32_t> utf8_at(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = byte < 0x80         ? 1
                       : (byte >> 5) == 6  ? 2
                       : (byte >> 4) == 14 ? 3
                       : (byte >> 3) == 30 ? 4
                                           : 0;
  if (length == 0 || at + length > text.size()) return {0, 0};
  // The mask keeps the payload bits of the lead byte: for two bytes 0x7f >> 2 is 0x1f, five bits;
  // for four it is 0x07, three bits.
  char32_t code = length == 1 ? byte : byte & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next >> 6) != 2) return {0, 0};
    code = (code << 6) | (next & 0x3f);
  }
  // The smallest code point each length may hold, indexed by length. The bytes C0 80 decode to 0
  // with length 2, below 0x80, and are refused as an overlong form.
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
    return {0, 0};
  return {length, code};
}

bool xml_allows(char32_t code) {
  if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
  return code != 0xfffe && code != 0xffff;
}

}  // namespace

std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [length, code] = utf8_at(text, at);
    if (length == 0) {
      // Only one byte is skipped, so a whole character right after a broken one is still kept.
      ++at;
      continue;
    }
    if (xml_allows(code)) {
      switch (code) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          out.append(text.substr(at, length));
      }
    }
    at += length;
  }
  return out;
}

XmlWriter::XmlWriter() { out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }

void XmlWriter::start_tag(std::string_view tag, const XmlAttributes& attributes) {
  out_ += '<';
  out_ += tag;
  for (const auto& [name, value] : attributes) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += xml_escaped(value);
    out_ += '"';
  }
}

XmlWriter& XmlWriter::open(std::string_view tag, const XmlAttributes& attributes) {
  start_tag(tag, attributes);
  out_ += '>';
  open_.emplace_back(tag);
  return *this;
}

XmlWriter& XmlWriter::leaf(std::string_view tag, const XmlAttributes& attributes) {
  start_tag(tag, attributes);
  out_ += "/>";
  return *this;
}

XmlWriter& XmlWriter::text(std::string_view text) {
  out_ += xml_escaped(text);
  return *this;
}

XmlWriter& XmlWriter::close() {
  // A close without an open element writes nothing; back() on an empty stack would be undefined.
  if (open_.empty()) return *this;
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
  return *this;
}

XmlWriter& XmlWriter::raw(std::string_view xml) {
  out_ += xml;
  return *this;
}

std::string XmlWriter::take() {
  while (!open_.empty()) close();
  return std::move(out_);
}

}  // namespace wendle::standin
