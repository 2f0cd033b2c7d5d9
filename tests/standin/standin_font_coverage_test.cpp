// Edits of text in the fonts real producers write (groff through Ghostscript, gofpdf, ReportLab,
// a standard font left to the reader): every character some font can show is written, in the
// unit's own font where it draws it, else in the installed font that stands for it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "base/sha256.hpp"
#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/standin/font_pdfs.hpp"
#include "tests/standin/real_pdf_session.hpp"
#include "tests/standin/real_pdfs.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;

class StandInFontCoverage : public test_support::RealPdfSessionTest {};

// A man page set by groff and made a PDF by Ghostscript: its header line, "QPDF(1)" at both ends
// and the section's name in the middle, is one string spread by word spacing.
std::filesystem::path man_page_pdf(const std::filesystem::path& dir) {
  const auto source = dir / "qpdf.1";
  std::ofstream(source) << ".TH QPDF 1 \"2024\" \"qpdf 11\" \"User Commands\"\n.SH NAME\n"
                           "qpdf \\- PDF transformation software\n";
  const auto postscript = dir / "man.ps";
  const auto pdf = dir / "man.pdf";
  if (!standin_test::run_tool("/usr/bin/groff", {"-man", "-Tps", source.string()}, postscript) ||
      !standin_test::run_tool("/usr/bin/ps2pdf", {postscript.string(), pdf.string()},
                              dir / "ps2pdf.log")) {
    return {};
  }
  return pdf;
}

// A ReportLab document whose Chinese line is set in the standard CID font STSong-Light, which
// ReportLab names over UniGB-UCS2-H and never embeds.
std::filesystem::path reportlab_pdf(const std::filesystem::path& dir) {
  const auto script = dir / "make_chinese_page.py";
  const auto pdf = dir / "reportlab.pdf";
  std::ofstream(script)
      << "import sys\nfrom reportlab.pdfgen import canvas\nfrom reportlab.pdfbase import "
         "pdfmetrics\nfrom reportlab.pdfbase.cidfonts import UnicodeCIDFont\n"
         "pdfmetrics.registerFont(UnicodeCIDFont('STSong-Light'))\nc = canvas.Canvas(sys.argv[1])\n"
         "c.setFont('STSong-Light', 14)\nc.drawString(72, 720, '工作总结与计划')\nc.save()\n";
  if (!standin_test::run_tool("/usr/bin/python3", {script.string(), pdf.string()},
                              dir / "reportlab.log")) {
    ADD_FAILURE() << standin_test::file_text(dir / "reportlab.log");
    return {};
  }
  return pdf;
}

// The base font names of a document's fonts, as pdffonts lists them, one a line.
std::string font_names(const std::filesystem::path& pdf) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + ".fonts");
  if (!standin_test::run_tool("/usr/bin/pdffonts", {pdf.string()}, out)) return {};
  return standin_test::file_text(out);
}

struct CoverageCase {
  const char* producer;
  std::filesystem::path (*make)(const std::filesystem::path&);
  const char* from;
  const char* to;
  // The edited line as pdftotext lays it out (a regular expression).
  const char* line;
  // A font the saved document has for the new text: the unit's own where it is empty.
  const char* written_in;
};

