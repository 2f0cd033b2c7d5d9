#include "standin/engine/fonts/embedded_program.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cctype>
#include <memory>
#include <set>
#include <string>

namespace wendle::standin {
namespace {

struct LibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryDone>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDone>;

std::string glyph_name(FT_Face face, FT_UInt glyph) {
  if (glyph == 0 || !FT_HAS_GLYPH_NAMES(face)) return {};
  char name[128] = {};
  if (FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) return {};
  return name;
}

bool is_adobe_charmap(FT_Encoding encoding) {
  return encoding == FT_ENCODING_ADOBE_CUSTOM || encoding == FT_ENCODING_ADOBE_STANDARD ||
         encoding == FT_ENCODING_ADOBE_EXPERT || encoding == FT_ENCODING_ADOBE_LATIN_1;
}

// The names of the codes 0 to 255 through `charmap`, a code of a (3,0) cmap also at 0xF000 up.
GlyphNames names_through(FT_Face face, FT_CharMap charmap) {
  GlyphNames names;
  if (FT_Set_Charmap(face, charmap) != 0) return names;
  const bool symbol = charmap->platform_id == 3 && charmap->encoding_id == 0;
  for (FT_ULong code = 0; code < 256; ++code) {
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0 && symbol) glyph = FT_Get_Char_Index(face, 0xF000 + code);
    names[code] = glyph_name(face, glyph);
  }
  return names;
}

// A Type 1 or CFF program's encoding, or for TrueType the cmap a symbolic font draws by: (3,0),
// else (1,0).
std::optional<GlyphNames> builtin_encoding(FT_Face face, bool truetype) {
  FT_CharMap chosen = nullptr;
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap charmap = face->charmaps[i];
    if (!truetype && is_adobe_charmap(charmap->encoding)) {
      chosen = charmap;
      break;
    }
    if (truetype && charmap->platform_id == 3 && charmap->encoding_id == 0) chosen = charmap;
    if (truetype && !chosen && charmap->platform_id == 1 && charmap->encoding_id == 0)
      chosen = charmap;
  }
  if (!chosen) return std::nullopt;
  return names_through(face, chosen);
}

// The face of the program of `bytes`, which it reads in place (they outlive it), with the library
// that owns it; none when FreeType cannot read it.
struct OpenFace {
  Library library;
  Face face;
};
std::optional<OpenFace> open_face(std::string_view bytes) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return std::nullopt;
  Library library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &raw_face) != 0) {
    return std::nullopt;
  }
  return OpenFace{std::move(library), Face(raw_face)};
}

// FreeType writes a name it cannot give in ASCII with question marks.
bool readable_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (c < 0x20 || c > 0x7e || c == '?') return false;
  }
  return true;
}

// Whether `family` is only words of a style ("Regular", "Roman", "Bold Italic"), as Ghostscript
// writes in the FamilyName of the CFF subsets it embeds: no family a reader could find.
bool only_style_words(std::string_view family) {
  static const std::set<std::string, std::less<>> kStyleWords = {
      "regular", "roman", "normal", "book",     "medium",     "bold",      "italic",
      "oblique", "light", "demi",   "semibold", "demibold",   "extrabold", "black",
      "heavy",   "thin",  "plain",  "upright",  "bolditalic", "slanted",   "boldoblique"};
  std::string word;
  for (std::size_t at = 0; at <= family.size(); ++at) {
    const char c = at < family.size() ? family[at] : ' ';
    if (c != ' ' && c != '-') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (!word.empty() && !kStyleWords.contains(word)) return false;
    word.clear();
  }
  return true;
}

}  // namespace

std::optional<EmbeddedProgram> read_embedded_program(std::string_view bytes) {
  auto opened = open_face(bytes);
  if (!opened) return std::nullopt;
  Face& face = opened->face;
  EmbeddedProgram program;
  program.truetype =
      FT_IS_SFNT(face.get()) && std::string_view(FT_Get_Font_Format(face.get())) == "TrueType";
  for (FT_Long glyph = 1; glyph < face->num_glyphs; ++glyph) {
    std::string name = glyph_name(face.get(), static_cast<FT_UInt>(glyph));
    if (!name.empty() && name != ".notdef") program.glyph_names.insert(std::move(name));
  }
  if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) == 0) {
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face.get(), &glyph); glyph != 0;
         c = FT_Get_Next_Char(face.get(), c, &glyph)) {
      program.characters.insert(static_cast<char32_t>(c));
    }
  }
  program.builtin = builtin_encoding(face.get(), program.truetype);
  return program;
}

std::optional<ProgramFamily> read_program_family(std::string_view bytes) {
  auto opened = open_face(bytes);
  if (!opened || !opened->face->family_name) return std::nullopt;
  const FT_Face face = opened->face.get();
  const std::string family = face->family_name;
  const char* postscript = FT_Get_Postscript_Name(face);
  if (!readable_name(family) || only_style_words(family) ||
      (postscript && family == postscript && family.find('+') == 6))
    return std::nullopt;
  return ProgramFamily{family, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                       (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
}

}  // namespace wendle::standin
