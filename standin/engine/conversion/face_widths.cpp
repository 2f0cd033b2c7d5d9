/*
 * Measures text runs with the fonts of this machine. width_of adds up the advances of a run's
 * characters in ems and scales the sum by the run's size, while face_of finds the face through
 * fontconfig and opens it with FreeType. Faces and advances are kept between calls, so repeated
 * text costs only lookups.
 */
#include "standin/engine/conversion/face_widths.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/utf8.hpp"

namespace wendle::standin {

// Either handle may stay null when its library fails to start. face_of then opens no face and the
// widths are estimates.
struct FaceWidths::Library {
  FT_Library freetype = nullptr;
  FcConfig* config = nullptr;
  Library() {
    if (FT_Init_FreeType(&freetype) != 0) freetype = nullptr;
    config = FcInitLoadConfigAndFonts();
  }
  ~Library() {
    if (config) FcConfigDestroy(config);
    if (freetype) FT_Done_FreeType(freetype);
  }
};

struct FaceWidths::Face {
  FT_Face face = nullptr;
  // Advances in ems, by character.
  std::unordered_map<char32_t, double> advances;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

FaceWidths::FaceWidths() = default;
FaceWidths::~FaceWidths() {
  faces_.clear();  // before the library their faces belong to
}

FaceWidths::Face& FaceWidths::face_of(const TextRun& run) {
  auto& slot = faces_[{run.family, run.bold, run.italic}];
  // The slot is filled before the font is looked for, so a failed search is remembered too and not
  // repeated for this family, weight and slant.
  if (slot) return *slot;
  slot = std::make_unique<Face>();
  // fontconfig reads the machine's fonts once, for the first run measured.
  if (!library_) library_ = std::make_unique<Library>();
  if (!library_->freetype || !library_->config) return *slot;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(run.family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, run.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, run.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(library_->config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(library_->config, pattern, &result);
  FcChar8* file = nullptr;
  int index = 0;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FT_New_Face(library_->freetype, reinterpret_cast<const char*>(file), index, &slot->face) !=
            0 ||
        slot->face->units_per_EM == 0)
      slot->face = nullptr;
  }
  // The file path belongs to the match, so the match can be released only after FreeType has
  // opened the file.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return *slot;
}

double FaceWidths::width_of(const TextRun& run) {
  Face& face = face_of(run);
  double ems = 0;
  for (const char32_t c : base::utf8_code_points(run.text)) {
    auto known = face.advances.find(c);
    if (known == face.advances.end()) {
      // The estimate for a character without a usable glyph: four Latin letters at 10 points count
      // as 4 × 0.5 × 10 = 20 points.
      double advance = c >= 0x2E80 ? 1.0 : 0.5;
      if (face.face) {
        const FT_UInt glyph = FT_Get_Char_Index(face.face, c);
        // Unscaled loading gives the advance in font units: 1229 in a face of 2048 units per em is
        // about 0.6 em.
        if (glyph != 0 && FT_Load_Glyph(face.face, glyph, FT_LOAD_NO_SCALE) == 0)
          advance =
              static_cast<double>(face.face->glyph->metrics.horiAdvance) / face.face->units_per_EM;
      }
      known = face.advances.emplace(c, advance).first;
    }
    ems += known->second;
  }
  return ems * run.size;
}

}  // namespace wendle::standin
