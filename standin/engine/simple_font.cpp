/*
 * Builds a one-byte font from its PDF dictionary and then answers from plain tables, without going
 * back to the dictionary. Reading settles the name first, because it rules out the symbol fonts,
 * then the code table, then widths and vertical metrics. Width lookup and encoding both work on
 * that code table, so a code stands for the same character in either direction.
 */
#include "standin/engine/simple_font.hpp"

#include "base/utf8.hpp"
#include "standin/engine/standard_font_metrics.hpp"

namespace wendle::standin {
namespace {

// A subset prefix is six characters and a plus sign: "ABCDEF+Arial" becomes "Arial". A missing
// /BaseFont gives an empty name.
std::string name_of(QPDFObjectHandle font) {
  auto base = font.getKey("/BaseFont");
  std::string name = base.isName() ? base.getName().substr(1) : std::string();
  if (name.size() > 7 && name[6] == '+') name.erase(0, 7);
  return name;
}

// An encoding name not listed here gives none, which makes `read` turn the whole font down.
std::optional<CodeTable> base_encoding(const std::string& name) {
  if (name == "/WinAnsiEncoding") return win_ansi_codes();
  if (name == "/StandardEncoding") return standard_codes();
  if (name == "/MacRomanEncoding") return mac_roman_ascii_codes();
  return std::nullopt;
}

// The font's codes: its named encoding, or an encoding dictionary's base (Standard when it names
// none, as for a font without /Encoding) with its /Differences on top.
std::optional<CodeTable> codes_of(QPDFObjectHandle font) {
  auto encoding = font.getKey("/Encoding");
  if (encoding.isName()) return base_encoding(encoding.getName());
  if (encoding.isNull()) return standard_codes();
  if (!encoding.isDictionary()) return std::nullopt;
  auto base_name = encoding.getKey("/BaseEncoding");
  auto codes = base_name.isName() ? base_encoding(base_name.getName()) : standard_codes();
  if (!codes) return std::nullopt;
  auto differences = encoding.getKey("/Differences");
  if (!differences.isArray()) return codes;
  // Stays negative until the array gives its first number, so names ahead of any number are
  // skipped.
  int code = -1;
  for (auto& item : differences.getArrayAsVector()) {
    if (item.isInteger()) {
      // A number sets the code for the names after it, each taking the next one: [65 /A /B] sets
      // 65 to A and 66 to B. Names that would land at 256 or above are dropped.
      code = item.getIntValueAsInt();
    } else if (item.isName() && code >= 0 && code < 256) {
      (*codes)[code] = glyph_name_character(item.getName().substr(1));
      ++code;
    }
  }
  return codes;
}

double number_or(QPDFObjectHandle value, double fallback) {
  return value.isNumber() ? value.getNumericValue() : fallback;
}

}  // namespace

std::optional<SimpleFont> SimpleFont::read(QPDFObjectHandle font) {
  if (!font.isDictionary()) return std::nullopt;
  auto subtype = font.getKey("/Subtype");
  if (!subtype.isName()) return std::nullopt;
  const std::string kind = subtype.getName();
  if (kind != "/Type1" && kind != "/MMType1" && kind != "/TrueType") return std::nullopt;
  SimpleFont out;
  out.name_ = name_of(font);
  // The symbol fonts' codes are not text.
  if (out.name_.starts_with("Symbol") || out.name_.starts_with("ZapfDingbats")) {
    return std::nullopt;
  }
  // A symbolic font without /Encoding draws by its program's own encoding, which the engine does
  // not read: guessing Standard would decode some codes as the wrong characters.
  auto descriptor = font.getKey("/FontDescriptor");
  if (font.getKey("/Encoding").isNull() && descriptor.isDictionary() &&
      (static_cast<long long>(number_or(descriptor.getKey("/Flags"), 0)) & 4) != 0) {
    return std::nullopt;
  }
  auto codes = codes_of(font);
  if (!codes) return std::nullopt;
  out.codes_ = *codes;
  out.first_char_ = static_cast<int>(number_or(font.getKey("/FirstChar"), 0));
  if (auto widths = font.getKey("/Widths"); widths.isArray()) {
    // An entry that is no number becomes -1, which keeps the later entries at their index and
    // sends `width` on to its fallbacks.
    for (auto& width : widths.getArrayAsVector()) out.widths_.push_back(number_or(width, -1));
  }
  if (descriptor.isDictionary()) {
    out.missing_width_ = number_or(descriptor.getKey("/MissingWidth"), 0);
    const double ascent = number_or(descriptor.getKey("/Ascent"), 0);
    const double descent = number_or(descriptor.getKey("/Descent"), 0);
    // Descriptors with no or upside-down metrics are common; the defaults serve them better.
    if (ascent > 0 && descent < 0 && ascent - descent <= 2000) {
      out.ascent_ = ascent;
      out.descent_ = descent;
    }
  }
  return out;
}

double SimpleFont::width(std::uint8_t code) const {
  // /Widths starts at /FirstChar: with 32 there, code 65 reads entry 33. Codes before or past the
  // array fall through.
  const int at = int{code} - first_char_;
  if (at >= 0 && at < static_cast<int>(widths_.size()) && widths_[at] >= 0) return widths_[at];
  // Zero counts as no /MissingWidth, since `read` stores 0 when the descriptor lacks one.
  if (missing_width_ > 0) return missing_width_;
  return standard_glyph_width(name_, codes_[code]).value_or(500);
}

std::expected<std::string, char32_t> SimpleFont::encode(std::string_view text) const {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const base::Utf8Char next = base::decode_utf8(text, at);
    at += next.length;
    const char32_t character = next.valid ? next.code_point : 0xFFFD;
    int found = -1;
    // The lowest code wins when several show the same character. Character 0 marks an undefined
    // code, so it never matches and is returned as one the font cannot show.
    for (int code = 0; code < 256 && found < 0; ++code) {
      if (codes_[code] == character && character != 0) found = code;
    }
    if (found < 0) return std::unexpected(character);
    out.push_back(static_cast<char>(found));
  }
  return out;
}

}  // namespace wendle::standin
