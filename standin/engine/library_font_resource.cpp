/*
 * Puts a library font on a PDF page as a composite font and returns the resource name that content
 * can select it by. place_library_font looks the font up by the asset id kept in its dictionary,
 * or builds it from the font program, then merges the newly used glyphs into the list stored
 * beside that id. The glyph list, the ToUnicode map and the widths are all rewritten from the same
 * merged map, so they cover the same glyphs.
 */
#include "standin/engine/library_font_resource.hpp"

#include <cstdio>
#include <qpdf/QPDFObjectHandle.hh>

namespace wendle::standin {
namespace {

// The key under which the font's dictionary names the library font it was made from, and the
// one that lists the glyphs written in it so far (each glyph id as four hex digits, then its
// characters as eight hex digits each, then a space), so a later edit can add to them.
constexpr const char* kAssetKey = "/KelvorFontAsset";
constexpr const char* kGlyphsKey = "/KelvorGlyphs";

// Pads with zeros to at least `digits` upper-case digits, so 0x41 with 4 gives "0041". A wider
// value is not cut, and the fixed entry layout below relies on values that fit.
std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Glyph 36 standing for "A" is written as "002400000041 ". read_glyph_list takes this layout
// apart, so the two must change together.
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
    // A valid entry is 4 digits plus a multiple of 8: 12 for one character, 20 for a ligature of
    // two, 4 for a glyph without characters. An entry of another length is skipped, and a repeated
    // glyph keeps its last entry.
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
      // Characters above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
      // 0x3D and lower ten bits 0x200 give "D83DDE00".
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      out += hex(0xD800 + (v >> 10), 4) + hex(0xDC00 + (v & 0x3FF), 4);
    }
  }
  return out;
}

std::string to_unicode_map(const GlyphCharacters& glyphs) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS "
      "def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::size_t left = glyphs.size();
  auto it = glyphs.begin();
  while (left > 0) {
    // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
    // and 50. The iterator runs on from one block to the next.
    const std::size_t block = std::min<std::size_t>(left, 100);
    map += std::to_string(block) + " beginbfchar\n";
    for (std::size_t i = 0; i < block; ++i, ++it)
      map += "<" + hex(it->first, 4) + "> <" + utf16_hex(it->second) + ">\n";
    map += "endbfchar\n";
    left -= block;
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

std::string widths(const SfntFont& font, const GlyphCharacters& glyphs) {
  std::string out = "[";
  for (const auto& [glyph, characters] : glyphs) {
    char entry[48];
    // One "first glyph [width]" run per glyph: glyph 36 with advance 600 gives "36 [600] ". Glyphs
    // left out fall back to the /DW of 1000 set in new_font.
    std::snprintf(entry, sizeof entry, "%u [%.0f] ", glyph, font.advance(glyph));
    out += entry;
  }
  return out + "]";
}

// The library font's composite font already in the document, or a null handle.
QPDFObjectHandle existing_font(QPDF& pdf, const std::string& asset_id) {
  // Scans the whole document, not just the page, so a font placed on one page is found again when
  // another page needs it.
  for (auto& object : pdf.getAllObjects()) {
    if (!object.isDictionary() || !object.hasKey(kAssetKey)) continue;
    auto named = object.getKey(kAssetKey);
    if (named.isString() && named.getUTF8Value() == asset_id) return object;
  }
  return QPDFObjectHandle::newNull();
}

QPDFObjectHandle new_font(QPDF& pdf, const std::string& asset_id, const SfntFont& font) {
  // The outline format decides several entries that must agree: CFF goes in /FontFile3 with
  // subtype /OpenType under a CIDFontType0, TrueType in /FontFile2 with its uncompressed size in
  // /Length1 under a CIDFontType2.
  auto program = QPDFObjectHandle::newStream(&pdf, font.program());
  if (font.cff()) {
    program.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/OpenType"));
  } else {
    program.getDict().replaceKey(
        "/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(font.program().size())));
  }
  const double* box = font.bbox();
  char metrics[256];
  // In /Flags, 33 is 32 with the fixed-pitch bit added.
  std::snprintf(metrics, sizeof metrics,
                "/Flags %d /FontBBox [%.0f %.0f %.0f %.0f] /ItalicAngle %.2f /Ascent %.0f "
                "/Descent %.0f /CapHeight %.0f /StemV 80",
                font.fixed_pitch() ? 33 : 32, box[0], box[1], box[2], box[3], font.italic_angle(),
                font.ascent(), font.descent(), font.cap_height());
  auto descriptor = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /" + font.postscript_name() + " " + metrics + " >>"));
  descriptor.replaceKey(font.cff() ? "/FontFile3" : "/FontFile2", program);
  auto descendant = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      std::string("<< /Type /Font /Subtype ") + (font.cff() ? "/CIDFontType0" : "/CIDFontType2") +
      " /BaseFont /" + font.postscript_name() +
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>"));
  descendant.replaceKey("/FontDescriptor", descriptor);
  // Identity-H reads two-byte codes as CIDs, and this map makes each CID the glyph id itself.
  // /CIDToGIDMap belongs to CIDFontType2 only, hence the condition.
  if (!font.cff()) descendant.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));
  auto composite = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /BaseFont /" +
                              font.postscript_name() + " /Encoding /Identity-H >>"));
  composite.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({descendant}));
  // existing_font searches for this entry; without it each call would embed the font program
  // again.
  composite.replaceKey(kAssetKey, QPDFObjectHandle::newUnicodeString(asset_id));
  return composite;
}

}  // namespace

std::string place_library_font(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& asset_id,
                               const SfntFont& font, const GlyphCharacters& used) {
  auto composite = existing_font(pdf, asset_id);
  GlyphCharacters glyphs;
  if (composite.isNull()) {
    composite = new_font(pdf, asset_id, font);
  } else if (composite.getKey(kGlyphsKey).isString()) {
    glyphs = read_glyph_list(composite.getKey(kGlyphsKey).getStringValue());
  }
  // Earlier glyphs stay, since text already written may use them; a glyph used again takes its new
  // characters.
  for (const auto& [glyph, characters] : used) glyphs[glyph] = characters;
  composite.replaceKey(kGlyphsKey, QPDFObjectHandle::newString(glyph_list(glyphs)));
  composite.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, to_unicode_map(glyphs)));
  composite.getKey("/DescendantFonts")
      .getArrayItem(0)
      .replaceKey("/W", QPDFObjectHandle::parse(widths(font, glyphs)));

  // Passing true makes qpdf give the page its own copy of a resource dictionary that is inherited
  // or indirect, so a /Font entry added below does not land in other pages' resources.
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
  // Placing the same font twice on a page gives back the first name, without the leading slash
  // that qpdf keys carry.
  for (const auto& key : fonts.getKeys()) {
    if (fonts.getKey(key).isSameObjectAs(composite)) return key.substr(1);
  }
  std::string name;
  // The empty name forces a first round; after that the loop runs until a name is free, so with
  // KvLib1 taken it returns KvLib2.
  for (int n = 1; name.empty() || fonts.hasKey("/" + name); ++n) name = "KvLib" + std::to_string(n);
  fonts.replaceKey("/" + name, composite);
  return name;
}

}  // namespace wendle::standin
