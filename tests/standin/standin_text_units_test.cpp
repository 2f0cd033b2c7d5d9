// The stand-in engine as a text editor on real PDF files: the page model's size, rotation and
// text units derived from the content (text, font, colour and boxes), search over those units,
// and text previews that rewrite a unit's text object into a real new revision, read back with
// qpdf and through the page model again.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "base/sha256.hpp"
#include "editor/codec/bridge_json.hpp"
#include "kelvor/sidecar/v2/pages.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "protocol/message_codec.hpp"
#include "protocol/messages/all.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace standin_text_units_test {

namespace pb = kelvor::sidecar::v2;

// One 200 x 300 page turned by /Rotate 450 (read as 90) with four text objects: red Helvetica
// (WinAnsi, standard widths), blue TrueType text with its own /Widths and a TJ gap, text in a
// Type0 font (not readable, so no unit, but still a source), two lines of Times in one object
// (a unit each), text in an encoding with /Differences, and text in a symbolic font without
// /Encoding or program, which reads as Standard codes do.
constexpr const char* kContent =
    "BT /F1 10 Tf 1 0 0 rg 20 250 Td (Hello caf\\351 \\200) Tj ET\n"
    "BT /F2 20 Tf 0 0 1 rg 10 100 Td [(AB) -1000 (C)] TJ ET\n"
    "BT /F3 12 Tf 50 50 Td <0001> Tj ET\n"
    "q 0.5 g BT /F4 12 Tf 30 200 Td (line one) Tj 0 -14 Td (line two) Tj ET Q\n"
    "BT /F5 10 Tf 20 20 Td (AB) Tj ET\n"
    "BT /F6 10 Tf 20 10 Td (x) Tj ET\n";

std::string text_units_pdf() {
  return test_pdf::make_one_page_pdf(
      "<< /Type /Page /MediaBox [0 0 200 300] /Rotate 450 /Resources << /Font <<"
      " /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
      " /F2 << /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Custom /FirstChar 65"
      " /Widths [600 700 800] /Encoding /WinAnsiEncoding >>"
      " /F3 << /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H >>"
      " /F4 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"
      " /F5 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding"
      " /WinAnsiEncoding /Differences [65 /uni4E2D /quoteright] >> /FirstChar 65"
      " /Widths [1000 333] >>"
      " /F6 << /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FontDescriptor << /Flags 4 >> >>"
      " >> >> >>",
      kContent);
}