// Each edit writes characters the unit's font draws (or, where it lacks them, the installed font
// that stands for it), so none is refused: a gofpdf font's codes that its glyph map sends to no
// glyph are not taken for ones it draws (nor is a ligature's code written for the letters it
// joins), a space in a standard CID font is written in the code a reader reads as one, and a
// character a font left to the reader does not carry is written in that font's metric-compatible
// stand-in.
TEST_F(StandInFontCoverage, EditsOfCharactersSomeFontShowsAreWrittenAndReadBack) {
  const CoverageCase cases[] = {
      {"gofpdf UTF-8 font",
       [](const std::filesystem::path& dir) {
         return standin_test::gofpdf_like_pdf(
             dir, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", U"Text of a gofpdf file");
       },
       "Text", "txeT", "txeT of a gofpdf file", ""},
      {"gofpdf UTF-8 font, letters its subset lacks",
       [](const std::filesystem::path& dir) {
         return standin_test::gofpdf_like_pdf(
             dir, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", U"Text of a gofpdf file");
       },
       "Text", "Quiz", "Quiz of a gofpdf file", "DejaVuSans-Bold"},
      {"ReportLab, STSong-Light", reportlab_pdf, "工作", "作工", "作工总结与计划", ""},
      // A space of UniGB-UCS2-H is its code 0x0020, never a code of its notdef range, which
      // readers draw as the missing glyph (and as wide as an em).
      {"ReportLab, STSong-Light, a space", reportlab_pdf, "工作总结", "工作 总结",
       "工作 ?总结与计划", ""},
      {"Times-Roman not embedded",
       [](const std::filesystem::path& dir) {
         return standin_test::written_pdf(
             dir, "times",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
             "BT /F1 14 Tf 72 720 Td (Resistance in ohms) Tj ET");
       },
       "ohms", "\xCE\xA9", "Resistance in \xCE\xA9", "NimbusRoman-Regular"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.producer);
    const auto dir = dir_.path() / std::to_string(&c - cases);
    std::filesystem::create_directories(dir);
    const auto path = c.make(dir);
    ASSERT_FALSE(path.empty());
    pb::SessionSummary session;
    ASSERT_TRUE(open(path, session).ok());
    const auto payload = page(session, 0);
    const pb::DtoEditorEditableTextUnit* unit = nullptr;
    for (const auto& item : payload.editable_text_units().items()) {
      if (!unit && item.text().find(c.from) != std::string::npos) unit = &item;
    }
    ASSERT_NE(unit, nullptr);
    std::string text = unit->text();
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    pb::DtoEditorTextPreviewResult previewed;
    const auto status = preview(session, 0, unit->unit_id(), text, previewed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    commit(session, previewed.preview_id());
    const auto written = dir / "edited.pdf";
    std::ofstream(written, std::ios::binary) << read_artifact(session);
    EXPECT_TRUE(standin_test::qpdf_checks(written));
    // Read as laid out, the line holds the new text, its words as far apart as they stood.
    const std::string read = standin_test::pdftotext_page(written, 0);
    EXPECT_TRUE(std::regex_search(read, std::regex(c.line))) << read;
    const std::string fonts = font_names(written);
    if (*c.written_in) {
      EXPECT_NE(fonts.find(c.written_in), std::string::npos) << fonts;
    }
  }
}

// A man page's header is one string whose words word spacing spreads across the line, one of its
// spaces drawn as a gap between strings, which word spacing does not widen. Written again with
// that space as a character, it would widen by the word spacing and push the line's end past the
// page's edge: each space keeps its form, and the line reads as it stood, with the new word.
TEST_F(StandInFontCoverage, AManPagesHeaderSpreadByWordSpacingIsWrittenAgainAsItStood) {
  const auto path = man_page_pdf(dir_.path());
  ASSERT_FALSE(path.empty());
  pb::SessionSummary session;
  ASSERT_TRUE(open(path, session).ok());
  const auto payload = page(session, 0);
  const pb::DtoEditorEditableTextUnit* header = nullptr;
  for (const auto& item : payload.editable_text_units().items()) {
    if (!header && item.text().starts_with("QPDF(1)")) header = &item;
  }
  ASSERT_NE(header, nullptr);
  std::string text = header->text();
  text.replace(0, 4, "FDPQ");
  pb::DtoEditorTextPreviewResult previewed;
  const auto status = preview(session, 0, header->unit_id(), text, previewed);
  ASSERT_TRUE(status.ok()) << status.error_message();
  commit(session, previewed.preview_id());
  const auto written = dir_.path() / "man-edited.pdf";
  std::ofstream(written, std::ios::binary) << read_artifact(session);
  EXPECT_TRUE(standin_test::qpdf_checks(written));
  // Read as the page was, with the new name at the line's start: its spaces spread as widely as
  // before (so widely that a reader takes the line's three parts apart), the line ends where it
  // ended.
  std::string was = standin_test::pdftotext_page(path, 0);
  was.replace(was.find("QPDF(1)"), 4, "FDPQ");
  EXPECT_EQ(standin_test::pdftotext_page(written, 0), was);
  const double end = header->bbox().x1();
  bool found = false;
  const auto edited = page(session, 0);
  for (const auto& item : edited.editable_text_units().items()) {
    if (!item.text().starts_with("FDPQ(1)")) continue;
    found = true;
    EXPECT_NEAR(item.bbox().x1(), end, 1.0);
  }
  EXPECT_TRUE(found);
}

// A character no installed font shows is reported missing by the source check, which names the
// font of the library that shows it, once the user has imported one, as the one to choose.
TEST_F(StandInFontCoverage, TheSourceCheckNamesTheLibraryFontThatShowsWhatNoInstalledFontDoes) {
  const auto path = standin_test::written_pdf(
      dir_.path(), "helvetica",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "BT /F1 14 Tf 72 720 Td (Area of a circle) Tj ET");
  pb::SessionSummary session;
  ASSERT_TRUE(open(path, session).ok());
  const auto payload = page(session, 0);
  ASSERT_GT(payload.editable_text_units().items_size(), 0);
  const auto& unit = payload.editable_text_units().items(0);
  const auto check = [&] {
    pb::SourceCheckRequest request;
    *request.mutable_snapshot() = snapshot_of(session);
    request.mutable_command()->set_expected_revision(session.artifact_revision_id());
    auto& operation = *request.mutable_command()->mutable_operation();
    operation.set_operation("update");
    operation.set_target_unit_id(unit.unit_id());
    operation.set_text("\xF0\x9D\x92\x9C of a circle");  // U+1D49C, a script capital A
    operation.set_page(0);
    pb::DtoEditorSourceTextCheckResult verdict;
    EXPECT_TRUE(call<pb::EditingService>("CheckSource", context().get(), request, &verdict).ok());
    return verdict;
  };
  const auto before = check();
  EXPECT_EQ(before.reason_code(), "missing_characters");
  ASSERT_EQ(before.missing_characters().items_size(), 1);
  EXPECT_FALSE(before.has_matching_font());

  // DejaVu's maths face (fonts-dejavu-extra) is no font the engine falls back to.
  const std::string bytes =
      standin_test::file_text("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf");
  ASSERT_FALSE(bytes.empty());
  const std::string digest = base::sha256_hex(bytes);
  std::filesystem::create_directories(dir_.path() / "fonts");
  std::ofstream(dir_.path() / "fonts" / (digest + ".ttf"), std::ios::binary) << bytes;
  const auto after = check();
  EXPECT_EQ(after.reason_code(), "missing_characters");
  ASSERT_TRUE(after.has_matching_font());
  EXPECT_EQ(after.matching_font().asset_id(), "font-local-" + digest);
}

}  // namespace
}  // namespace wendle::editor::sidecar
