// The PDFs that Word conversions are tried on, and python-docx's reading of what they become.
// Real documents nobody here wrote: a TeX manual (libtasn1's, typeset by pdfTeX from Texinfo,
// package libtasn1-doc) and a Chinese one (the Debian Reference in Simplified Chinese, typeset by
// XeTeX through dblatex, package debian-reference-zh-cn), both installed by ./dev; and two made
// at test time by Debian's tools: a report with a ruled table (groff's tbl) and a colour picture
// (an EPS of Ghostscript's), and a page of line drawing only (Ghostscript).
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/build_paths.hpp"
#include "tests/support/run_tool.hpp"

namespace wendle::standin_test {

inline const std::filesystem::path kTexManual = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
inline const std::filesystem::path kChineseManual =
    "/usr/share/debian-reference/debian-reference.zh-cn.pdf";
// The AMSFonts guide (texlive-base): its tables of extra symbols set in aligned columns, with
// no rule.
inline const std::filesystem::path kSymbolTables =
    "/usr/share/doc/texlive-doc/fonts/amsfonts/amsfndoc.pdf";
// A two-column paper of TUGboat's set by TeX in Computer Modern (dvipdfmx's specials, typeset by
// dvipdfmx) and slides made with Quartz (a talk on dvipdfmx), both of texlive-base.
inline const std::filesystem::path kTwoColumnPaper =
    "/usr/share/doc/texlive-doc/dvipdfmx/dvipdfmx-special.pdf";
inline const std::filesystem::path kSlides = "/usr/share/doc/texlive-doc/dvipdfmx/tug2005.pdf";
// TeX Live's guide (texlive-base), whose table of contents sets its chapters' page numbers after
// a gap and its sections' after dots.
inline const std::filesystem::path kTexLiveGuide =
    "/usr/share/doc/texlive-doc/texlive/texlive-en/texlive-en.pdf";
// BibTeX's manual (texlive-base), whose logo's lowered "E" reaches below the lines it stands in.
inline const std::filesystem::path kBibtexManual =
    "/usr/share/doc/texlive-doc/bibtex/base/btxdoc.pdf";
// Web2c's manual (texlive-base), typeset by pdfTeX from Texinfo, whose paragraphs stand a little
// further apart than their lines.
inline const std::filesystem::path kWeb2cManual = "/usr/share/doc/texlive-doc/web2c/web2c.pdf";
// The pdfTeX manual (texlive-base), whose prose names keys and commands in a typewriter face that
// stands taller than the prose's letters.
inline const std::filesystem::path kPdftexManual =
    "/usr/share/doc/texlive-doc/pdftex/manual/pdftex-a.pdf";
// TeX Live's build notes (texlive-base), whose table of contents has a title too long for its line.
inline const std::filesystem::path kTexLiveBuild =
    "/usr/share/doc/texlive-doc/texlive/tlbuild/tlbuild.pdf";

// One page of groff's: a heading, a paragraph, a ruled table of three columns and four rows,
// a picture of 48 x 48 colour pixels an inch wide, and a closing line.
inline std::filesystem::path inventory_pdf(const std::filesystem::path& dir) {
  std::string pixels;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      for (int value : {x * 5, y * 5, (x + y) * 2}) {
        pixels += kHex[(value >> 4) & 15];
        pixels += kHex[value & 15];
      }
    }
    pixels += '\n';
  }
  std::ofstream(dir / "chart.ps") << "%!PS\n72 72 scale\n48 48 8 [48 0 0 -48 0 48] {<" << pixels
                                  << ">} false 3 colorimage\nshowpage\n";
  const auto eps = dir / "chart.eps";
  if (!test::run_tool("/usr/bin/gs",
                      {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=eps2write",
                       "-sOutputFile=" + eps.string(), (dir / "chart.ps").string()},
                      dir / "eps.log"))
    return {};
  std::ofstream(dir / "inventory.tr")
      << ".ft HB\nInventory report\n.ft R\n.sp\nThe parts kept in the store room are listed in "
         "the table below, and the picture shows the colour chart that the labels use. The counts "
         "are those of the last stock taking; parts that were moved since then keep the shelf "
         "they had, and the store keeper writes each change into the book by the door before "
         "the end of the day, so that the next count finds every part where the book says.\n.sp\n"
         ".TS\nallbox;\nl l n.\nPart\tShelf\tCount\nBolts\tA1\t120\nNuts\tA2\t340\nWashers\tB1\t75"
         "\n.TE\n.sp\n.PSPIC "
      << eps.string()
      << " 1i 1i\n.sp\nEvery count was taken at the end of the month. Parts that run short are "
         "ordered on the first working day of the next month, and the order is written on the "
         "card that hangs beside the shelf.\n";
  const auto postscript = dir / "inventory.ps";
  const auto pdf = dir / "inventory.pdf";
  if (!test::run_tool("/usr/bin/groff", {"-t", "-Tps", (dir / "inventory.tr").string()},
                      postscript) ||
      !test::run_tool("/usr/bin/ps2pdf", {postscript.string(), pdf.string()}, dir / "ps2pdf.log"))
    return {};
  return pdf;
}