// The page's content streams as qpdf reads them back.
std::string page_content(const std::string& bytes) {
  QPDF pdf;
  pdf.processMemoryFile("read back", bytes.data(), bytes.size());
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  Pl_Buffer out("content");
  pages.front().pipeContents(&out);
  out.finish();
  auto buffer = out.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

std::vector<std::string> texts_of(const pb::DtoEditorPagePayload& page) {
  std::vector<std::string> texts;
  for (const auto& unit : page.editable_text_units().items()) texts.push_back(unit.text());
  return texts;
}

std::string reason_of(const grpc::Status& status) {
  auto detail = test_support::detail_of(status);
  return detail ? detail->reason_code() : "(no detail)";
}

class StandInTextUnits : public test_support::StandInSessionTest {
 protected:
  void open_text_document() {
    ASSERT_NO_FATAL_FAILURE(start_engine());
    open_document("text", text_units_pdf());
  }

  // Opens `bytes`, written as `name`.pdf, as a new session of the engine.
  void open_document(const std::string& name, const std::string& bytes) {
    pb::OpenSessionRequest request;
    request.set_request_id("open-" + name);
    const auto path = dir_.path() / (name + ".pdf");
    std::ofstream(path, std::ios::binary) << bytes;
    request.set_authorized_pdf_path(path.string());
    auto status = call<pb::SessionService>("OpenSession", context().get(), request, &session_);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }

  pb::SnapshotRef snapshot() const { return test_support::snapshot_of(session_); }

  pb::DtoEditorPagePayload page_model() {
    pb::PageRequest request;
    *request.mutable_snapshot() = snapshot();
    pb::DtoEditorPageResult result;
    auto status = call<pb::ReadingService>("GetPage", context().get(), request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    const std::string bytes = result.SerializeAsString();
    auto ours = protocol::wire::decode<protocol::v2::DtoEditorPageResult>(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(ours && codec::bridge_to_json("DtoEditorPageResult", *ours))
        << "the shell's codec must take the page model";
    return result.page();
  }

  // Previews replacing the text of `unit_id` with `text` (on `page` when given), in the library
  // font `font` when one is named.
  grpc::Status preview_text(const std::string& request_id, const std::string& unit_id,
                            const std::string& text, pb::DtoEditorTextPreviewResult& out,
                            std::optional<std::uint32_t> page = 0, const std::string& font = {}) {
    pb::TextPreviewRequest request;
    request.mutable_context()->set_request_id(request_id);
    *request.mutable_context()->mutable_snapshot() = snapshot();
    auto& update = *request.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
    update.set_operation("update");
    update.set_target_unit_id(unit_id);
    update.set_text(text);
    if (page) update.set_page(*page);
    if (!font.empty()) update.set_font_asset_id(font);
    return call<pb::EditingService>("Preview", context().get(), request, &out);
  }

  void commit(const std::string& request_id, const std::string& preview_id) {
    pb::TextCommitRequest request;
    request.mutable_context()->set_request_id(request_id);
    *request.mutable_context()->mutable_snapshot() = snapshot();
    request.mutable_command()->set_preview_id(preview_id);
    pb::DtoEditorTextCommitResult result;
    auto status = call<pb::EditingService>("Commit", context().get(), request, &result);
    ASSERT_TRUE(status.ok()) << status.error_message();
    refresh();
  }
};

TEST_F(StandInTextUnits, PageModelHasThePagesSizeRotationAndUnitsOfReadableText) {
  open_text_document();
  const auto page = page_model();
  EXPECT_EQ(page.width(), 200);
  EXPECT_EQ(page.height(), 300);
  EXPECT_EQ(page.rotation(), 90);
  // The Type0 text gives no unit; a TJ gap of a whole em reads as a space.
  ASSERT_EQ(texts_of(page),
            (std::vector<std::string>{"Hello caf\xc3\xa9 \xe2\x82\xac", "AB C", "line one",
                                      "line two", "\xe4\xb8\xad\xe2\x80\x99", "x"}));

  const auto& hello = page.editable_text_units().items(0);
  EXPECT_EQ(hello.font_name(), "Helvetica");
  EXPECT_EQ(hello.font_size(), 10);
  EXPECT_EQ(hello.color(), 0xFF0000u);
  EXPECT_EQ(hello.origin().item_1(), 20);
  EXPECT_EQ(hello.origin().item_2(), 50) << "y grows downward from the page's top";
  EXPECT_EQ(hello.capabilities().items(0).operation(), "update");
  // Helvetica's widths of "Hello caf" (2278 + 278 + 500 + 556 + 278), " " (278), "é" and "€"
  // (556 each), at 10 pt.
  EXPECT_NEAR(hello.bbox().x0(), 20, 1e-9);
  EXPECT_NEAR(hello.bbox().x1(), 20 + 38.90 + 2.78 + 2 * 5.56, 1e-9);
  EXPECT_NEAR(hello.bbox().y0(), 300 - 258, 1e-9);
  EXPECT_NEAR(hello.bbox().y1(), 300 - 248, 1e-9);

  // The font's own widths (600 + 700, a 1000 gap, 800 at 20 pt).
  const auto& custom = page.editable_text_units().items(1);
  EXPECT_EQ(custom.font_name(), "Custom");
  EXPECT_EQ(custom.color(), 0x0000FFu);
  EXPECT_NEAR(custom.bbox().x0(), 10, 1e-9);
  EXPECT_NEAR(custom.bbox().x1(), 72, 1e-9);

  const auto& second_line = page.editable_text_units().items(3);
  EXPECT_EQ(second_line.color(), 0x808080u);
  EXPECT_NEAR(second_line.origin().item_2(), 300 - 186, 1e-9);
  EXPECT_NEAR(second_line.bbox().y1(), 300 - (186 - 2.4), 1e-9) << "Times has no descriptor";

  // A text object of one run is its source, with its id; the runs of one of several have ids of
  // their own. The unreadable source gives no unit.
  pb::SourcesRequest sources_request;
  *sources_request.mutable_snapshot() = snapshot();
  pb::DtoEditorSourceInventory sources;
  ASSERT_TRUE(
      call<pb::ReadingService>("ListSources", context().get(), sources_request, &sources).ok());
  ASSERT_EQ(sources.items().items_size(), 6);
  EXPECT_EQ(hello.unit_id(), sources.items().items(0).source_id());
  EXPECT_EQ(custom.unit_id(), sources.items().items(1).source_id());
  EXPECT_NE(second_line.unit_id(), sources.items().items(3).source_id());
  EXPECT_NE(second_line.unit_id(), page.editable_text_units().items(2).unit_id());
}

// Type 1 text without a ToUnicode map is written in the codes its glyph names stand for, under
// the rules of the Adobe Glyph List for the names the list does not hold: a ligature's components
// joined by underscores, a variant's suffix after a period, a code point named ("uni00E7"), and
// accented letters the list names. The unit shows one glyph only, so no character of the edit can
// be written by the code it was read from: each comes from its glyph name.
TEST_F(StandInTextUnits, AnEditIsWrittenInTheCodesTheTypeOneGlyphNamesStandFor) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  const std::string bytes = test_pdf::make_one_page_pdf(
      "<< /Type /Page /MediaBox [0 0 300 200] /Resources << /Font <<"
      " /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /BaseEncoding"
      " /WinAnsiEncoding /Differences [97 /f_i /a.sc /eacute /f_f_i /Aacute.sc /odieresis"
      " /uni00E7] >> >> >> >> >>",
      "BT /F1 12 Tf 20 150 Td (d) Tj ET\n");
  open_document("glyph names", bytes);
  const auto page = page_model();
  ASSERT_EQ(texts_of(page), std::vector<std::string>{"ffi"});

  // "fi", small-cap "a", "é", "ffi", small-cap "Á", "ö", "ç".
  const std::string edited =
      "fia\xc3\xa9"
      "ffi\xc3\x81\xc3\xb6\xc3\xa7";
  pb::DtoEditorTextPreviewResult preview;
  auto status =
      preview_text("glyph names", page.editable_text_units().items(0).unit_id(), edited, preview);
  ASSERT_TRUE(status.ok()) << status.error_message();
  commit("glyph names commit", preview.preview_id());

  const std::string written = read_artifact(session_);
  EXPECT_NE(page_content(written).find("/F1 12 Tf"), std::string::npos);
  EXPECT_NE(page_content(written).find("(abcdefg) Tj"), std::string::npos) << page_content(written);
  // Poppler, which reads the names by the same rules, reads the edit back.
  const auto file = dir_.path() / "glyph names edited.pdf";
  std::ofstream(file, std::ios::binary) << written;
  const std::string text = standin_test::pdftotext_page(file, 0);
  EXPECT_NE(text.find(edited), std::string::npos) << text;
}

TEST_F(StandInTextUnits, SearchFindsEveryOccurrenceInTheUnitsWithItsBox) {
  open_text_document();
  pb::SearchRequest request;
  *request.mutable_snapshot() = snapshot();
  request.add_pages(0);
  request.set_query("LINE t");
  pb::SearchReply reply;
  ASSERT_TRUE(call<pb::ReadingService>("Search", context().get(), request, &reply).ok());
  ASSERT_EQ(reply.matches_size(), 1);
  const auto& match = reply.matches(0);
  EXPECT_EQ(match.matched_text(), "line t");
  EXPECT_EQ(match.match_start(), 0u);
  EXPECT_EQ(match.before(), "");
  EXPECT_EQ(match.after(), "wo");
  EXPECT_NEAR(match.bbox().x0(), 30, 1e-9);
  EXPECT_NEAR(match.bbox().y0(), 300 - (186 + 9.6), 1e-9);
  EXPECT_EQ(match.editable_unit().text(), "line two");

  // The euro sign is WinAnsi's code 0x80.
  request.set_query("\xe2\x82\xac");
  ASSERT_TRUE(call<pb::ReadingService>("Search", context().get(), request, &reply).ok());
  ASSERT_EQ(reply.matches_size(), 1);
  EXPECT_EQ(reply.matches(0).match_start(), 11u);
  EXPECT_EQ(reply.matches(0).match_end(), 12u);
  EXPECT_TRUE(reply.no_text_pages().empty());
}

TEST_F(StandInTextUnits, ATextUpdateOfAUnitCommitsARealRevisionThatUndoRestores) {
  open_text_document();
  const auto before = page_model();
  const std::string hello = before.editable_text_units().items(0).unit_id();
  const std::string lines = before.editable_text_units().items(2).unit_id();

  pb::DtoEditorTextPreviewResult preview;
  ASSERT_TRUE(preview_text("edit-1", hello, "Bye r\xc3\xa9sum\xc3\xa9", preview).ok());
  commit("commit-1", preview.preview_id());
  EXPECT_EQ(session_.artifact_revision_id(), "revision-1-2");
  const std::string content = page_content(read_artifact(session_));
  EXPECT_NE(content.find("(Bye r\xe9sum\xe9) Tj"), std::string::npos) << content;
  EXPECT_EQ(content.find("Hello"), std::string::npos);
  EXPECT_NE(content.find("[(AB) -1000 (C)] TJ"), std::string::npos) << "other objects stay";
  EXPECT_EQ(texts_of(page_model()),
            (std::vector<std::string>{"Bye r\xc3\xa9sum\xc3\xa9", "AB C", "line one", "line two",
                                      "\xe4\xb8\xad\xe2\x80\x99", "x"}));

  // One run of a text object of two is rewritten alone; the unit is found without a page too.
  // The ids are the new revision's.
  const std::string first_line = page_model().editable_text_units().items(2).unit_id();
  EXPECT_NE(first_line, lines);
  ASSERT_TRUE(preview_text("edit-2", first_line, "first", preview, std::nullopt).ok());
  commit("commit-2", preview.preview_id());
  EXPECT_EQ(texts_of(page_model()),
            (std::vector<std::string>{"Bye r\xc3\xa9sum\xc3\xa9", "AB C", "first", "line two",
                                      "\xe4\xb8\xad\xe2\x80\x99", "x"}));

  undo("undo-1");
  undo("undo-2");
  EXPECT_EQ(texts_of(page_model()), texts_of(before));
}

// The font library holds `file` under its digest, as the shell imports it; gives its asset id.
std::string library_font(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const std::string bytes = standin_test::file_text(file);
  const std::string digest = base::sha256_hex(bytes);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / (digest + ".ttf"), std::ios::binary) << bytes;
  return "font-local-" + digest;
}

TEST_F(StandInTextUnits, ATextUpdateInALibraryFontEmbedsASubsetThatKeepsEarlierTextAsDrawn) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  // One font of each kind the engine writes in: TrueType outlines, CFF outlines whose glyphs are
  // named, and CID-keyed CFF ones (the first face of Debian's Noto Sans CJK collection).
  const struct {
    std::string kind;
    std::filesystem::path file;
    std::string first, second, lacking;
  } fonts[] = {
      {"truetype", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Grüße Ωμέγα", "Ärger", "中"},
      {"named-cff", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "Grüße", "Ärger",
       "中"},
      {"cid-cff", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "中文 Grüße", "汉字",
       "\xF0\x9F\x98\x80"},
  };
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.kind);
    const auto font = library_font(dir_.path() / "fonts", f.file);
    open_document(f.kind, test_pdf::make_text_pdf("BT /F1 12 Tf 20 250 Td (first line) Tj ET\n"
                                                  "BT /F1 12 Tf 20 150 Td (second line) Tj ET\n"));
    pb::DtoEditorTextPreviewResult preview;
    auto status = preview_text(f.kind + "-1", page_model().editable_text_units().items(0).unit_id(),
                               f.first, preview, 0, font);
    ASSERT_TRUE(status.ok()) << status.error_message() << " " << reason_of(status);
    commit(f.kind + "-commit-1", preview.preview_id());
    const auto first_pdf = dir_.path() / (f.kind + "-first.pdf");
    std::ofstream(first_pdf, std::ios::binary) << read_artifact(session_);
    EXPECT_EQ(texts_of(page_model()).front(), f.first);

    // A second edit in the same font adds its glyphs to the font already in the document, and
    // the first text still draws the same glyphs.
    status = preview_text(f.kind + "-2", page_model().editable_text_units().items(1).unit_id(),
                          f.second, preview, 0, font);
    ASSERT_TRUE(status.ok()) << status.error_message();
    commit(f.kind + "-commit-2", preview.preview_id());
    const std::string bytes = read_artifact(session_);
    const auto second_pdf = dir_.path() / (f.kind + "-second.pdf");
    std::ofstream(second_pdf, std::ios::binary) << bytes;
    EXPECT_TRUE(standin_test::qpdf_checks(second_pdf));
    const std::string text = standin_test::pdftotext_page(second_pdf, 0);
    EXPECT_NE(text.find(f.first), std::string::npos) << text;
    EXPECT_NE(text.find(f.second), std::string::npos) << text;
    const auto before = standin_test::rendered_page(first_pdf, 0);
    const auto after = standin_test::rendered_page(second_pdf, 0);
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    ASSERT_GT(after.ink(0, 30, 200, 60), 20) << "the first text is drawn";
    int changed = 0;
    for (std::size_t at = 0; at < 100 * static_cast<std::size_t>(after.width); ++at)
      changed += after.pixels[at] != before.pixels[at] ? 1 : 0;
    EXPECT_EQ(changed, 0) << "pixels of the first text drawn otherwise";
    EXPECT_GT(after.ink(0, 130, 200, 160), 20) << "the second text is drawn";

    // One program, a subset a fraction of the font's size, named as a subset.
    const auto embedded = standin_test::document_fonts(bytes);
    EXPECT_EQ(embedded.programs, 1);
    EXPECT_LT(embedded.program_bytes * 10, std::filesystem::file_size(f.file));
    QPDF read;
    read.processMemoryFile("written", bytes.data(), bytes.size());
    for (auto& object : read.getAllObjects()) {
      if (!object.isDictionary() || !object.getKey("/Subtype").isNameAndEquals("/Type0")) continue;
      const std::string name = object.getKey("/BaseFont").getName();
      EXPECT_TRUE(name.size() > 8 && name[7] == '+') << name;
    }

    // A character the library font lacks is refused, naming it.
    status = preview_text(f.kind + "-3", page_model().editable_text_units().items(0).unit_id(),
                          f.lacking, preview, 0, font);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_NE(status.error_message().find("U+"), std::string::npos) << status.error_message();
  }
}

