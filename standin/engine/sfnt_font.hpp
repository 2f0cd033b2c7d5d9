// A font program of the library read as the engine writes text in it: an OpenType or TrueType
// file (an "sfnt": TrueType outlines in 'glyf', or CFF outlines in 'CFF '), one face (the first of
// a collection). What writing needs: the glyph of each character (the Unicode 'cmap'), each
// glyph's advance, the face's metrics for its PDF font descriptor, its PostScript name, and the
// bytes to embed (a collection's first face is cut out into a file of its own).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wendle::standin {

class SfntFont {
 public:
  // The font of `bytes`; none when they are not an sfnt the engine reads (no Unicode cmap, no
  // outlines, a table out of bounds).
  static std::shared_ptr<const SfntFont> read(std::string_view bytes);

  // The glyph that draws `character`; none when the font has none (glyph 0 is no glyph).
  std::optional<std::uint16_t> glyph_of(char32_t character) const;
  // The advance of `glyph` in thousandths of an em.
  double advance(std::uint16_t glyph) const;

  const std::string& postscript_name() const { return postscript_name_; }
  // The family and full names of the 'name' table (UTF-8); empty when it has none.
  const std::string& family_name() const { return family_name_; }
  const std::string& full_name() const { return full_name_; }
  // The program to embed: one face, with its own table directory.
  const std::string& program() const { return program_; }
  // CFF outlines (embedded as an OpenType program) rather than TrueType ones.
  bool cff() const { return cff_; }
  // Metrics in thousandths of an em.
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  double cap_height() const { return cap_height_; }
  const double* bbox() const { return bbox_; }
  double italic_angle() const { return italic_angle_; }
  bool fixed_pitch() const { return fixed_pitch_; }

 private:
  std::string program_;
  std::string postscript_name_;
  std::string family_name_;
  std::string full_name_;
  bool cff_ = false;
  double units_per_em_ = 1000;
  double ascent_ = 800;
  double descent_ = -200;
  double cap_height_ = 700;
  double bbox_[4] = {0, -200, 1000, 800};
  double italic_angle_ = 0;
  bool fixed_pitch_ = false;
  std::map<char32_t, std::uint16_t> glyphs_;
  std::map<std::uint16_t, std::uint16_t> advances_;  // in font units
  std::uint16_t last_advance_ = 0;
};

}  // namespace wendle::standin
