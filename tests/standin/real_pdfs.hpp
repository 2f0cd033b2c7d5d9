// Real PDFs that nobody here wrote, for the engine's tests: made at test time by the tools that
// Debian ships (groff and Ghostscript, cairo through pango-view) or shipped by a Debian package
// (the gnuplot manual, a pdfTeX document), and read back with poppler's and qpdf's command-line
// tools. `./dev` installs every one of them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <qpdf/QPDF.hh>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.hpp"
#include "tests/support/pdf_of_objects.hpp"
#include "tests/support/run_tool.hpp"

namespace wendle::standin_test {

// The gnuplot manual of the gnuplot-doc package: 311 pages of Computer Modern, Type 1 fonts that
// draw by their programs' own encodings.
inline const std::filesystem::path kGnuplotManual = "/usr/share/doc/gnuplot/gnuplot.pdf";

using test::run_tool;

// A page cut from a real PDF, kept with the tests (see tests/standin/fixtures/README.md).
inline std::filesystem::path fixture_pdf(const std::string& name) {
  return std::filesystem::path(build_paths::build_folder()) / "tests/standin/fixtures" / name;
}

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A one-page document written here with a correct cross-reference table, for the font kinds no
// tool of this machine writes: its page shows `content` with the font of `font` (a dictionary)
// as /F1; `extra` are further objects, numbered from 6 on, that the font may refer to.
inline std::filesystem::path written_pdf(const std::filesystem::path& dir, const std::string& name,
                                         const std::string& font, const std::string& content,
                                         const std::vector<std::string>& extra = {}) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> "
      ">> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      font};
  objects.insert(objects.end(), extra.begin(), extra.end());
  const auto path = dir / (name + ".pdf");
  std::ofstream(path, std::ios::binary) << test::pdf_of_objects(objects);
  return path;
}

// A Type 3 font of three glyphs (H, I and a space, each a glyph procedure of filled boxes) in a
// 1000-unit glyph space, showing "HI IH".
inline std::filesystem::path type3_pdf(const std::filesystem::path& dir) {
  const auto procedure = [](const std::string& body) {
    return "<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream";
  };
  return written_pdf(
      dir, "type3",
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 700] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /H 6 0 R /I 7 0 R /space 8 0 R >> /Encoding << /Type /Encoding /Differences "
      "[32 /space 72 /H 73 /I] >> /FirstChar 32 /LastChar 73 /Widths [300 0 0 0 0 0 0 0 0 0 0 0 "
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 600 300] /Resources << >> >>",
      "BT /F1 24 Tf 72 720 Td (HI IH) Tj ET",
      {procedure("600 0 0 0 600 700 d1 50 0 100 700 re 450 0 100 700 re 50 300 500 100 re f"),
       procedure("300 0 0 0 300 700 d1 100 0 100 700 re f"), procedure("300 0 d0")});
}

// A composite font that names the predefined CMap UniGB-UCS2-H (its codes are the characters'
// UCS-2 values) over the Adobe-GB1 collection, the font program left to the reader, as older
// Chinese documents have it; showing "中文 汉字".
inline std::filesystem::path predefined_cmap_pdf(const std::filesystem::path& dir) {
  return written_pdf(
      dir, "unigb",
      "<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /UniGB-UCS2-H "
      "/DescendantFonts [6 0 R] >>",
      "BT /F1 24 Tf 72 720 Td <4E2D658700206C495B57> Tj ET",
      {"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light /CIDSystemInfo << /Registry "
       "(Adobe) /Ordering (GB1) /Supplement 4 >> /FontDescriptor 7 0 R /DW 1000 >>",
       "<< /Type /FontDescriptor /FontName /STSong-Light /Flags 6 /FontBBox [-25 -254 1000 880] "
       "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 880 /StemV 93 >>"});
}