// `font` told in its 'maxp' table that it holds only its first `glyphs` glyphs, as a subset
// LuaTeX embeds does over the cmap of the whole font: the cmap still leads the other characters
// to glyph ids past the last.
std::string with_glyph_count(std::string font, std::uint16_t glyphs) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>((static_cast<unsigned char>(font[at]) << 8) |
                                    static_cast<unsigned char>(font[at + 1]));
  };
  for (std::size_t record = 12; record < 12 + 16 * u16(4); record += 16) {
    if (font.compare(record, 4, "maxp") != 0) continue;
    const std::size_t maxp = (u16(record + 8) << 16) | u16(record + 10);
    font[maxp + 4] = static_cast<char>(glyphs >> 8);
    font[maxp + 5] = static_cast<char>(glyphs & 0xFF);
  }
  return font;
}

TEST_F(StandInTextUnits, ALibraryFontShowsNoCharacterItsCmapLeadsPastItsGlyphs) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  // DejaVu Sans draws A to D with glyphs 36 to 39, Z with glyph 61.
  const auto cut = dir_.path() / "cut.ttf";
  std::ofstream(cut, std::ios::binary) << with_glyph_count(
      standin_test::file_text("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 40);
  const auto font = library_font(dir_.path() / "fonts", cut);
  open_document("cut", test_pdf::make_text_pdf("BT /F1 12 Tf 20 250 Td (first line) Tj ET\n"));
  const std::string unit = page_model().editable_text_units().items(0).unit_id();

  pb::DtoEditorTextPreviewResult preview;
  auto status = preview_text("beyond", unit, "AZ", preview, 0, font);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_NE(status.error_message().find("U+005A"), std::string::npos) << status.error_message();

  status = preview_text("held", unit, "ABCD", preview, 0, font);
  ASSERT_TRUE(status.ok()) << status.error_message() << " " << reason_of(status);
  commit("held-commit", preview.preview_id());
  const auto written = dir_.path() / "cut-written.pdf";
  std::ofstream(written, std::ios::binary) << read_artifact(session_);
  EXPECT_NE(standin_test::pdftotext_page(written, 0).find("ABCD"), std::string::npos);
}

TEST_F(StandInTextUnits, ABatchWithOtherOperationsMakesItsUnitUpdatesAndNotesTheRest) {
  open_text_document();
  const auto page = page_model();
  pb::TextPreviewRequest request;
  request.mutable_context()->set_request_id("batch");
  *request.mutable_context()->mutable_snapshot() = snapshot();
  auto& items = *request.mutable_command()->mutable_operations();
  auto& update = *items.add_items()->mutable_case_14();
  update.set_operation("update");
  update.set_target_unit_id(page.editable_text_units().items(4).unit_id());
  update.set_text("\xe2\x80\x99\xe4\xb8\xad");
  auto& other = *items.add_items()->mutable_case_15();
  other.set_operation("delete");
  other.set_target_element_id("element-1");
  pb::DtoEditorTextPreviewResult preview;
  auto status = call<pb::EditingService>("Preview", context().get(), request, &preview);
  ASSERT_TRUE(status.ok()) << status.error_message();
  commit("batch-commit", preview.preview_id());

  const std::string bytes = read_artifact(session_);
  EXPECT_TRUE(bytes.ends_with("% kelvor stand-in text edit of 2 operations\n"));
  EXPECT_NE(page_content(bytes).find("(BA) Tj"), std::string::npos)
      << "the characters' codes under /Differences";
  EXPECT_EQ(texts_of(page_model())[4], "\xe2\x80\x99\xe4\xb8\xad");
}

TEST_F(StandInTextUnits, TextTheUnitCannotTakeIsRefused) {
  open_text_document();
  const auto page = page_model();
  const std::string hello = page.editable_text_units().items(0).unit_id();
  const struct {
    std::string unit;
    std::string text;
    std::optional<std::uint32_t> page;
    grpc::StatusCode code;
    std::string reason;
    std::string domain_reason;
  } cases[] = {
      // U+0378, which no font shows.
      {hello, "\xcd\xb8", 0, grpc::StatusCode::INVALID_ARGUMENT, "editor_request_invalid",
       "unsupported_text"},
      {hello, "a\nb", 0, grpc::StatusCode::INVALID_ARGUMENT, "editor_request_invalid",
       "text_overflow"},
      {std::string(64, 'a'), "x", 0, grpc::StatusCode::NOT_FOUND, "editor_source_not_found", ""},
      {hello, "x", 1, grpc::StatusCode::OUT_OF_RANGE, "editor_page_out_of_range", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason + " " + c.domain_reason);
    pb::DtoEditorTextPreviewResult preview;
    auto status = preview_text("refused-" + std::to_string(n++), c.unit, c.text, preview, c.page);
    EXPECT_EQ(status.error_code(), c.code);
    EXPECT_EQ(reason_of(status), c.reason);
    auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->field(), "command.operations");
    EXPECT_EQ(detail->operation_index(), 0u);
    EXPECT_EQ(detail->domain_reason(), c.domain_reason);
  }
}

