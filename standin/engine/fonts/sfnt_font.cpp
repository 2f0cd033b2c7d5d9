#include "standin/engine/fonts/sfnt_font.hpp"

#include <ft2build.h>
#include <hb.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_CID_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_SFNT_NAMES_H

#include <algorithm>
#include <vector>

#include "base/utf8.hpp"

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

template <typename T, void (*destroy)(T*)>
struct Release {
  void operator()(T* object) const { destroy(object); }
};
using HbBlob = std::unique_ptr<hb_blob_t, Release<hb_blob_t, hb_blob_destroy>>;
using HbFace = std::unique_ptr<hb_face_t, Release<hb_face_t, hb_face_destroy>>;

// The blob of `bytes`, which it borrows: they outlive it.
HbBlob borrowed_blob(std::string_view bytes) {
  return HbBlob(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                               HB_MEMORY_MODE_READONLY, nullptr, nullptr));
}

// The forms of file the engine writes in: a TrueType or OpenType font, or a collection of them.
// Both libraries read more (harfbuzz a Mac resource fork, FreeType WOFF, whose decoded tables it
// keeps to itself), which the engine has no way to embed.
bool sfnt_signature(std::string_view bytes) {
  const std::string_view tag = bytes.substr(0, 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

// The length of table `tag`, 0 when the face has none.
FT_ULong table_length(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return 0;
  return length;
}

bool is_unicode(FT_CharMap charmap) {
  return charmap->platform_id == TT_PLATFORM_APPLE_UNICODE ||
         (charmap->platform_id == TT_PLATFORM_MICROSOFT &&
          (charmap->encoding_id == TT_MS_ID_UNICODE_CS || charmap->encoding_id == TT_MS_ID_UCS_4));
}

// The characters `charmap` draws, with their glyphs.
std::map<char32_t, std::uint16_t> glyphs_through(FT_Face face, FT_CharMap charmap) {
  std::map<char32_t, std::uint16_t> glyphs;
  if (FT_Set_Charmap(face, charmap) != 0) return glyphs;
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
       c = FT_Get_Next_Char(face, c, &glyph)) {
    if (c > 0x10FFFF || glyph > 0xFFFF) continue;
    glyphs.emplace_hint(glyphs.end(), static_cast<char32_t>(c), static_cast<std::uint16_t>(glyph));
  }
  return glyphs;
}

// The glyphs of the font's Unicode cmap: its first full-repertoire subtable (format 12) when
// that draws any, else its first Basic Multilingual Plane one (format 4).
std::map<char32_t, std::uint16_t> unicode_glyphs(FT_Face face) {
  FT_CharMap full = nullptr;
  FT_CharMap bmp = nullptr;
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap charmap = face->charmaps[i];
    if (!is_unicode(charmap)) continue;
    const FT_Long format = FT_Get_CMap_Format(charmap);
    if (format == 12 && !full) full = charmap;
    if (format == 4 && !bmp) bmp = charmap;
  }
  std::map<char32_t, std::uint16_t> glyphs;
  if (full) glyphs = glyphs_through(face, full);
  if (glyphs.empty() && bmp) glyphs = glyphs_through(face, bmp);
  return glyphs;
}

// The text of a name record, whose bytes FreeType gives as the table holds them: UTF-16 from a
// Unicode or Windows record, else taken as ASCII.
std::string name_record_text(const FT_SfntName& record) {
  const bool wide = record.platform_id == TT_PLATFORM_MICROSOFT ||
                    record.platform_id == TT_PLATFORM_APPLE_UNICODE;
  std::string text;
  const FT_UInt step = wide ? 2 : 1;
  for (FT_UInt k = 0; k + step <= record.string_len; k += step) {
    char32_t c = wide ? static_cast<char32_t>((record.string[k] << 8) | record.string[k + 1])
                      : record.string[k];
    if (!wide && c >= 0x80) c = '?';
    if (wide && c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a pair is rare in names
    base::append_utf8(text, c);
  }
  return text;
}

// The text of the face's first record of name `id` that gives any; empty when it has none.
std::string name_text(FT_Face face, FT_UShort id) {
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName record{};
    if (FT_Get_Sfnt_Name(face, i, &record) != 0 || record.name_id != id) continue;
    std::string text = name_record_text(record);
    if (!text.empty()) return text;
  }
  return {};
}