// One page of groff's: a paragraph, a table of figures set without rules in a column of names and
// three of numbers aligned at their right edges (tbl's "r"), whose widths differ from row to row,
// and a closing line.
inline std::filesystem::path figures_pdf(const std::filesystem::path& dir) {
  std::ofstream(dir / "figures.tr")
      << "The table below gives the count of each part on the shelves at the end of the month, "
         "the parts ordered since and the parts used, as the store keeper wrote them into the "
         "book by the door.\n.sp\n.TS\ntab(@);\nl r r r.\nPart@In store@Ordered@Used\n"
         "Bolts@1250@80@1175\nNuts@340@1200@96\nWashers@75@15@8\nScrews@12480@600@10125\n"
         "Rivets@9@2500@730\n.TE\n.sp\nEvery count was taken at the end of the month.\n";
  const auto postscript = dir / "figures.ps";
  const auto pdf = dir / "figures.pdf";
  if (!test::run_tool("/usr/bin/groff", {"-t", "-Tps", (dir / "figures.tr").string()},
                      postscript) ||
      !test::run_tool("/usr/bin/ps2pdf", {postscript.string(), pdf.string()}, dir / "ps2pdf.log"))
    return {};
  return pdf;
}

// The PDF ps2pdf makes of `postscript`, written as `name`.ps in `dir`; empty when it fails.
inline std::filesystem::path pdf_of_postscript(const std::filesystem::path& dir,
                                               const std::string& name,
                                               const std::string& postscript) {
  const auto source = dir / (name + ".ps");
  std::ofstream(source) << postscript;
  const auto pdf = dir / (name + ".pdf");
  if (!test::run_tool("/usr/bin/ps2pdf", {source.string(), pdf.string()}, dir / (name + ".log")))
    return {};
  return pdf;
}

// A page of four lines in URW's clones of PostScript faces that Ghostscript embeds under their
// own names (fonts-urw-base35): Palatino's, New Century Schoolbook's bold italic, Bookman's
// light italic and Zapf Chancery's medium italic.
inline std::filesystem::path urw_faces_pdf(const std::filesystem::path& dir) {
  return pdf_of_postscript(
      dir, "faces",
      "%!PS\n/P052-Roman findfont 14 scalefont setfont 72 700 moveto (The garden wall was built "
      "of old stone) show\n/C059-BdIta findfont 14 scalefont setfont 72 660 moveto (and the gate "
      "was painted green) show\n/URWBookman-LightItalic findfont 14 scalefont setfont 72 620 "
      "moveto (every spring the roses climbed it) show\n/Z003-MediumItalic findfont 14 scalefont "
      "setfont 72 580 moveto (while the bees worked the flowers) show\nshowpage\n");
}

// A page that draws curves and lines and holds no text or image.
inline std::filesystem::path drawing_pdf(const std::filesystem::path& dir) {
  return pdf_of_postscript(dir, "drawing",
                           "%!PS\n4 setlinewidth\n100 100 moveto 300 500 400 200 500 600 curveto "
                           "stroke\n100 700 moveto 500 300 lineto stroke\nshowpage\n");
}

// python-docx's reading of `docx` (tests/support/word_check.py); given `pdf`, with the likeness
// of its text to pdftotext's of pages `first` to `last`. Null when python-docx cannot open it.
inline nlohmann::json word_report(const std::filesystem::path& docx,
                                  const std::filesystem::path& pdf = {}, int first = 0,
                                  int last = 0) {
  std::vector<std::string> arguments = {build_paths::word_check_script(), docx.string()};
  if (!pdf.empty()) {
    arguments.insert(arguments.end(), {pdf.string(), std::to_string(first), std::to_string(last)});
  }
  const auto out = docx.string() + ".json";
  if (!test::run_tool("/usr/bin/python3", arguments, out)) return nullptr;
  std::ifstream in(out);
  return nlohmann::json::parse(in, nullptr, false);
}

// How the text lines of `pdf` (its pages `first` to `last`, all of them by default) lie:
// office_check.py's report ({"pages", "lines", "overlaps", "examples"}), null when it cannot read
// it.
inline nlohmann::json line_report(const std::filesystem::path& pdf, int first = 0, int last = 0) {
  std::vector<std::string> arguments = {build_paths::office_check_script(), pdf.string()};
  if (first > 0) arguments.insert(arguments.end(), {std::to_string(first), std::to_string(last)});
  const auto out = pdf.string() + ".lines.json";
  if (!test::run_tool("/usr/bin/python3", arguments, out)) return nullptr;
  std::ifstream in(out);
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace wendle::standin_test
