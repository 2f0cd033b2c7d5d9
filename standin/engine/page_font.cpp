/*
 * Turns a PDF font dictionary into the tables used to measure and write text. PageFont::read has
 * two paths: a composite font takes its widths from the descendant font and its characters from
 * ToUnicode alone, while a simple font combines /Widths, standard metrics and its encoding. Both
 * fill codes_, from character to code, keeping the first code entered for a character. After that
 * the object is only read: code_at extracts a code, width measures it, and code_of turns a
 * character back into bytes.
 */
#include "standin/engine/page_font.hpp"

#include <exception>
#include <set>

#include "standin/engine/simple_font_encoding.hpp"
#include "standin/engine/standard_font_metrics.hpp"
#include "standin/engine/to_unicode_map.hpp"
#include "standin/engine/type1_builtin_encoding.hpp"

namespace wendle::standin {
namespace {

// qpdf gives a null object for a missing key, so absent and wrongly typed values both end in the
// fallback.
double number_or(QPDFObjectHandle value, double fallback) {
  return value.isNumber() ? value.getNumericValue() : fallback;
}

std::string base_name(QPDFObjectHandle font) {
  auto base = font.getKey("/BaseFont");
  return base.isName() ? base.getName().substr(1) : std::string();
}

// Six characters and a plus sign, as in "ABCDEF+Serif"; the size test demands at least one
// character after the plus.
bool is_subset_name(const std::string& name) { return name.size() > 7 && name[6] == '+'; }

std::string without_subset_prefix(std::string name) {
  if (is_subset_name(name)) name.erase(0, 7);
  return name;
}

std::string stream_text(QPDFObjectHandle stream) {
  if (!stream.isStream()) return {};
  // The size is passed explicitly because decoded data, such as a font program, may contain zero
  // bytes.
  auto data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The glyph names a subset's descriptor says it carries ("/CharSet (/A/B/space)"); none when
// it does not say.
std::optional<std::set<std::string>> carried_glyph_names(QPDFObjectHandle descriptor) {
  if (!descriptor.isDictionary()) return std::nullopt;
  auto charset = descriptor.getKey("/CharSet");
  if (!charset.isString()) return std::nullopt;
  std::set<std::string> names;
  const std::string text = charset.getStringValue();
  for (std::size_t at = text.find('/'); at != std::string::npos;) {
    // For "/A/B/space" the first round has at 0 and next 2, inserts "A" and goes on from the slash
    // at 2. The last name has no delimiter after it, so it runs to the end and the loop stops.
    const std::size_t next = text.find_first_of("/ \t\r\n", at + 1);
    names.insert(
        text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next == std::string::npos ? next : text.find('/', next);
  }
  return names;
}

// What a simple font's codes stand for, with each code's glyph name where the encoding gives one.
struct SimpleEncoding {
  // A zero character means that the code stands for nothing; read skips such codes.
  CodeTable characters{};
  GlyphNames names;
};

std::optional<CodeTable> named_base(const std::string& name) {
  if (name == "/WinAnsiEncoding") return win_ansi_codes();
  if (name == "/StandardEncoding") return standard_codes();
  if (name == "/MacRomanEncoding") return mac_roman_ascii_codes();
  return std::nullopt;
}

// The embedded Type 1 program's own encoding, as glyph names and characters.
std::optional<SimpleEncoding> builtin_encoding(QPDFObjectHandle descriptor) {
  if (!descriptor.isDictionary()) return std::nullopt;
  auto names = type1_builtin_encoding(stream_text(descriptor.getKey("/FontFile")));
  if (!names) return std::nullopt;
  SimpleEncoding out;
  out.names = std::move(*names);
  for (std::size_t code = 0; code < 256; ++code) {
    if (!out.names[code].empty()) out.characters[code] = glyph_name_character(out.names[code]);
  }
  return out;
}

// The encoding a simple font draws by: a named one, or a dictionary's base with its
// /Differences; without a base, a symbolic font's (or an embedded Type 1 program's) own
// encoding, else Standard.
std::optional<SimpleEncoding> simple_encoding(QPDFObjectHandle font, QPDFObjectHandle descriptor,
                                              bool symbolic) {
  auto encoding = font.getKey("/Encoding");
  if (encoding.isName()) {
    auto codes = named_base(encoding.getName());
    // An unknown encoding name gives no encoding at all, so only a ToUnicode map can then say what
    // the codes mean.
    if (!codes) return std::nullopt;
    return SimpleEncoding{*codes, {}};
  }
  std::optional<SimpleEncoding> out;
  auto base = encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : QPDFObjectHandle();
  if (base.isName()) {
    if (auto codes = named_base(base.getName())) out = SimpleEncoding{*codes, {}};
  } else {
    // The embedded program is tried for symbolic and other fonts alike. A symbolic font without
    // one stays without an encoding, even if it has /Differences.
    out = builtin_encoding(descriptor);
    if (!out && !symbolic) out = SimpleEncoding{standard_codes(), {}};
  }
  if (!out) return std::nullopt;
  if (!encoding.isDictionary()) return out;
  auto differences = encoding.getKey("/Differences");
  if (!differences.isArray()) return out;
  // An integer sets the code for the next name, and each name moves it on by one: [65 /A /B 97 /a]
  // gives A 65, B 66 and a 97. Names before the first integer or past code 255 are skipped, which
  // keeps the table index in range.
  int code = -1;
  for (auto& item : differences.getArrayAsVector()) {
    if (item.isInteger()) {
      code = item.getIntValueAsInt();
    } else if (item.isName() && code >= 0 && code < 256) {
      out->names[code] = item.getName().substr(1);
      out->characters[code] = glyph_name_character(out->names[code]);
      ++code;
    }
  }
  return out;
}

// Replaces both values or neither: 750 and -250 are taken, while 750 and 250 leave the caller's
// defaults.
void read_height(QPDFObjectHandle descriptor, double& ascent, double& descent) {
  if (!descriptor.isDictionary()) return;
  const double a = number_or(descriptor.getKey("/Ascent"), 0);
  const double d = number_or(descriptor.getKey("/Descent"), 0);
  // Descriptors with no or upside-down metrics are common; the defaults serve them better.
  if (a > 0 && d < 0 && a - d <= 2000) {
    ascent = a;
    descent = d;
  }
}

}  // namespace

std::shared_ptr<const PageFont> PageFont::read(QPDFObjectHandle font) {
  // qpdf reports a damaged font dictionary or stream by throwing; such a font is not read.
  try {
    if (!font.isDictionary()) return nullptr;
    auto subtype = font.getKey("/Subtype");
    if (!subtype.isName()) return nullptr;
    const std::string kind = subtype.getName();
    auto out = std::make_shared<PageFont>();
    const std::string full_name = base_name(font);
    out->name_ = without_subset_prefix(full_name);
    // Tested on the full name, since name_ has already lost its prefix.
    const bool subset = is_subset_name(full_name);
    std::optional<ToUnicodeMap> to_unicode;
    if (auto map = font.getKey("/ToUnicode"); map.isStream()) {
      to_unicode = read_to_unicode_map(stream_text(map));
    }

    if (kind == "/Type0") {
      auto encoding = font.getKey("/Encoding");
      if (!encoding.isName() || encoding.getName() != "/Identity-H") return nullptr;
      auto descendants = font.getKey("/DescendantFonts");
      if (!descendants.isArray() || descendants.getArrayNItems() < 1) return nullptr;
      auto cid_font = descendants.getArrayItem(0);
      if (!cid_font.isDictionary()) return nullptr;
      out->code_length_ = 2;
      out->default_width_ = number_or(cid_font.getKey("/DW"), 1000);
      if (auto w = cid_font.getKey("/W"); w.isArray()) {
        auto items = w.getArrayAsVector();
        // /W mixes two forms: a first code with an array of widths (two items), or first, last and
        // one shared width (three items). [1 [500 600] 10 12 250] gives 500 to code 1, 600 to 2
        // and 250 to 10 through 12. An incomplete group at the end is ignored.
        for (std::size_t i = 0; i + 1 < items.size();) {
          const auto first = static_cast<std::uint32_t>(number_or(items[i], 0));
          if (items[i + 1].isArray()) {
            std::uint32_t cid = first;
            for (auto& width : items[i + 1].getArrayAsVector()) {
              out->code_widths_[cid++] = number_or(width, out->default_width_);
            }
            i += 2;
          } else if (i + 2 < items.size()) {
            const auto last = static_cast<std::uint32_t>(number_or(items[i + 1], 0));
            const double width = number_or(items[i + 2], out->default_width_);
            // The second condition limits a range to 65536 codes. It also ends the loop when last
            // is the largest 32-bit value, where the first condition is always true.
            for (std::uint32_t cid = first; cid <= last && cid - first < 0x10000; ++cid) {
              out->code_widths_[cid] = width;
            }
            i += 3;
          } else {
            break;
          }
        }
      }
      read_height(cid_font.getKey("/FontDescriptor"), out->ascent_, out->descent_);
      // Identity-H codes are glyph ids: without a ToUnicode map nothing tells which characters
      // they draw, so nothing is written in the font.
      if (to_unicode) {
        // A code that stands for several characters, such as a ligature, cannot write a single one
        // and is left out. Larger codes would not fit the two bytes code_of writes.
        for (const auto& [code, characters] : to_unicode->characters) {
          if (characters.size() == 1 && code <= 0xFFFF)
            out->codes_.try_emplace(characters[0], code);
        }
      }
      // A font without a map is still returned, so its text can be measured; codes_ is just empty.
      return out;
    }

    if (kind != "/Type1" && kind != "/MMType1" && kind != "/TrueType") return nullptr;
    auto descriptor = font.getKey("/FontDescriptor");
    // The bit of value 4 in /Flags is the PDF symbolic flag.
    const bool symbolic =
        descriptor.isDictionary() &&
        (static_cast<long long>(number_or(descriptor.getKey("/Flags"), 0)) & 4) != 0;
    // Clamped at zero because converting a negative double to an unsigned type is undefined.
    out->first_char_ =
        static_cast<std::uint32_t>(std::max(0.0, number_or(font.getKey("/FirstChar"), 0)));
    if (auto widths = font.getKey("/Widths"); widths.isArray()) {
      // The -1 marks an entry that is not a number, which width passes over; a real width of 0 is
      // kept.
      for (auto& width : widths.getArrayAsVector()) out->widths_.push_back(number_or(width, -1));
    }
    if (descriptor.isDictionary()) {
      out->default_width_ = number_or(descriptor.getKey("/MissingWidth"), 0);
    } else {
      out->default_width_ = 0;
    }
    read_height(descriptor, out->ascent_, out->descent_);
    auto encoding = simple_encoding(font, descriptor, symbolic);
    // The standard fonts' own widths serve a font that gives none.
    if (out->default_width_ <= 0) {
      // Reached only without a positive /MissingWidth; 500 then serves codes that neither /Widths
      // nor the standard metrics cover.
      out->default_width_ = 500;
      if (encoding) {
        for (std::uint32_t code = 0; code < 256; ++code) {
          // With first_char_ 32 and 95 widths, codes 32 to 126 are listed. The first comparison
          // must come first, as it keeps the unsigned subtraction from wrapping.
          const bool listed =
              code >= out->first_char_ && code - out->first_char_ < out->widths_.size();
          if (listed) continue;
          if (auto width = standard_glyph_width(out->name_, encoding->characters[code])) {
            out->code_widths_[code] = *width;
          }
        }
      }
    }
    // The symbol fonts' codes are not text.
    if (out->name_.starts_with("Symbol") || out->name_.starts_with("ZapfDingbats")) return out;

    const auto carried_names = subset ? carried_glyph_names(descriptor) : std::nullopt;
    // A font that is not a subset counts as carrying every code. In a subset, /CharSet decides
    // where the code has a glyph name. Named encodings leave the names empty, so their codes need
    // a width above zero instead.
    auto carried = [&](std::uint32_t code) {
      if (!subset) return true;
      if (carried_names && encoding && !encoding->names[code].empty()) {
        return carried_names->contains(encoding->names[code]);
      }
      const bool listed = code >= out->first_char_ && code - out->first_char_ < out->widths_.size();
      return listed && out->widths_[code - out->first_char_] > 0;
    };
    // Lower codes first: where two codes draw one character, the lower one is written.
    for (std::uint32_t code = 0; code < 256; ++code) {
      // When there is a ToUnicode map the encoding is not consulted, even for codes the map lacks;
      // those stay 0 and cannot be written.
      char32_t character = 0;
      if (to_unicode) {
        auto found = to_unicode->characters.find(code);
        if (found != to_unicode->characters.end() && found->second.size() == 1) {
          character = found->second[0];
        }
      } else if (encoding) {
        character = encoding->characters[code];
      }
      if (character != 0 && carried(code)) out->codes_.try_emplace(character, code);
    }
    return out;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::uint32_t PageFont::code_at(const std::string& codes, std::size_t at) const {
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < code_length_ && at + i < codes.size(); ++i) {
    // The high byte comes first: 0x12 0x34 gives 0x1234. Without the unsigned cast, a byte from
    // 0x80 up could be sign-extended and spoil the higher bits.
    code = (code << 8) | static_cast<unsigned char>(codes[at + i]);
  }
  return code;
}

// Looks in /Widths first, then in the widths by code, then takes the default. Composite fonts
// leave widths_ empty and so start at the second step.
double PageFont::width(std::uint32_t code) const {
  if (code >= first_char_ && code - first_char_ < widths_.size() &&
      widths_[code - first_char_] >= 0) {
    return widths_[code - first_char_];
  }
  auto found = code_widths_.find(code);
  return found != code_widths_.end() ? found->second : default_width_;
}

std::optional<std::string> PageFont::code_of(char32_t character) const {
  auto found = codes_.find(character);
  if (found == codes_.end()) return std::nullopt;
  std::string bytes;
  // Mirrors code_at by writing the high byte first. Testing before the decrement lets the unsigned
  // index reach 0 and still end the loop.
  for (std::size_t i = code_length_; i-- > 0;) {
    bytes.push_back(static_cast<char>((found->second >> (8 * i)) & 0xFF));
  }
  return bytes;
}

}  // namespace wendle::standin