// A PostScript name is printable ASCII without the PDF name delimiters.
std::string postscript_name_of(FT_Face face) {
  std::string out;
  for (char c : name_text(face, TT_NAME_ID_PS_NAME)) {
    if (c > 32 && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
      out.push_back(c);
  }
  return out;
}

// The CID of every glyph when the face's outlines are a CID-keyed CFF font; else empty.
std::vector<std::uint16_t> glyph_cids(FT_Face face) {
  FT_Bool cid_keyed = 0;
  if (FT_Get_CID_Is_Internally_CID_Keyed(face, &cid_keyed) != 0 || !cid_keyed) return {};
  std::vector<std::uint16_t> cids(static_cast<std::size_t>(face->num_glyphs));
  for (FT_UInt glyph = 0; glyph < cids.size(); ++glyph) {
    FT_UInt cid = 0;
    if (FT_Get_CID_From_Glyph_Index(face, glyph, &cid) != 0) return {};
    cids[glyph] = static_cast<std::uint16_t>(cid);
  }
  return cids;
}

// The advance of every glyph in font units.
std::vector<std::uint16_t> glyph_advances(FT_Face face) {
  std::vector<FT_Fixed> advances(static_cast<std::size_t>(face->num_glyphs));
  if (advances.empty() || FT_Get_Advances(face, 0, static_cast<FT_UInt>(advances.size()),
                                          FT_LOAD_NO_SCALE, advances.data()) != 0)
    return {};
  std::vector<std::uint16_t> out(advances.size());
  std::transform(advances.begin(), advances.end(), out.begin(),
                 [](FT_Fixed units) { return static_cast<std::uint16_t>(units); });
  return out;
}

// Face `index` of `bytes` as a file of its own: its tables in tag order under a table directory
// of their own.
HbBlob face_file(std::string_view bytes, unsigned index) {
  HbBlob source = borrowed_blob(bytes);
  HbFace face(hb_face_create(source.get(), index));
  HbFace builder(hb_face_builder_create());
  std::vector<hb_tag_t> tags(hb_face_get_table_tags(face.get(), 0, nullptr, nullptr));
  auto count = static_cast<unsigned>(tags.size());
  hb_face_get_table_tags(face.get(), 0, &count, tags.data());
  tags.resize(count);
  for (hb_tag_t tag : tags) {
    HbBlob table(hb_face_reference_table(face.get(), tag));
    hb_face_builder_add_table(builder.get(), tag, table.get());
  }
  // The tables' bytes follow one another in the order of their tags, as in their directory.
  std::sort(tags.begin(), tags.end());
  tags.push_back(HB_TAG_NONE);
  hb_face_builder_sort_tables(builder.get(), tags.data());
  // The builder copies the tables out of `bytes` into the blob it makes.
  return HbBlob(hb_face_reference_blob(builder.get()));
}

}  // namespace

void SfntFont::BlobRelease::operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }

std::size_t SfntFont::face_count(std::string_view bytes) {
  HbBlob blob = borrowed_blob(bytes);
  // Bytes that are no collection are taken as one face, which reading then accepts or refuses.
  return std::max(1u, hb_face_count(blob.get()));
}

std::shared_ptr<const SfntFont> SfntFont::read(std::string_view bytes, std::size_t face) {
  if (!sfnt_signature(bytes) || face >= face_count(bytes)) return nullptr;
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return nullptr;
  Library library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(face),
                         &raw_face) != 0)
    return nullptr;
  Face ft(raw_face);
  const bool cff = table_length(ft.get(), TTAG_CFF) > 0;
  if (!FT_IS_SFNT(ft.get()) || table_length(ft.get(), TTAG_head) < 54 ||
      table_length(ft.get(), TTAG_hhea) < 36 || (!cff && table_length(ft.get(), TTAG_glyf) == 0))
    return nullptr;

  auto font = std::make_shared<SfntFont>();
  font->glyphs_ = unicode_glyphs(ft.get());
  if (font->glyphs_.empty()) return nullptr;
  font->cff_ = cff;
  if (cff) font->cids_ = glyph_cids(ft.get());
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_HEAD));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_HHEA));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_POST));
  if (!head || !hhea) return nullptr;
  font->units_per_em_ = std::max<FT_UShort>(16, head->Units_Per_EM);
  const double scale = 1000.0 / font->units_per_em_;
  font->bbox_[0] = head->xMin * scale;
  font->bbox_[1] = head->yMin * scale;
  font->bbox_[2] = head->xMax * scale;
  font->bbox_[3] = head->yMax * scale;
  font->ascent_ = hhea->Ascender * scale;
  font->descent_ = hhea->Descender * scale;
  font->cap_height_ = font->ascent_ * 0.7;
  if (os2 && os2->version >= 2) font->cap_height_ = os2->sCapHeight * scale;
  if (post) {
    font->italic_angle_ = static_cast<double>(post->italicAngle) / 65536.0;
    font->fixed_pitch_ = post->isFixedPitch != 0;
  }
  font->advances_ = glyph_advances(ft.get());
  font->postscript_name_ = postscript_name_of(ft.get());
  if (font->postscript_name_.empty()) font->postscript_name_ = "LibraryFont";
  font->family_name_ = name_text(ft.get(), TT_NAME_ID_TYPOGRAPHIC_FAMILY);
  if (font->family_name_.empty()) font->family_name_ = name_text(ft.get(), TT_NAME_ID_FONT_FAMILY);
  font->full_name_ = name_text(ft.get(), TT_NAME_ID_FULL_NAME);
  if (font->full_name_.empty()) font->full_name_ = font->family_name_;

  font->program_ = Blob(face_file(bytes, static_cast<unsigned>(face)).release());
  if (cff) {
    HbFace own(hb_face_create(font->program_.get(), 0));
    font->cff_blob_ = Blob(hb_face_reference_table(own.get(), hb_tag_from_string("CFF ", 4)));
    unsigned length = 0;
    const char* data = hb_blob_get_data(font->cff_blob_.get(), &length);
    font->cff_table_ = std::string_view(data, length);
  }
  return font;
}

std::string_view SfntFont::program() const {
  unsigned length = 0;
  const char* data = hb_blob_get_data(program_.get(), &length);
  return {data, length};
}

std::optional<std::uint16_t> SfntFont::glyph_of(char32_t character) const {
  auto found = glyphs_.find(character);
  if (found == glyphs_.end()) return std::nullopt;
  return found->second;
}

std::uint16_t SfntFont::code(std::uint16_t glyph) const {
  return glyph < cids_.size() ? cids_[glyph] : glyph;
}

double SfntFont::advance(std::uint16_t glyph) const {
  // Glyphs past the last full metric share its advance, as 'hmtx' says; FreeType gives that
  // advance to every glyph of the face, and the engine to any glyph past them too.
  const std::uint16_t units = glyph < advances_.size() ? advances_[glyph]
                              : advances_.empty()      ? 0
                                                       : advances_.back();
  return units * 1000.0 / units_per_em_;
}

}  // namespace wendle::standin
