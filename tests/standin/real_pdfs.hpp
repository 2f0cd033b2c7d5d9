// Real PDFs that nobody here wrote, for the engine's tests: made at test time by the tools that
// Debian ships (groff and Ghostscript, cairo through pango-view) or shipped by a Debian package
// (the gnuplot manual, a pdfTeX document), and read back with poppler's and qpdf's command-line
// tools. `./dev` installs every one of them.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/spawn_process.hpp"

namespace wendle::standin_test {

// The gnuplot manual of the gnuplot-doc package: 311 pages of Computer Modern, Type 1 fonts that
// draw by their programs' own encodings.
inline const std::filesystem::path kGnuplotManual = "/usr/share/doc/gnuplot/gnuplot.pdf";

// Runs `program` with `arguments`, its standard output (and error) into `output`; whether it
// ended with status 0 within a minute.
inline bool run_tool(const std::filesystem::path& program, std::vector<std::string> arguments,
                     const std::filesystem::path& output) {
  platform::SpawnRequest request;
  request.program = program;
  request.arguments = std::move(arguments);
  request.stdin_mode = platform::StdioMode::null;
  request.stdout_mode = platform::StdioMode::file;
  request.stderr_mode = platform::StdioMode::file;
  request.output_file = output;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return false;
  auto ended =
      spawned->child.wait_until(std::chrono::steady_clock::now() + std::chrono::minutes(1));
  return ended && *ended && (*ended)->exited_normally() && (*ended)->exit_code() == 0;
}

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The text of page `page` (0-based) of the document as pdftotext reads it.
inline std::string pdftotext_page(const std::filesystem::path& pdf, std::uint32_t page) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + ".txt");
  const std::string number = std::to_string(page + 1);
  if (!run_tool("/usr/bin/pdftotext", {"-f", number, "-l", number, pdf.string(), out.string()},
                pdf.parent_path() / "pdftotext.log")) {
    return {};
  }
  return file_text(out);
}

// Whether `qpdf --check` finds the document sound.
inline bool qpdf_checks(const std::filesystem::path& pdf) {
  return run_tool("/usr/bin/qpdf", {"--check", pdf.string()}, pdf.parent_path() / "check.log");
}

}  // namespace wendle::standin_test
