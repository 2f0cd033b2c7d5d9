#include "standin/engine/fonts/library_font_resource.hpp"

#include <cstdio>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>

#include "base/sha256.hpp"
#include "standin/engine/fonts/font_subset.hpp"

namespace wendle::standin {
namespace {

// The key under which the font's dictionary names the library font it was made from, and the
// one that lists the glyphs written in it so far (each glyph id as four hex digits, then its
// characters as eight hex digits each, then a space), so a later edit can add to them.
constexpr const char* kAssetKey = "/KelvorFontAsset";
constexpr const char* kGlyphsKey = "/KelvorGlyphs";

std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string glyph_list(const GlyphCharacters& glyphs) {
  std::string out;
  for (const auto& [glyph, characters] : glyphs) {
    out += hex(glyph, 4);
    for (char32_t c : characters) out += hex(static_cast<std::uint32_t>(c), 8);
    out += ' ';
  }
  return out;
}

GlyphCharacters read_glyph_list(const std::string& text) {
  GlyphCharacters glyphs;
  std::size_t at = 0;
  while (at + 4 <= text.size()) {
    const std::size_t end = text.find(' ', at);
    const std::string entry = text.substr(at, end == std::string::npos ? end : end - at);
    if (entry.size() >= 4 && (entry.size() - 4) % 8 == 0) {
      auto glyph = static_cast<std::uint16_t>(std::stoul(entry.substr(0, 4), nullptr, 16));
      std::u32string characters;
      for (std::size_t k = 4; k < entry.size(); k += 8)
        characters.push_back(static_cast<char32_t>(std::stoul(entry.substr(k, 8), nullptr, 16)));
      glyphs[glyph] = characters;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return glyphs;
}

// UTF-16BE code units of `characters` in hex, as a ToUnicode map writes them.
std::string utf16_hex(const std::u32string& characters) {
  std::string out;
  for (char32_t c : characters) {
    if (c < 0x10000) {
      out += hex(static_cast<std::uint32_t>(c), 4);
    } else {
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      out += hex(0xD800 + (v >> 10), 4) + hex(0xDC00 + (v & 0x3FF), 4);
    }
  }
  return out;
}

std::string to_unicode_map(const SfntFont& font, const GlyphCharacters& glyphs) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS "
      "def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::size_t left = glyphs.size();
  auto it = glyphs.begin();
  while (left > 0) {
    const std::size_t block = std::min<std::size_t>(left, 100);
    map += std::to_string(block) + " beginbfchar\n";
    for (std::size_t i = 0; i < block; ++i, ++it)
      map += "<" + hex(font.code(it->first), 4) + "> <" + utf16_hex(it->second) + ">\n";
    map += "endbfchar\n";
    left -= block;
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

std::string widths(const SfntFont& font, const GlyphCharacters& glyphs) {
  std::string out = "[";
  for (const auto& [glyph, characters] : glyphs) {
    char entry[48];
    std::snprintf(entry, sizeof entry, "%u [%.0f] ", font.code(glyph), font.advance(glyph));
    out += entry;
  }
  return out + "]";
}

// The library font's composite font already in the document, or a null handle.
QPDFObjectHandle existing_font(QPDF& pdf, const std::string& asset_id) {
  for (auto& object : pdf.getAllObjects()) {
    if (!object.isDictionary() || !object.hasKey(kAssetKey)) continue;
    auto named = object.getKey(kAssetKey);
    if (named.isString() && named.getUTF8Value() == asset_id) return object;
  }
  return QPDFObjectHandle::newNull();
}

// The composite font, its descendant and its descriptor, without a program yet.
QPDFObjectHandle new_font(QPDF& pdf, const std::string& asset_id, const SfntFont& font) {
  const double* box = font.bbox();
  char metrics[256];
  std::snprintf(metrics, sizeof metrics,
                "/Flags %d /FontBBox [%.0f %.0f %.0f %.0f] /ItalicAngle %.2f /Ascent %.0f "
                "/Descent %.0f /CapHeight %.0f /StemV 80",
                font.fixed_pitch() ? 33 : 32, box[0], box[1], box[2], box[3], font.italic_angle(),
                font.ascent(), font.descent(), font.cap_height());
  auto descriptor = pdf.makeIndirectObject(
      QPDFObjectHandle::parse(std::string("<< /Type /FontDescriptor ") + metrics + " >>"));
  auto descendant = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      std::string("<< /Type /Font /Subtype ") + (font.cff() ? "/CIDFontType0" : "/CIDFontType2") +
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>"));
  descendant.replaceKey("/FontDescriptor", descriptor);
  auto composite = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>"));
  composite.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({descendant}));
  composite.replaceKey(kAssetKey, QPDFObjectHandle::newUnicodeString(asset_id));
  return composite;
}

// The tag that starts a subset font's name: six capitals drawn from the glyphs it holds, so that
// the same glyphs always give the same name and other glyphs another.
std::string subset_tag(const GlyphCharacters& glyphs) {
  const std::string digest = base::sha256_hex(glyph_list(glyphs));
  std::string tag;
  for (std::size_t i = 0; i < 6; ++i)
    tag.push_back(static_cast<char>('A' + std::stoul(digest.substr(2 * i, 2), nullptr, 16) % 26));
  return tag + "+";
}

// The CIDToGIDMap of a TrueType subset: two bytes a CID (the font's glyph id) up to the highest
// one written, each its glyph in the subset, 0 (.notdef) for the CIDs never written.
std::string cid_to_gid_map(const FontSubset& subset) {
  const std::size_t last = subset.glyph_ids.empty() ? 0 : subset.glyph_ids.rbegin()->first;
  std::string map(2 * (last + 1), '\0');
  for (const auto& [glyph, id] : subset.glyph_ids) {
    map[2 * glyph] = static_cast<char>(id >> 8);
    map[2 * glyph + 1] = static_cast<char>(id & 0xFF);
  }
  return map;
}

// Gives the composite font the program for `glyphs`, a subset (the whole program when harfbuzz
// cannot cut it), its name, and their widths and ToUnicode map.
void write_glyphs(QPDF& pdf, QPDFObjectHandle& composite, const SfntFont& font,
                  const GlyphCharacters& glyphs) {
  std::set<std::uint16_t> ids;
  for (const auto& entry : glyphs) ids.insert(entry.first);
  const auto subset = subset_font(font, ids);
  const std::string bytes = subset ? subset->program : std::string(font.embedded_program());
  auto program = QPDFObjectHandle::newStream(&pdf, bytes);
  if (font.cff()) {
    program.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType0C"));
  } else {
    program.getDict().replaceKey(
        "/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(bytes.size())));
  }
  const auto name =
      QPDFObjectHandle::newName("/" + (subset ? subset_tag(glyphs) : "") + font.postscript_name());
  auto descendant = composite.getKey("/DescendantFonts").getArrayItem(0);
  auto descriptor = descendant.getKey("/FontDescriptor");
  descriptor.removeKey(font.cff() ? "/FontFile2" : "/FontFile3");
  descriptor.replaceKey(font.cff() ? "/FontFile3" : "/FontFile2", program);
  descriptor.replaceKey("/FontName", name);
  descendant.replaceKey("/BaseFont", name);
  composite.replaceKey("/BaseFont", name);
  if (!font.cff()) {
    descendant.replaceKey("/CIDToGIDMap",
                          subset ? QPDFObjectHandle::newStream(&pdf, cid_to_gid_map(*subset))
                                 : QPDFObjectHandle::newName("/Identity"));
  }
  composite.replaceKey(kGlyphsKey, QPDFObjectHandle::newString(glyph_list(glyphs)));
  composite.replaceKey("/ToUnicode",
                       QPDFObjectHandle::newStream(&pdf, to_unicode_map(font, glyphs)));
  descendant.replaceKey("/W", QPDFObjectHandle::parse(widths(font, glyphs)));
}

}  // namespace

QPDFObjectHandle library_font(QPDF& pdf, const std::string& asset_id, const SfntFont& font,
                              const GlyphCharacters& used) {
  auto composite = existing_font(pdf, asset_id);
  GlyphCharacters glyphs;
  bool changed = composite.isNull();
  if (changed) {
    composite = new_font(pdf, asset_id, font);
  } else if (composite.getKey(kGlyphsKey).isString()) {
    glyphs = read_glyph_list(composite.getKey(kGlyphsKey).getStringValue());
  }
  for (const auto& [glyph, characters] : used) {
    auto& kept = glyphs[glyph];
    changed = changed || kept != characters;
    kept = characters;
  }
  // A font that already holds every glyph as these characters is left as it is.
  if (changed) write_glyphs(pdf, composite, font, glyphs);
  return composite;
}

std::string font_resource_name(QPDFPageObjectHelper& page, QPDFObjectHandle font) {
  auto resources = page.getAttribute("/Resources", true);
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    page.getObjectHandle().replaceKey("/Resources", resources);
  }
  auto fonts = resources.getKey("/Font");
  if (!fonts.isDictionary()) {
    fonts = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
  }
  for (const auto& key : fonts.getKeys()) {
    if (fonts.getKey(key).isSameObjectAs(font)) return key.substr(1);
  }
  std::string name;
  for (int n = 1; name.empty() || fonts.hasKey("/" + name); ++n) name = "KvLib" + std::to_string(n);
  fonts.replaceKey("/" + name, font);
  return name;
}

std::string place_library_font(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& asset_id,
                               const SfntFont& font, const GlyphCharacters& used) {
  return font_resource_name(page, library_font(pdf, asset_id, font, used));
}

}  // namespace wendle::standin