// A page of `letters` single letters strewn over it, each turned its own way and so a unit of its
// own, as on the title page of some XeTeX manuals.
std::string strewn_letters_pdf(int letters) {
  std::string content;
  for (int i = 0; i < letters; ++i) {
    const double angle = i * 0.7;
    const std::string c = std::to_string(std::cos(angle));
    const std::string s = std::to_string(std::sin(angle));
    const char letter = static_cast<char>('a' + i % 26);
    content += "BT /F1 6 Tf " + c + " " + s + " " + std::to_string(-std::sin(angle)) + " " + c +
               " " + std::to_string(10 + (i % 100) * 19) + " " +
               std::to_string(10 + (i / 100) * 19) + " Tm (" + letter + ") Tj ET\n";
  }
  return test_pdf::make_one_page_pdf(
      "<< /Type /Page /MediaBox [0 0 1920 2680] /Resources << /Font << /F1 << /Type /Font"
      " /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
      content);
}

// Every page model reaches a client that accepts replies of at most 4 MiB (the test's channel,
// as the shell's, has that limit): seven thousand units fit whole, and a reply that would still be
// larger (the page twice in one batch) is refused by name, with its size, rather than left for the
// client to drop.
TEST_F(StandInTextUnits, APageOfThousandsOfUnitsFitsTheReplyLimitOrIsRefusedByName) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  open_document("strewn", strewn_letters_pdf(7000));
  pb::PageRequest one;
  *one.mutable_snapshot() = snapshot();
  pb::DtoEditorPageResult page;
  auto read =
      call<pb::ReadingService>("GetPage", context(std::chrono::seconds(60)).get(), one, &page);
  ASSERT_TRUE(read.ok()) << read.error_message();
  EXPECT_EQ(page.page().editable_text_units().items_size(), 7000);

  pb::PagesRequest twice;
  *twice.mutable_snapshot() = snapshot();
  twice.add_pages(0);
  twice.add_pages(0);
  pb::DtoEditorPagesResult pages;
  auto status =
      call<pb::ReadingService>("GetPages", context(std::chrono::seconds(60)).get(), twice, &pages);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED) << status.error_message();
  const auto detail = test_support::detail_of(status);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->reason_code(), "editor_reply_too_large");
  std::map<std::string, std::int64_t> numbers;
  for (const auto& d : detail->numeric_details()) numbers[d.name()] = d.integer_value();
  EXPECT_EQ(numbers["limit_bytes"], 4194304);
  EXPECT_GT(numbers["reply_bytes"], 4194304);
}

