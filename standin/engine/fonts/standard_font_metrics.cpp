/*
 * Answers how wide a character is in a standard font by measuring installed substitute faces. A
 * font name is first reduced to an index from 0 to 11, which then selects one table of widths by
 * character. The tables are built together on the first query for a recognised font and kept for
 * the life of the process.
 */
#include "standin/engine/fonts/standard_font_metrics.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <map>
#include <string>
#include <unordered_map>

namespace wendle::standin {
namespace {

constexpr const char* kFolder = "/usr/share/fonts/type1/urw-base35/";
// The order here and in the styles below fixes the table index, and must agree with the numbers
// face_of assigns.
constexpr std::array<const char*, 3> kFamilies = {"NimbusSans", "NimbusRoman", "NimbusMonoPS"};
constexpr std::array<const char*, 4> kStyles = {"Regular", "Bold", "Italic", "BoldItalic"};

using Widths = std::unordered_map<char32_t, double>;

// The advances of every character of the face in `file`; empty when FreeType cannot read it.
Widths widths_of(const std::string& file) {
  Widths out;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
    // The em size is checked because it is the divisor below.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && face->units_per_EM > 0) {
      FT_UInt glyph = 0;
      for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
           c = FT_Get_Next_Char(face, c, &glyph)) {
        // Without scaling the advance stays in font units, so an advance of 1024 in a 2048-unit em
        // becomes 500. A glyph that fails to load gets no entry.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) continue;
        out[static_cast<char32_t>(c)] =
            static_cast<double>(face->glyph->metrics.horiAdvance) * 1000 / face->units_per_EM;
      }
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return out;
}

// The widths of the twelve faces, by family then style, read once.
const std::array<Widths, 12>& all_widths() {
  // Initialisation of a local static runs once, even with concurrent callers. A file that could
  // not be read leaves an empty table, which is not retried.
  static const std::array<Widths, 12> widths = [] {
    std::array<Widths, 12> read;
    for (std::size_t f = 0; f < kFamilies.size(); ++f) {
      for (std::size_t s = 0; s < kStyles.size(); ++s) {
        read[f * 4 + s] = widths_of(std::string(kFolder) + kFamilies[f] + "-" + kStyles[s] + ".t1");
      }
    }
    return read;
  }();
  return widths;
}

// The face `base_font` names, as family * 4 + style; none for another font.
std::optional<std::size_t> face_of(std::string_view base_font) {
  // Only a plus sign at index 6 marks a subset prefix: "ABCDEF+Times-Bold" becomes "Times-Bold".
  if (auto plus = base_font.find('+'); plus == 6) base_font.remove_prefix(7);
  std::size_t family = 0;
  if (base_font.starts_with("Helvetica") || base_font.starts_with("Arial")) {
    family = 0;
  } else if (base_font.starts_with("Times")) {
    family = 1;
  } else if (base_font.starts_with("Courier")) {
    family = 2;
  } else {
    return std::nullopt;
  }
  const bool bold = base_font.find("Bold") != std::string_view::npos;
  const bool italic = base_font.find("Italic") != std::string_view::npos ||
                      base_font.find("Oblique") != std::string_view::npos;
  // Both flags are tested together first, or bold italic would end up as plain italic.
  // "Times-BoldItalic" gives 1 * 4 + 3 = 7, and "Courier-Oblique" 2 * 4 + 2 = 10.
  return family * 4 + (bold && italic ? 3 : italic ? 2 : bold ? 1 : 0);
}

}  // namespace

std::optional<double> standard_glyph_width(std::string_view base_font, char32_t character) {
  const auto face = face_of(base_font);
  // Returning here keeps an unrecognised name from triggering the font reads.
  if (!face) return std::nullopt;
  const Widths& widths = all_widths()[*face];
  auto found = widths.find(character);
  if (found == widths.end()) return std::nullopt;
  return found->second;
}

}  // namespace wendle::standin