// A page whose words a reader reads across the way they are drawn: "avoided" hyphenated at a
// line's end ("We avoi-" / "ded it."), the LaTeX logo set as TeX sets it (the A smaller and
// raised, the E lowered, each letter placed by a Tm of its own), and the Persian word "سلام"
// drawn left to right in Arabic presentation forms (named uniFEE1 uniFE8E uniFEE0 uniFEB3 in the
// font's encoding), as a reader's layout has it before putting it in logical order. Every glyph
// of the font is half an em wide.
inline std::filesystem::path reading_pdf(const std::filesystem::path& dir) {
  std::string widths;
  for (int code = 32; code <= 131; ++code) widths += " 500";
  return written_pdf(
      dir, "reading",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
      "/WinAnsiEncoding /Differences [128 /uniFEE1 /uniFE8E /uniFEE0 /uniFEB3] >> "
      "/FirstChar 32 /LastChar 131 /Widths [" +
          widths + "] >>",
      "BT /F1 12 Tf 72 720 Td (We avoi-) Tj 0 -14 Td (ded it.) Tj ET\n"
      "BT /F1 12 Tf 72 660 Td (The L) Tj /F1 8.4 Tf 1 0 0 1 99 662.6 Tm (A) Tj "
      "/F1 12 Tf 1 0 0 1 103.2 660 Tm (T) Tj 1 0 0 1 108.6 657.4 Tm (E) Tj "
      "1 0 0 1 114.6 660 Tm (X) Tj ( logo) Tj ET\n"
      "BT /F1 12 Tf 72 600 Td <80818283> Tj ET");
}

// Two pages that draw text through form XObjects, as assembled and imposed pages do: page 1
// shows "Page one" of its own and, moved by a cm and the form's /Matrix, the form /Fm1, whose
// text "Hello form" is followed by a nested form /Inner (drawn at twice the size, without
// resources of its own) showing "Nested words"; page 2 draws /Fm1 as well, at another place.
inline std::filesystem::path form_pdf(const std::filesystem::path& dir) {
  const auto stream = [](const std::string& dictionary, const std::string& body) {
    return "<< " + dictionary + " /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
           "\nendstream";
  };
  const std::string form_resources = "/Resources << /XObject << /Fm1 6 0 R >> >>";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 8 0 R >> "
      "/XObject << /Fm1 6 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] " + form_resources +
          " /Contents 7 0 R >>",
      stream("", "BT /F1 12 Tf 72 760 Td (Page one) Tj ET q 1 0 0 1 100 500 cm /Fm1 Do Q"),
      stream("/Type /XObject /Subtype /Form /BBox [0 0 400 200] /Matrix [1 0 0 1 0 50] "
             "/Resources << /Font << /F1 8 0 R >> /XObject << /Inner 9 0 R >> >>",
             "BT /F1 14 Tf 0 100 Td (Hello form) Tj ET /Inner Do"),
      stream("", "q 1 0 0 1 50 200 cm /Fm1 Do Q"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [2 0 0 2 0 0]",
             "BT /F1 10 Tf 0 10 Td (Nested words) Tj ET"),
  };
  const auto path = dir / "forms.pdf";
  std::ofstream(path, std::ios::binary) << test::pdf_of_objects(objects);
  return path;
}

// troff's text set in Times and Helvetica by groff's PostScript device, made a PDF by Ghostscript:
// embedded Type 1 subsets with the WinAnsi encoding named.
inline std::filesystem::path groff_pdf(const std::filesystem::path& dir, const std::string& text) {
  const auto source = dir / "groff.tr";
  std::ofstream(source) << ".ft HB\nGroff test page\n.ft R\n.sp\n" << text << "\n";
  const auto postscript = dir / "groff.ps";
  const auto pdf = dir / "groff.pdf";
  if (!run_tool("/usr/bin/groff", {"-Tps", source.string()}, postscript)) return {};
  if (!run_tool("/usr/bin/ps2pdf", {postscript.string(), pdf.string()}, dir / "ps2pdf.log")) {
    return {};
  }
  return pdf;
}

// One line of `text` in `font` set by pango and written by cairo: a TrueType font with the
// WinAnsi encoding for Latin text, a CID-keyed font (Identity-H with a ToUnicode map) for
// Chinese, as every document cairo writes has them.
inline std::filesystem::path cairo_pdf(const std::filesystem::path& dir, const std::string& name,
                                       const std::string& font, const std::string& text) {
  const auto pdf = dir / (name + ".pdf");
  if (!run_tool("/usr/bin/pango-view",
                {"--no-display", "--output=" + pdf.string(), "--font=" + font, "--text=" + text},
                dir / (name + ".log"))) {
    return {};
  }
  return pdf;
}