// A one-line document LibreOffice writes of `text` (none where it is not installed), which draws
// a line of right-to-left script from its left end, in the order it stands on the page.
std::filesystem::path office_pdf(const std::filesystem::path& dir, const std::string& name,
                                 const std::string& text) {
  if (!std::filesystem::exists("/usr/bin/soffice")) return {};
  const auto source = dir / (name + ".txt");
  std::ofstream(source) << text << "\n";
  if (!standin_test::run_tool(
          "/usr/bin/soffice",
          {"-env:UserInstallation=file://" + (dir / "office-profile").string(), "--headless",
           "--convert-to", "pdf", "--outdir", dir.string(), source.string()},
          dir / (name + ".log"))) {
    return {};
  }
  return dir / (name + ".pdf");
}

// Right-to-left script reads in the page model in the order it is typed, however the layout drew
// it (cairo each word from its right end leftward, a glyph a string; LibreOffice a line from its
// left end), and an edit of it is drawn so that it reads so too.
TEST_F(StandInTextUnits, RightToLeftTextReadsInTheOrderItIsTypedAndEditsSaveSo) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  const std::string hello = "\u05e9\u05dc\u05d5\u05dd";
  const std::string world = "\u05e2\u05d5\u05dc\u05dd";
  const std::string forever = "\u05dc\u05e2\u05d5\u05dc\u05dd";
  const std::string arabic_hello = "\u0645\u0631\u062d\u0628\u0627";
  const std::string arabic_world = "\u0628\u0627\u0644\u0639\u0627\u0644\u0645";
  const std::string arabic_the_world = "\u0627\u0644\u0639\u0627\u0644\u0645";
  const struct {
    std::string name;
    std::filesystem::path pdf;
    std::vector<std::string> units;
    // The unit edited (none: no edit), its new text, and the line pdftotext reads after it.
    std::optional<std::size_t> edited;
    std::string text;
    std::string line;
  } cases[] = {
      {"cairo-hebrew",
       standin_test::cairo_pdf(dir_.path(), "cairo-hebrew", "DejaVu Sans 14", hello + " " + world),
       {hello, world},
       1,
       forever,
       hello + " " + forever},
      {"cairo-arabic",
       standin_test::cairo_pdf(dir_.path(), "cairo-arabic", "DejaVu Sans 14",
                               arabic_hello + " " + arabic_world),
       {arabic_hello, arabic_world},
       0,
       arabic_the_world,
       arabic_the_world + " " + arabic_world},
      {"office-arabic",
       office_pdf(dir_.path(), "office-arabic", arabic_hello + " " + arabic_world),
       {arabic_hello + " " + arabic_world},
       0,
       arabic_hello + " " + arabic_the_world,
       arabic_hello + " " + arabic_the_world},
      {"office-hebrew",
       office_pdf(dir_.path(), "office-hebrew", hello + " " + world),
       {hello + " " + world},
       0,
       hello + " " + forever,
       hello + " " + forever},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pdf.empty()) continue;
    open_document(c.name, standin_test::file_text(c.pdf));
    const auto page = page_model();
    ASSERT_EQ(texts_of(page), c.units);
    // Search finds the last word in its unit, at its place in the unit's text.
    const std::string& last_unit = c.units.back();
    const std::string last_word = last_unit.substr(last_unit.rfind(' ') + 1);
    pb::SearchRequest search;
    *search.mutable_snapshot() = snapshot();
    search.add_pages(0);
    search.set_query(last_word);
    pb::SearchReply found;
    ASSERT_TRUE(call<pb::ReadingService>("Search", context().get(), search, &found).ok());
    ASSERT_EQ(found.matches_size(), 1);
    EXPECT_EQ(found.matches(0).editable_unit().text(), last_unit);
    EXPECT_EQ(found.matches(0).matched_text(), last_word);
    if (!c.edited) continue;
    pb::DtoEditorTextPreviewResult preview;
    const auto status = preview_text(
        c.name + "-edit", page.editable_text_units().items(*c.edited).unit_id(), c.text, preview);
    ASSERT_TRUE(status.ok()) << status.error_message();
    commit(c.name + "-commit", preview.preview_id());
    EXPECT_EQ(texts_of(page_model())[*c.edited], c.text);
    const auto saved = dir_.path() / (c.name + "-saved.pdf");
    std::ofstream(saved, std::ios::binary) << read_artifact(session_);
    const std::string read = standin_test::pdftotext_page(saved, 0);
    EXPECT_NE(read.find(c.line), std::string::npos) << read;
  }
}

}  // namespace standin_text_units_test
}  // namespace wendle::editor::sidecar
