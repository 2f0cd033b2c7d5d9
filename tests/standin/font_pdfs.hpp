// Documents in the shapes other producers give their fonts, made here where no tool of this
// machine writes them: a gofpdf UTF-8 font, cut down with harfbuzz's subsetter as gofpdf cuts its
// own.
#pragma once

#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "tests/standin/real_pdfs.hpp"

namespace wendle::standin_test {

// A document as gofpdf writes one with a UTF-8 font (`font_file`, named by its file's stem): the
// TrueType program cut down to the glyphs
// the text uses (renumbered, as harfbuzz's subsetter does by default), a composite font over
// Identity-H whose codes are the characters' UTF-16 values, a CIDToGIDMap stream from those codes
// to the subset's glyphs, and a ToUnicode map that takes every code for the character of its own
// value.
inline std::filesystem::path gofpdf_like_pdf(const std::filesystem::path& dir,
                                             const std::filesystem::path& font_file,
                                             const std::u32string& text) {
  const std::string program = file_text(font_file);
  const std::string name = "ABCDEF+" + font_file.stem().string();
  hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  for (char32_t c : text) hb_set_add(hb_subset_input_unicode_set(input), c);
  hb_face_t* cut = hb_subset_or_fail(face, input);
  hb_blob_t* cut_blob = hb_face_reference_blob(cut);
  unsigned cut_size = 0;
  const char* cut_data = hb_blob_get_data(cut_blob, &cut_size);
  const std::string subset(cut_data, cut_size);
  // The subset's glyph of each character, and its advance in thousandths of an em.
  hb_font_t* cut_font = hb_font_create(cut);
  const double units = hb_face_get_upem(cut);
  std::string map(2 * 65536, '\0');
  std::string widths, codes;
  for (char32_t c : std::set<char32_t>(text.begin(), text.end())) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(cut_font, c, &glyph);
    map[2 * c] = static_cast<char>(glyph >> 8);
    map[2 * c + 1] = static_cast<char>(glyph & 0xFF);
    widths +=
        std::to_string(c) + " [" +
        std::to_string(std::lround(hb_font_get_glyph_h_advance(cut_font, glyph) * 1000 / units)) +
        "] ";
  }
  for (char32_t c : text) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
    codes += hex;
  }
  hb_font_destroy(cut_font);
  hb_blob_destroy(cut_blob);
  hb_face_destroy(cut);
  hb_subset_input_destroy(input);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  const auto stream = [](const std::string& dictionary, const std::string& body) {
    return "<< " + dictionary + " /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
           "\nendstream";
  };
  const std::string to_unicode =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n"
      "<</Registry (Adobe)\n/Ordering (UCS)\n/Supplement 0\n>> def\n/CMapName /Adobe-Identity-UCS "
      "def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n1 "
      "beginbfrange\n<0000> <FFFF> <0000>\nendbfrange\nendcmap\nCMapName currentdict /CMap "
      "defineresource pop\nend\nend";
  return written_pdf(
      dir, "gofpdf",
      "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
          " /Encoding /Identity-H /DescendantFonts [6 0 R] /ToUnicode 7 0 R >>",
      "BT /F1 16 Tf 72 720 Td <" + codes + "> Tj ET",
      {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> /FontDescriptor "
           "8 0 R "
           "/DW 540 /W [" +
           widths + "] /CIDToGIDMap 9 0 R >>",
       stream("", to_unicode),
       "<< /Type /FontDescriptor /FontName /" + name +
           " /Flags 32 /FontBBox "
           "[-962 -415 1777 1174] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV "
           "165 "
           "/FontFile2 10 0 R >>",
       stream("", map), stream("/Length1 " + std::to_string(subset.size()), subset)});
}

}  // namespace wendle::standin_test
