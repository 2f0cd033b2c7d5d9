#include "standin/engine/fonts/page_font.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <set>
#include <string_view>

#include "standin/engine/fonts/embedded_program.hpp"
#include "standin/engine/fonts/glyph_list.hpp"
#include "standin/engine/fonts/poppler_data.hpp"
#include "standin/engine/fonts/simple_font_encoding.hpp"
#include "standin/engine/fonts/standard_font_metrics.hpp"

namespace wendle::standin {
namespace {

double number_or(QPDFObjectHandle value, double fallback) {
  return value.isNumber() ? value.getNumericValue() : fallback;
}

std::string base_name(QPDFObjectHandle font) {
  auto base = font.getKey("/BaseFont");
  return base.isName() ? base.getName().substr(1) : std::string();
}

bool is_subset_name(const std::string& name) { return name.size() > 7 && name[6] == '+'; }

std::string without_subset_prefix(std::string name) {
  if (is_subset_name(name)) name.erase(0, 7);
  return name;
}

std::string stream_text(QPDFObjectHandle stream) {
  if (!stream.isStream()) return {};
  auto data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The numbers of an array; empty for anything else.
std::vector<double> numbers_of(QPDFObjectHandle array) {
  std::vector<double> out;
  if (!array.isArray()) return out;
  for (auto& item : array.getArrayAsVector()) out.push_back(number_or(item, 0));
  return out;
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
    const std::size_t next = text.find_first_of("/ \t\r\n", at + 1);
    names.insert(
        text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next == std::string::npos ? next : text.find('/', next);
  }
  return names;
}

// What a simple font's codes stand for, with each code's glyph name where the encoding gives one.
struct SimpleEncoding {
  std::array<std::u32string, 256> characters{};
  GlyphNames names;
};

SimpleEncoding of_table(const CodeTable& table) {
  SimpleEncoding out;
  for (std::size_t code = 0; code < 256; ++code) {
    if (table[code] != 0) out.characters[code] = std::u32string(1, table[code]);
  }
  return out;
}

SimpleEncoding of_names(const GlyphNames& names) {
  SimpleEncoding out;
  out.names = names;
  for (std::size_t code = 0; code < 256; ++code) {
    if (!names[code].empty()) out.characters[code] = glyph_name_characters(names[code]);
  }
  return out;
}

std::optional<SimpleEncoding> named_base(const std::string& name) {
  if (name == "/WinAnsiEncoding") return of_table(win_ansi_codes());
  if (name == "/StandardEncoding") return of_table(standard_codes());
  if (name == "/MacRomanEncoding") return of_table(mac_roman_ascii_codes());
  return std::nullopt;
}

// The program the descriptor embeds, read; none without one, or one FreeType cannot read.
std::optional<EmbeddedProgram> embedded_program(QPDFObjectHandle descriptor) {
  if (!descriptor.isDictionary()) return std::nullopt;
  for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
    auto stream = descriptor.getKey(key);
    if (stream.isStream()) return read_embedded_program(stream_text(stream));
  }
  return std::nullopt;
}

// The encoding a simple font draws by, as readers take it: a named one, or a dictionary's base
// with its /Differences; without a base, the embedded program's own encoding, else Standard. A
// Type3 font has no encoding but its /Differences.
std::optional<SimpleEncoding> simple_encoding(QPDFObjectHandle font,
                                              const std::optional<EmbeddedProgram>& program,
                                              bool type3) {
  auto encoding = font.getKey("/Encoding");
  if (encoding.isName()) {
    if (auto named = named_base(encoding.getName())) return named;
  }
  std::optional<SimpleEncoding> out;
  auto base = encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : QPDFObjectHandle();
  if (base.isName()) out = named_base(base.getName());
  if (!out && type3) out = SimpleEncoding{};
  if (!out && program && program->builtin) out = of_names(*program->builtin);
  if (!out) out = of_table(standard_codes());
  if (!encoding.isDictionary()) return out;
  auto differences = encoding.getKey("/Differences");
  if (!differences.isArray()) return out;
  int code = -1;
  for (auto& item : differences.getArrayAsVector()) {
    if (item.isInteger()) {
      code = item.getIntValueAsInt();
    } else if (item.isName() && code >= 0 && code < 256) {
      out->names[code] = item.getName().substr(1);
      out->characters[code] = glyph_name_characters(out->names[code]);
      ++code;
    }
  }
  return out;
}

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

// A Type3 glyph procedure's width: the first operand of its d0 or d1; none when it starts with
// neither.
std::optional<double> procedure_width(QPDFObjectHandle procedure) {
  const std::string text = stream_text(procedure).substr(0, 256);
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(" \t\r\n"); at != std::string::npos;) {
    const std::size_t end = text.find_first_of(" \t\r\n", at);
    words.push_back(text.substr(at, end == std::string::npos ? end : end - at));
    if (words.back() == "d0" || words.back() == "d1") {
      const std::size_t operands = words.back() == "d0" ? 2 : 6;
      if (words.size() != operands + 1) return std::nullopt;
      try {
        return std::stod(words.front());
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
    if (words.size() > 7 || end == std::string::npos) break;
    at = text.find_first_not_of(" \t\r\n", end);
  }
  return std::nullopt;
}

// The CIDs a subset composite font's descriptor says it carries (its /CIDSet: bit 7 of byte 0
// is CID 0); none when it does not say.
std::optional<std::string> carried_cids(QPDFObjectHandle descriptor) {
  if (!descriptor.isDictionary()) return std::nullopt;
  auto set = descriptor.getKey("/CIDSet");
  if (!set.isStream()) return std::nullopt;
  return stream_text(set);
}

bool has_cid(const std::string& set, std::uint32_t cid) {
  return cid / 8 < set.size() && (static_cast<unsigned char>(set[cid / 8]) >> (7 - cid % 8)) & 1;
}

// The glyph of each CID of a TrueType CIDFont whose /CIDToGIDMap is a stream: two bytes a CID,
// from CID 0 on; none for the identity map (or none given).
std::optional<std::string> cid_to_glyph_map(QPDFObjectHandle cid_font) {
  if (!cid_font.getKey("/Subtype").isNameAndEquals("/CIDFontType2")) return std::nullopt;
  auto map = cid_font.getKey("/CIDToGIDMap");
  if (!map.isStream()) return std::nullopt;
  return stream_text(map);
}

// Whether the map draws `cid` with a glyph: a CID it leaves out or sends to glyph 0 draws .notdef.
bool maps_to_glyph(const std::string& map, std::uint32_t cid) {
  const std::size_t at = 2 * static_cast<std::size_t>(cid);
  return at + 1 < map.size() && (map[at] != 0 || map[at + 1] != 0);
}

// "Registry-Ordering" of a CIDFont's /CIDSystemInfo, e.g. "Adobe-GB1"; empty without one.
std::string collection_of(QPDFObjectHandle cid_font) {
  auto info = cid_font.getKey("/CIDSystemInfo");
  if (!info.isDictionary()) return {};
  auto registry = info.getKey("/Registry");
  auto ordering = info.getKey("/Ordering");
  if (!registry.isString() || !ordering.isString()) return {};
  return registry.getStringValue() + "-" + ordering.getStringValue();
}

// The encoding CMap of a composite font: a predefined one by name, or one the document embeds
// (on top of the CMap its /UseCMap names).
std::shared_ptr<const CidCMap> encoding_cmap(QPDFObjectHandle encoding,
                                             const std::string& collection, PopplerData& data) {
  if (encoding.isName()) return data.cmap(encoding.getName().substr(1), collection);
  if (!encoding.isStream()) return nullptr;
  const std::string text = stream_text(encoding);
  std::shared_ptr<const CidCMap> parent;
  auto use = encoding.getDict().getKey("/UseCMap");
  if (use.isName()) {
    parent = data.cmap(use.getName().substr(1), collection);
  } else if (std::string used = CidCMap::used_cmap(text); !used.empty()) {
    parent = data.cmap(used, collection);
  }
  return CidCMap::read(text, std::move(parent));
}

bool name_holds(const std::string& name, std::initializer_list<std::string_view> marks) {
  for (std::string_view mark : marks) {
    if (name.find(mark) != std::string::npos) return true;
  }
  return false;
}

// Serif or sans and the weight: the descriptor's flags and weight, else the name's words.
FontLook look_of(const std::string& name, QPDFObjectHandle descriptor) {
  FontLook look;
  const auto flags = descriptor.isDictionary()
                         ? static_cast<long long>(number_or(descriptor.getKey("/Flags"), 0))
                         : 0;
  look.serif =
      (flags & 2) != 0 ||
      name_holds(name, {"Serif",      "Song",    "Ming",     "Mincho",  "Times",    "Roman",
                        "CMR",        "CMTI",    "CMBX",     "CMSL",    "CMCSC",    "CMMI",
                        "Palatino",   "Pagella", "Palladio", "Georgia", "Garamond", "Century",
                        "Schoolbook", "Termes",  "Bookman",  "Charter", "Kai",      "Fang"});
  if (name_holds(name, {"Sans", "Hei", "Gothic", "Helvetica", "Arial", "Verdana", "CMSS"}))
    look.serif = false;
  const double weight =
      descriptor.isDictionary() ? number_or(descriptor.getKey("/FontWeight"), 0) : 0;
  look.bold = weight >= 600 || name_holds(name, {"Bold", "Black", "Heavy", "Semibold", "Demi",
                                                 "CMBX", "-Bd", "-Medium"});
  return look;
}

}  // namespace

bool PageFont::read_composite(QPDFObjectHandle font, const std::optional<ToUnicodeMap>& to_unicode,
                              bool subset, PopplerData& data) {
  auto descendants = font.getKey("/DescendantFonts");
  if (!descendants.isArray() || descendants.getArrayNItems() < 1) return false;
  auto cid_font = descendants.getArrayItem(0);
  if (!cid_font.isDictionary()) return false;
  const std::string collection = collection_of(cid_font);
  cmap_ = encoding_cmap(font.getKey("/Encoding"), collection, data);
  // Vertical writing advances down the page; the engine places horizontal text only.
  if (!cmap_ || cmap_->vertical()) return false;
  default_width_ = number_or(cid_font.getKey("/DW"), 1000);
  if (auto w = cid_font.getKey("/W"); w.isArray()) {
    auto items = w.getArrayAsVector();
    for (std::size_t i = 0; i + 1 < items.size();) {
      const auto first = static_cast<std::uint32_t>(number_or(items[i], 0));
      if (items[i + 1].isArray()) {
        std::uint32_t cid = first;
        for (auto& width : items[i + 1].getArrayAsVector()) {
          code_widths_[cid++] = number_or(width, default_width_);
        }
        i += 2;
      } else if (i + 2 < items.size()) {
        const auto last = static_cast<std::uint32_t>(number_or(items[i + 1], 0));
        const double width = number_or(items[i + 2], default_width_);
        for (std::uint32_t cid = first; cid <= last && cid - first < 0x10000; ++cid) {
          code_widths_[cid] = width;
        }
        i += 3;
      } else {
        break;
      }
    }
  }
  auto descriptor = cid_font.getKey("/FontDescriptor");
  read_height(descriptor, ascent_, descent_);
  if (to_unicode) {
    // A ToUnicode map may name every code of its codespace (gofpdf's says each code is the
    // character of its value), while the font draws only the CIDs its glyph map sends to a glyph.
    const auto glyph_map = cid_to_glyph_map(cid_font);
    for (const auto& [code, characters] : to_unicode->characters) {
      characters_[code] = characters;
      if (characters.empty() || code > 0xFFFF) continue;
      const std::string bytes = bytes_of(code);
      const std::uint32_t cid = cmap_->cid(cmap_->code_at(bytes, 0));
      if (glyph_map && !maps_to_glyph(*glyph_map, cid)) continue;
      // Identity codes are glyph ids: only a ToUnicode map tells which characters they draw, and
      // a subset carries only the glyphs it maps.
      add_code(characters, bytes);
    }
    return true;
  }
  cid_characters_ = data.cid_characters(collection);
  if (!cid_characters_) return true;
  // Without a map the collection's CIDs tell: a whole font carries every one of them, a subset
  // those its /CIDSet names.
  const auto cid_set = subset ? carried_cids(descriptor) : std::nullopt;
  if (subset && !cid_set) return true;
  const auto& table = *cid_characters_;
  cmap_->each_mapping([&](FontCode code, std::uint32_t cid) {
    if (cid == 0 || cid >= table.size() || table[cid] == 0) return;
    if (cid_set && !has_cid(*cid_set, cid)) return;
    std::string bytes;
    for (std::size_t i = code.length; i-- > 0;) {
      bytes.push_back(static_cast<char>((code.code >> (8 * i)) & 0xFF));
    }
    auto [at, added] = codes_.try_emplace(std::u32string(1, table[cid]), bytes);
    // The shorter code is written where two draw one character.
    if (!added && bytes.size() < at->second.size()) at->second = bytes;
  });
  return true;
}

void PageFont::read_simple(QPDFObjectHandle font, const std::optional<ToUnicodeMap>& to_unicode,
                           bool subset, bool type3) {
  auto descriptor = font.getKey("/FontDescriptor");
  first_char_ = static_cast<std::uint32_t>(std::max(0.0, number_or(font.getKey("/FirstChar"), 0)));
  if (auto widths = font.getKey("/Widths"); widths.isArray()) {
    for (auto& width : widths.getArrayAsVector()) widths_.push_back(number_or(width, -1));
  }
  default_width_ = descriptor.isDictionary() ? number_or(descriptor.getKey("/MissingWidth"), 0) : 0;
  read_height(descriptor, ascent_, descent_);
  const auto program = type3 ? std::nullopt : embedded_program(descriptor);
  auto encoding = simple_encoding(font, program, type3);
  auto procedures = type3 ? font.getKey("/CharProcs") : QPDFObjectHandle();
  if (type3) {
    // Glyph space is the font matrix's: its widths and box turn into text space through it.
    const auto matrix = numbers_of(font.getKey("/FontMatrix"));
    width_scale_ = matrix.size() == 6 && matrix[0] != 0 ? std::abs(matrix[0]) * 1000 : 1;
    const double vertical = matrix.size() == 6 && matrix[3] != 0 ? matrix[3] * 1000 : 1;
    const auto box = numbers_of(font.getKey("/FontBBox"));
    if (box.size() == 4) {
      const double top = std::max(box[1] * vertical, box[3] * vertical);
      const double bottom = std::min(box[1] * vertical, box[3] * vertical);
      if (top > 0 && bottom <= 0 && top - bottom <= 4000) {
        ascent_ = top;
        descent_ = bottom;
      }
    }
    // Codes the widths leave out take their glyph procedure's own width.
    if (encoding && procedures.isDictionary()) {
      for (std::uint32_t code = 0; code < 256; ++code) {
        const bool listed = code >= first_char_ && code - first_char_ < widths_.size() &&
                            widths_[code - first_char_] >= 0;
        const std::string& glyph = encoding->names[code];
        if (listed || glyph.empty() || !procedures.hasKey("/" + glyph)) continue;
        if (auto width = procedure_width(procedures.getKey("/" + glyph))) {
          code_widths_[code] = *width;
        }
      }
    }
  } else if (default_width_ <= 0) {
    // The standard fonts' own widths serve a font that gives none.
    default_width_ = 500;
    if (encoding) {
      for (std::uint32_t code = 0; code < 256; ++code) {
        const bool listed = code >= first_char_ && code - first_char_ < widths_.size();
        const auto& characters = encoding->characters[code];
        if (listed || characters.size() != 1) continue;
        if (auto width = standard_glyph_width(name_, characters[0])) code_widths_[code] = *width;
      }
    }
  }
  // The symbol fonts' codes are not text.
  if (name_.starts_with("Symbol") || name_.starts_with("ZapfDingbats")) return;

  const auto carried_names = subset ? carried_glyph_names(descriptor) : std::nullopt;
  // Whether the font draws a glyph for `code`, which stands for `characters`.
  auto carried = [&](std::uint32_t code, const std::u32string& characters) {
    const std::string name = encoding ? encoding->names[code] : std::string();
    if (type3) {
      // A Type3 font draws exactly the glyphs it has procedures for.
      return procedures.isDictionary() && !name.empty() && procedures.hasKey("/" + name);
    }
    // A Type 1 or CFF program holds the glyphs it draws by name (a subset just those it was
    // cut to); a code the base encoding gives no name is found by its character.
    if (program && !program->truetype && !program->glyph_names.empty()) {
      if (!name.empty()) return program->glyph_names.contains(name);
      return characters.size() == 1 && program->characters.contains(characters[0]);
    }
    if (!subset) return true;
    if (carried_names && !name.empty()) return carried_names->contains(name);
    const bool listed = code >= first_char_ && code - first_char_ < widths_.size();
    return listed && widths_[code - first_char_] > 0;
  };
  // Lower codes first: where two codes draw one character, the lower one is written.
  for (std::uint32_t code = 0; code < 256; ++code) {
    std::u32string characters;
    if (to_unicode) {
      auto found = to_unicode->characters.find(code);
      if (found != to_unicode->characters.end()) characters = found->second;
    }
    if (characters.empty() && encoding) characters = encoding->characters[code];
    if (characters.empty()) continue;
    characters_[code] = characters;
    if (carried(code, encoding ? encoding->characters[code] : characters))
      add_code(characters, bytes_of(code));
  }
}

std::shared_ptr<const PageFont> PageFont::read(QPDFObjectHandle font, PopplerData& data) {
  // qpdf reports a damaged font dictionary or stream by throwing; such a font is not read.
  try {
    if (!font.isDictionary()) return nullptr;
    auto subtype = font.getKey("/Subtype");
    if (!subtype.isName()) return nullptr;
    const std::string kind = subtype.getName();
    auto out = std::make_shared<PageFont>();
    const std::string full_name = base_name(font);
    out->name_ = without_subset_prefix(full_name);
    const bool subset = is_subset_name(full_name);
    auto descriptor = font.getKey("/FontDescriptor");
    if (kind == "/Type0") {
      auto descendants = font.getKey("/DescendantFonts");
      if (descendants.isArray() && descendants.getArrayNItems() > 0 &&
          descendants.getArrayItem(0).isDictionary())
        descriptor = descendants.getArrayItem(0).getKey("/FontDescriptor");
    }
    out->look_ = look_of(out->name_, descriptor);
    out->web_program_ = web_font_program(descriptor);
    std::optional<ToUnicodeMap> to_unicode;
    if (auto map = font.getKey("/ToUnicode"); map.isStream()) {
      to_unicode = read_to_unicode_map(stream_text(map));
    }
    if (kind == "/Type0") {
      if (!out->read_composite(font, to_unicode, subset, data)) return nullptr;
      return out;
    }
    if (kind != "/Type1" && kind != "/MMType1" && kind != "/TrueType" && kind != "/Type3") {
      return nullptr;
    }
    out->read_simple(font, to_unicode, subset, kind == "/Type3");
    return out;
  } catch (const std::exception&) {
    return nullptr;
  }
}

FontCode PageFont::code_at(std::string_view codes, std::size_t at) const {
  if (cmap_) return cmap_->code_at(codes, at);
  return {static_cast<unsigned char>(codes[at]), 1};
}

double PageFont::width(FontCode code) const {
  if (cmap_) {
    auto found = code_widths_.find(cmap_->cid(code));
    return found != code_widths_.end() ? found->second : default_width_;
  }
  const std::uint32_t c = code.code;
  if (c >= first_char_ && c - first_char_ < widths_.size() && widths_[c - first_char_] >= 0) {
    return widths_[c - first_char_] * width_scale_;
  }
  auto found = code_widths_.find(c);
  return (found != code_widths_.end() ? found->second : default_width_) * width_scale_;
}

std::u32string PageFont::characters_of(FontCode code) const {
  if (auto found = characters_.find(code.code); found != characters_.end()) return found->second;
  if (!cid_characters_ || !cmap_) return {};
  const std::uint32_t cid = cmap_->cid(code);
  if (cid == 0 || cid >= cid_characters_->size() || (*cid_characters_)[cid] == 0) return {};
  return std::u32string(1, (*cid_characters_)[cid]);
}

std::optional<std::string> PageFont::code_of(char32_t character) const {
  auto found = codes_.find(std::u32string(1, character));
  if (found == codes_.end()) return std::nullopt;
  return found->second;
}

std::optional<PageFont::TextCode> PageFont::code_at(std::u32string_view text,
                                                    std::size_t at) const {
  for (std::size_t length = std::min(longest_, text.size() - at); length > 0; --length) {
    auto found = codes_.find(std::u32string(text.substr(at, length)));
    if (found != codes_.end()) return TextCode{found->second, length};
  }
  return std::nullopt;
}

void PageFont::add_code(const std::u32string& characters, const std::string& bytes) {
  // A ligature's glyph is also written for the letters it joins, as a reader may give them.
  static constexpr std::u32string_view kLigatures[] = {U"ff", U"fi", U"fl", U"ffi", U"ffl", U"st"};
  auto add = [&](const std::u32string& key) {
    codes_.try_emplace(key, bytes);
    longest_ = std::max(longest_, key.size());
  };
  add(characters);
  if (characters.size() == 1 && characters[0] >= 0xFB00 && characters[0] <= 0xFB05) {
    const char32_t index = characters[0] == 0xFB05 ? 5 : characters[0] - 0xFB00;
    add(std::u32string(kLigatures[index]));
  }
}

std::string PageFont::bytes_of(std::uint32_t code) const {
  if (!cmap_) return std::string(1, static_cast<char>(code & 0xFF));
  // The shortest length whose bytes the CMap reads back as this one code.
  for (std::size_t length = 1; length <= 4; ++length) {
    if (length < 4 && code >> (8 * length) != 0) continue;
    std::string bytes;
    for (std::size_t i = length; i-- > 0;)
      bytes.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
    const auto read = cmap_->matched_code(bytes, 0);
    if (read && read->length == length && read->code == code) return bytes;
  }
  return std::string(2, '\0');
}

}  // namespace wendle::standin
