// Real PDFs that nobody here wrote, for the window tests: documents shipped by a Debian package
// that ./dev installs. A test opens a copy in its own folder, since the program may save over the
// file it opened, and reads what the file holds with independent tools (qpdf, pdftotext), never
// with the engine it tests.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace wendle::ui::testing {

struct ShippedPdf {
  std::string_view package;  // in ./dev's package list
  std::string_view path;     // where the package installs it
};

// The gnuplot manual: 311 letter pages set by pdfTeX, in Type 1 fonts that draw by their
// programs' own encodings, with an outline and link annotations; 1.3 MB.
inline constexpr ShippedPdf kGnuplotManual = {"gnuplot-doc", "/usr/share/doc/gnuplot/gnuplot.pdf"};

// libtasn1's manual: 36 letter pages typeset by pdfTeX from Texinfo, in Computer Modern Type 1
// fonts; 0.3 MB.
inline constexpr ShippedPdf kTasn1Manual = {"libtasn1-doc",
                                            "/usr/share/doc/libtasn1-doc/libtasn1.pdf"};

// LuaTeX's reference manual: 324 A4 pages set by LuaTeX and ConTeXt, in TrueType CID fonts;
// 1.8 MB. Its package ships it among TeX Live's documentation.
inline constexpr ShippedPdf kLuatexManual = {"texlive-base",
                                             "/usr/share/doc/texlive-doc/luatex/base/luatex.pdf"};

// The Debian Edu manual for bookworm in Chinese: 98 A4 pages of CJK text and screenshots, set by
// dblatex and xdvipdfmx; 4.2 MB.
inline constexpr ShippedPdf kDebianEduManualZh = {
    "debian-edu-doc-zh-cn", "/usr/share/doc/debian-edu-doc-zh-cn/debian-edu-bookworm-manual.pdf"};

// Where the document is installed. Error "shipped_pdf_missing" (naming the package) when its
// package is not installed.
[[nodiscard]] base::Result<std::filesystem::path> shipped_pdf(const ShippedPdf& pdf);

// A copy of the document in `folder`, under its own file name, writable by the test.
[[nodiscard]] base::Result<std::filesystem::path> copy_of_shipped_pdf(
    const ShippedPdf& pdf, const std::filesystem::path& folder);

}  // namespace wendle::ui::testing
