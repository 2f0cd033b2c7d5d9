// A font program of the library read as the engine writes text in it: an OpenType or TrueType
// file (an "sfnt": TrueType outlines in 'glyf', or CFF outlines in 'CFF '), one face (the first of
// a collection unless another is asked for). What writing needs: the glyph of each character (the
// Unicode 'cmap'), each glyph's advance, the face's metrics for its PDF font descriptor, its
// PostScript name, and the bytes to embed (a collection's face is cut out into a file of its own).
// FreeType reads the face; harfbuzz writes the face's own file, which its subsetter then cuts down.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct hb_blob_t;

namespace wendle::standin {

class SfntFont {
 public:
  // The font of `bytes`; none when they are not an sfnt the engine reads (no Unicode cmap, no
  // outlines, tables FreeType cannot read).
  static std::shared_ptr<const SfntFont> read(std::string_view bytes, std::size_t face = 0);
  // How many faces `bytes` hold: those of a collection, else 1.
  static std::size_t face_count(std::string_view bytes);

  // The glyph that draws `character`; none when the font has none (glyph 0 is no glyph).
  std::optional<std::uint16_t> glyph_of(char32_t character) const;
  // The advance of `glyph` in thousandths of an em.
  double advance(std::uint16_t glyph) const;
  // The code a composite font over this program writes for `glyph`: its CID when the outlines are
  // a CID-keyed CFF font (whose charset leads from CIDs to glyphs), else the glyph id itself.
  std::uint16_t code(std::uint16_t glyph) const;

  const std::string& postscript_name() const { return postscript_name_; }
  // The family and full names of the 'name' table (UTF-8); empty when it has none.
  const std::string& family_name() const { return family_name_; }
  const std::string& full_name() const { return full_name_; }
  // The face as a file of its own, with its own table directory.
  std::string_view program() const;
  // The program a PDF font embeds: the face for TrueType outlines, the bare CFF font program of
  // its 'CFF ' table for CFF ones (which readers then take by CID, as a composite font's codes
  // are meant).
  std::string_view embedded_program() const { return cff_ ? cff_table_ : program(); }
  // CFF outlines rather than TrueType ones.
  bool cff() const { return cff_; }
  // CFF outlines whose glyphs are named rather than CID-keyed: a composite font's codes are then
  // their glyph ids, which a subset must keep.
  bool named_cff_glyphs() const { return cff_ && cids_.empty(); }
  // Metrics in thousandths of an em.
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  double cap_height() const { return cap_height_; }
  const double* bbox() const { return bbox_; }
  double italic_angle() const { return italic_angle_; }
  bool fixed_pitch() const { return fixed_pitch_; }

 private:
  struct BlobRelease {
    void operator()(hb_blob_t* blob) const;
  };
  using Blob = std::unique_ptr<hb_blob_t, BlobRelease>;

  Blob program_;
  Blob cff_blob_;               // the 'CFF ' table of program_, which it holds a reference of
  std::string_view cff_table_;  // its bytes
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
  std::vector<std::uint16_t> advances_;  // in font units, by glyph id
  std::vector<std::uint16_t> cids_;      // by glyph id; empty unless CID-keyed
};

}  // namespace wendle::standin