// A page that is one grey image and no text, written by Ghostscript.
inline std::filesystem::path image_pdf(const std::filesystem::path& dir) {
  const auto postscript = dir / "image.ps";
  std::ofstream(postscript) << "%!PS\n72 500 translate 200 200 scale\n"
                               "4 4 8 [4 0 0 -4 0 4] {<004080c04080c0ff80c0ff80c0ff4080>}"
                               " image\nshowpage\n";
  const auto pdf = dir / "image.pdf";
  if (!run_tool("/usr/bin/ps2pdf", {postscript.string(), pdf.string()}, dir / "image.log")) {
    return {};
  }
  return pdf;
}

// The text of page `page` (0-based) of the document as pdftotext reads it: laid out as on the
// page, or (`raw`) in the order the content draws it, as text across the page's diagonal reads.
// The text file goes to `folder` (by default the document's own).
inline std::string pdftotext_page(const std::filesystem::path& pdf, std::uint32_t page,
                                  bool raw = false, std::filesystem::path folder = {}) {
  if (folder.empty()) folder = pdf.parent_path();
  const auto out = folder / (pdf.stem().string() + ".txt");
  const std::string number = std::to_string(page + 1);
  std::vector<std::string> arguments = {"-f", number, "-l", number, pdf.string(), out.string()};
  if (raw) arguments.insert(arguments.begin(), "-raw");
  if (!run_tool("/usr/bin/pdftotext", arguments, folder / "pdftotext.log")) return {};
  return file_text(out);
}

// Whether `qpdf --check` finds the document sound.
inline bool qpdf_checks(const std::filesystem::path& pdf) {
  return run_tool("/usr/bin/qpdf", {"--check", pdf.string()}, pdf.parent_path() / "check.log");
}

// A page rendered by pdftoppm in grey at 72 dots an inch, so that a pixel is a point of the
// page, from its top left.
struct GreyPage {
  int width = 0;
  int height = 0;
  std::string pixels;  // a byte a pixel, row by row, 0 black

  // The pixels of the box (left, top, right, bottom, in points) darker than `below`.
  int ink(int left, int top, int right, int bottom, unsigned char below = 128) const {
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
      for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
        if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) < below)
          ++count;
      }
    }
    return count;
  }
};

// Page `page` (0-based) of the document; an empty page when pdftoppm fails.
inline GreyPage rendered_page(const std::filesystem::path& pdf, std::uint32_t page) {
  const auto base = pdf.parent_path() / (pdf.stem().string() + "-page");
  const std::string number = std::to_string(page + 1);
  if (!run_tool("/usr/bin/pdftoppm",
                {"-gray", "-r", "72", "-f", number, "-l", number, "-singlefile", pdf.string(),
                 base.string()},
                pdf.parent_path() / "pdftoppm.log")) {
    return {};
  }
  // A binary PGM: "P5", width, height, the largest value (255), one white-space byte, pixels.
  std::istringstream in(file_text(base.string() + ".pgm"));
  std::string magic;
  GreyPage out;
  int largest = 0;
  in >> magic >> out.width >> out.height >> largest;
  in.get();
  if (magic != "P5" || largest != 255) return {};
  out.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (out.pixels.size() != static_cast<std::size_t>(out.width) * out.height) return {};
  return out;
}

// The fonts of a document as qpdf reads them: the font programs embedded (their streams, their
// bytes) and the fonts drawn from no program in the file (a font other than a Type 3 or Type 0
// one without FontFile, FontFile2 or FontFile3 in its descriptor), by base font name.
struct DocumentFonts {
  int programs = 0;
  std::size_t program_bytes = 0;
  std::vector<std::string> unembedded;
};

inline DocumentFonts document_fonts(const std::string& bytes) {
  QPDF pdf;
  pdf.processMemoryFile("fonts", bytes.data(), bytes.size());
  DocumentFonts out;
  for (auto& object : pdf.getAllObjects()) {
    if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font")) continue;
    auto subtype = object.getKey("/Subtype");
    if (subtype.isNameAndEquals("/Type0") || subtype.isNameAndEquals("/Type3")) continue;
    auto descriptor = object.getKey("/FontDescriptor");
    QPDFObjectHandle program = QPDFObjectHandle::newNull();
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
      if (descriptor.isDictionary() && descriptor.getKey(key).isStream())
        program = descriptor.getKey(key);
    }
    if (program.isNull()) {
      auto name = object.getKey("/BaseFont");
      out.unembedded.push_back(name.isName() ? name.getName() : "(unnamed)");
      continue;
    }
    ++out.programs;
    out.program_bytes += program.getRawStreamData()->getSize();
  }
  return out;
}

}  // namespace wendle::standin_test
