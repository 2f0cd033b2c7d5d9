#include "standin/engine/conversion/program_families.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <exception>
#include <string>

namespace wendle::standin {
namespace {

// The font dictionaries of `resources`, by their base font without a subset prefix.
void add_fonts(QPDFObjectHandle resources, std::map<std::string, QPDFObjectHandle>& fonts) {
  if (!resources.isDictionary()) return;
  QPDFObjectHandle dictionary = resources.getKey("/Font");
  if (!dictionary.isDictionary()) return;
  for (auto& [key, font] : dictionary.ditems()) {
    if (!font.isDictionary() || !font.getKey("/BaseFont").isName()) continue;
    fonts.emplace(without_subset_prefix(font.getKey("/BaseFont").getName().substr(1)), font);
  }
}

// The descriptor of a font: a simple font's own, a composite font's descendant's.
QPDFObjectHandle descriptor_of(QPDFObjectHandle font) {
  QPDFObjectHandle described = font;
  if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1)
      return QPDFObjectHandle::newNull();
    described = descendants.getArrayItem(0);
  }
  if (!described.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle descriptor = described.getKey("/FontDescriptor");
  return descriptor.isDictionary() ? descriptor : QPDFObjectHandle::newNull();
}

// Whether the descriptor's flags say the font is fixed-pitch (their first bit).
bool descriptor_fixed_pitch(QPDFObjectHandle descriptor) {
  if (!descriptor.isDictionary()) return false;
  QPDFObjectHandle flags = descriptor.getKey("/Flags");
  return flags.isInteger() && (flags.getIntValue() & 1) != 0;
}

// Whether FreeType reads the program `bytes` as one that sets every glyph in one width.
bool program_fixed_pitch(const unsigned char* bytes, std::size_t size) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool fixed = false;
  if (FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), 0, &face) == 0) {
    fixed = FT_IS_FIXED_WIDTH(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return fixed;
}

// The stream of the program a font embeds: a simple font's own, a composite font's descendant's.
QPDFObjectHandle program_of(QPDFObjectHandle font) {
  QPDFObjectHandle descriptor = descriptor_of(font);
  if (!descriptor.isDictionary()) return QPDFObjectHandle::newNull();
  for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
    QPDFObjectHandle stream = descriptor.getKey(key);
    if (stream.isStream()) return stream;
  }
  return QPDFObjectHandle::newNull();
}

}  // namespace

void ProgramFamilies::name(QPDFPageObjectHelper page, std::vector<LayoutWord>& words) {
  std::map<std::string, QPDFObjectHandle> fonts;
  try {
    add_fonts(page.getAttribute("/Resources", false), fonts);
    page.forEachFormXObject(true,
                            [&](QPDFObjectHandle& form, QPDFObjectHandle&, const std::string&) {
                              add_fonts(form.getDict().getKey("/Resources"), fonts);
                            });
  } catch (const std::exception&) {
    // A page whose resources do not read names no families: its words keep their fonts' names.
  }
  for (LayoutWord& word : words) {
    auto font = fonts.find(word.font);
    if (font == fonts.end()) continue;
    Program program = of_font(font->second);
    word.program = std::move(program.family);
    word.fixed_pitch = program.fixed_pitch;
  }
}

ProgramFamilies::Program ProgramFamilies::of_font(QPDFObjectHandle font) {
  Program out;
  try {
    out.fixed_pitch = descriptor_fixed_pitch(descriptor_of(font));
    QPDFObjectHandle program = program_of(font);
    if (!program.isStream()) return out;
    // A direct stream has no number of its own to be known by.
    const bool kept = program.isIndirect();
    if (auto known = read_.find(program.getObjGen()); kept && known != read_.end()) {
      return {known->second.family, out.fixed_pitch || known->second.fixed_pitch};
    }
    auto data = program.getStreamData(qpdf_dl_generalized);
    Program read;
    read.family =
        read_program_family({reinterpret_cast<const char*>(data->getBuffer()), data->getSize()});
    read.fixed_pitch = program_fixed_pitch(data->getBuffer(), data->getSize());
    if (kept) read_.emplace(program.getObjGen(), read);
    return {read.family, out.fixed_pitch || read.fixed_pitch};
  } catch (const std::exception&) {
    // A font whose program does not read names no family.
    return out;
  }
}

}  // namespace wendle::standin
