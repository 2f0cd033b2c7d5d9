// The stand-in engine on real PDFs: the gnuplot manual (Type 1 fonts with their programs' own
// encodings), groff's output through Ghostscript (Type 1 with a named encoding), cairo's
// (TrueType with WinAnsi, and a Chinese CID font with Identity-H and a ToUnicode map), two
// documents written here for the font kinds no tool of this machine writes (a Type 3 font, and a
// composite font on the predefined CMap UniGB-UCS2-H) and an image-only page. Each text page
// gives editable units, search finds a word with its box, the sources read with their spaces, and
// an edit of one word commits, saves and reads back with pdftotext; files that are no document
// are refused at open.
#include <gtest/gtest.h>

#include <fstream>

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/standin/real_pdf_session.hpp"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"
#include "tests/support/pdf_of_objects.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;
using standin_test::pdftotext_page;

class StandInRealPdfs : public test_support::RealPdfSessionTest {
 protected:
  pb::SearchReply search(const pb::SessionSummary& session, std::uint32_t number,
                         const std::string& query) {
    pb::SearchRequest request;
    *request.mutable_snapshot() = snapshot_of(session);
    request.add_pages(number);
    request.set_query(query);
    pb::SearchReply reply;
    auto status = call<pb::ReadingService>("Search", context().get(), request, &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return reply;
  }

  // The page's sources' texts, one a line.
  std::string source_texts(const pb::SessionSummary& session, std::uint32_t number) {
    pb::SourcesRequest request;
    *request.mutable_snapshot() = snapshot_of(session);
    request.set_page(number);
    pb::DtoEditorSourceInventory inventory;
    auto status = call<pb::ReadingService>("ListSources", context().get(), request, &inventory);
    EXPECT_TRUE(status.ok()) << status.error_message();
    std::string out;
    for (const auto& item : inventory.items().items()) out += item.text_preview() + "\n";
    return out;
  }

  // The first unit of the page whose text holds `word`.
  static const pb::DtoEditorEditableTextUnit* unit_with(const pb::DtoEditorPagePayload& payload,
                                                        const std::string& word) {
    for (const auto& unit : payload.editable_text_units().items()) {
      if (unit.text().find(word) != std::string::npos) return &unit;
    }
    return nullptr;
  }

  // A page drawn by `content` in Helvetica-Bold (as /F1), opened into `session`, and its model.
  pb::DtoEditorPagePayload helvetica_page(const std::string& name, pb::SessionSummary& session,
                                          const std::string& content) {
    const auto path = standin_test::written_pdf(
        dir_.path(), name,
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        content);
    EXPECT_TRUE(open(path, session).ok());
    return page(session, 0);
  }

  // Writes `text` over the unit on page `number` (in the font asset `font` when one is named),
  // commits it and saves the document as `name`: the saved file, or an empty path when the
  // preview is refused (a failure of the test).
  std::filesystem::path edited_copy(pb::SessionSummary& session, std::uint32_t number,
                                    const std::string& unit_id, const std::string& text,
                                    const std::string& name, const std::string& font = {}) {
    pb::DtoEditorTextPreviewResult previewed;
    const auto status = preview(session, number, unit_id, text, previewed, font);
    EXPECT_TRUE(status.ok()) << status.error_message();
    if (!status.ok()) return {};
    commit(session, previewed.preview_id());
    return saved(session, name);
  }
};

struct RealPdf {
  const char* kind;
  // Makes the document in the folder given; an empty path when the tools failed.
  std::filesystem::path (*make)(const std::filesystem::path&);
  std::uint32_t page;
  // A word seen on the page, the text the sources show with its spaces, and an edit of one word
  // into characters the font carries.
  const char* word;
  const char* spaced;
  const char* edit_from;
  const char* edit_to;
};

const RealPdf kRealPdfs[] = {
    {"Type 1, built-in encoding (pdfTeX)",
     [](const std::filesystem::path&) { return standin_test::kGnuplotManual; }, 0, "Plotting",
     "5.4 An Interactive", "Interactive", "Interacting"},
    {"Type 1, named encoding (groff, Ghostscript)",
     [](const std::filesystem::path& dir) {
       return standin_test::groff_pdf(dir, "The quick brown fox jumps over the lazy dog.");
     },
     0, "brown", "quick brown", "quick", "swift"},
    {"TrueType, WinAnsi (cairo)",
     [](const std::filesystem::path& dir) {
       return standin_test::cairo_pdf(dir, "latin", "DejaVu Sans 14",
                                      "The quick brown fox jumps over the lazy dog");
     },
     0, "jumps", "quick brown fox", "quick", "swift"},
    {"CID, Identity-H with ToUnicode (cairo)",
     [](const std::filesystem::path& dir) {
       return standin_test::cairo_pdf(dir, "chinese", "Noto Sans CJK SC 14",
                                      "中文文档的编辑测试 汉字与字体");
     },
     0, "编辑", "编辑测试 汉字", "测试", "字体"},
    {"Type 3, glyph procedures", standin_test::type3_pdf, 0, "HI", "HI IH", "HI", "IH"},
    {"CID, predefined CMap UniGB-UCS2-H", standin_test::predefined_cmap_pdf, 0, "汉字", "中文 汉字",
     "中文", "文中"},
    // Fonts without a ToUnicode map, whose text is written in the codes of the encoding it is
    // read by.
    {"Type 1C, its program's own encoding (dvipdfmx)",
     [](const std::filesystem::path&) {
       return standin_test::fixture_pdf("xypic-guide-page1.pdf");
     },
     0, "Guide", "XY-pic User", "User", "resU"},
    {"Type 1, symbolic, Differences over its program's StandardEncoding (pdfTeX)",
     [](const std::filesystem::path&) {
       return standin_test::fixture_pdf("tufte-title-page1.pdf");
     },
     0, "Envisioning", "Edward R.", "Edward", "drawdE"},
    {"TrueType, symbolic, its own cmap (pdfTeX)",
     [](const std::filesystem::path&) {
       return standin_test::fixture_pdf("pgf-spectra-page1.pdf");
     },
     0, "spectra", "Manual for", "Manual", "launaM"},
    // Glyph names no list knows: readers take such a name's code for the character itself, and
    // the edit writes each character in the code it was read from.
    {"Type 1C, its program's own glyph names that no list knows (pdfTeX, arabi)",
     [](const std::filesystem::path&) {
       return standin_test::fixture_pdf("arabi-plaintex-page1.pdf");
     },
     0, "wlWm", "wlWm", "wlWm", "mWlw"},
};

TEST_F(StandInRealPdfs, EveryCommonFontKindGivesUnitsSearchSourcesAndAnEditThatReadsBack) {
  for (const RealPdf& kind : kRealPdfs) {
    SCOPED_TRACE(kind.kind);
    const auto path = kind.make(dir_.path());
    ASSERT_FALSE(path.empty()) << "the tools did not make the document";
    pb::SessionSummary session;
    auto opened = open(path, session);
    ASSERT_TRUE(opened.ok()) << opened.error_message();

    const auto payload = page(session, kind.page);
    ASSERT_GT(payload.editable_text_units().items_size(), 0);

    const auto found = search(session, kind.page, kind.word);
    ASSERT_GE(found.matches_size(), 1);
    const auto& box = found.matches(0).bbox();
    EXPECT_LT(box.x0(), box.x1());
    EXPECT_LT(box.y0(), box.y1());
    EXPECT_GE(box.x0(), 0);
    EXPECT_LE(box.x1(), payload.width());
    EXPECT_EQ(found.matches(0).matched_text(), kind.word);

    EXPECT_NE(source_texts(session, kind.page).find(kind.spaced), std::string::npos)
        << source_texts(session, kind.page);

    const auto* unit = unit_with(payload, kind.edit_from);
    ASSERT_NE(unit, nullptr);
    std::string edited = unit->text();
    edited.replace(edited.find(kind.edit_from), std::string(kind.edit_from).size(), kind.edit_to);
    const auto written = edited_copy(session, kind.page, unit->unit_id(), edited, "edited.pdf");
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(standin_test::qpdf_checks(written));
    const std::string text = pdftotext_page(written, kind.page);
    EXPECT_NE(text.find(kind.edit_to), std::string::npos) << text;
    EXPECT_EQ(text.find(std::string(kind.edit_from) + " "), std::string::npos) << text;
    const auto after = page(session, kind.page);
    EXPECT_NE(unit_with(after, kind.edit_to), nullptr);
  }
}

// The left edge of the first word `word` on page `page` (0-based) as pdftotext -bbox places it.
double pdftotext_left(const std::filesystem::path& pdf, std::uint32_t page,
                      const std::string& word) {
  const auto out = pdf.parent_path() / "bbox.html";
  const std::string number = std::to_string(page + 1);
  if (!standin_test::run_tool("/usr/bin/pdftotext",
                              {"-bbox", "-f", number, "-l", number, pdf.string(), out.string()},
                              pdf.parent_path() / "bbox.log")) {
    return -1;
  }
  const std::string html = standin_test::file_text(out);
  const auto at = html.find(">" + word + "</word>");
  if (at == std::string::npos) return -1;
  const auto left = html.rfind("xMin=\"", at);
  return std::stod(html.substr(left + 6));
}

// TeX draws no space glyph: its words are apart by TJ adjustments (351 thousandths of an em in
// this title). An edit keeps that gap, so the words after the edited one stay where they were.
TEST_F(StandInRealPdfs, AnEditKeepsTheGapBetweenTheWordsOfItsLine) {
  const auto path = standin_test::fixture_pdf("pgf-spectra-page1.pdf");
  pb::SessionSummary session;
  ASSERT_TRUE(open(path, session).ok());
  const auto payload = page(session, 0);
  const auto* unit = unit_with(payload, "Manual for");
  ASSERT_NE(unit, nullptr);
  std::string edited = unit->text();
  edited.replace(edited.find("Manual"), 6, "launaM");
  const auto written = edited_copy(session, 0, unit->unit_id(), edited, "gaps.pdf");
  ASSERT_FALSE(written.empty());
  const double before = pdftotext_left(path, 0, "for");
  ASSERT_GT(before, 0);
  EXPECT_NEAR(pdftotext_left(written, 0, "for"), before, 0.05);
}

TEST_F(StandInRealPdfs, TextInsideFormsIsThePagesToFindAndEditAndAnEditChangesThatPageOnly) {
  const auto path = standin_test::form_pdf(dir_.path());
  pb::SessionSummary session;
  ASSERT_TRUE(open(path, session).ok());
  const auto payload = page(session, 0);
  const auto* hello = unit_with(payload, "Hello form");
  const auto* nested = unit_with(payload, "Nested words");
  ASSERT_NE(hello, nullptr);
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(unit_with(payload, "Page one"), nullptr);
  // Placed through the page's cm and each form's /Matrix: the nested form doubles the size.
  EXPECT_NEAR(hello->bbox().x0(), pdftotext_left(path, 0, "Hello"), 1);
  EXPECT_NEAR(nested->bbox().x0(), pdftotext_left(path, 0, "Nested"), 1);
  EXPECT_NEAR(nested->font_size(), 20, 0.01);
  const auto second_page = page(session, 1);
  const auto* hello_again = unit_with(second_page, "Hello form");
  ASSERT_NE(hello_again, nullptr);
  EXPECT_NEAR(hello_again->bbox().x0(), pdftotext_left(path, 1, "Hello"), 1);

  const auto found = search(session, 0, "nested");
  ASSERT_EQ(found.matches_size(), 1);
  EXPECT_EQ(found.matches(0).editable_unit().unit_id(), nested->unit_id());
  EXPECT_NE(source_texts(session, 0).find("Hello form"), std::string::npos);

  // Both levels edited on page 1; page 2 draws the forms as they were.
  for (const auto& [from, to] :
       {std::pair{"Hello form", "Hello forms"}, std::pair{"Nested words", "Nested sword"}}) {
    SCOPED_TRACE(from);
    const auto current = page(session, 0);
    const auto* unit = unit_with(current, from);
    ASSERT_NE(unit, nullptr);
    pb::DtoEditorTextPreviewResult previewed;
    auto status = preview(session, 0, unit->unit_id(), to, previewed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    commit(session, previewed.preview_id());
  }
  const auto written = saved(session, "edited.pdf");
  EXPECT_TRUE(standin_test::qpdf_checks(written));
  const std::string first = pdftotext_page(written, 0);
  const std::string second = pdftotext_page(written, 1);
  EXPECT_NE(first.find("Hello forms"), std::string::npos) << first;
  EXPECT_NE(first.find("Nested sword"), std::string::npos) << first;
  EXPECT_NE(first.find("Page one"), std::string::npos) << first;
  EXPECT_NE(second.find("Hello form\n"), std::string::npos) << second;
  EXPECT_NE(second.find("Nested words"), std::string::npos) << second;
}

// Occurrences of `word` in `text`, ignoring the case of ASCII letters, as grep -o -i counts them.
std::size_t occurrences(std::string text, std::string word) {
  for (auto* s : {&text, &word}) {
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
    ++count;
  }
  return count;
}

TEST_F(StandInRealPdfs, SearchFindsWordsAsAReaderReadsThemAcrossLinesShowsAndDirections) {
  const auto path = standin_test::reading_pdf(dir_.path());
  pb::SessionSummary session;
  ASSERT_TRUE(open(path, session).ok());
  const std::string oracle = pdftotext_page(path, 0);
  const struct {
    const char* query;
    const char* matched;
    // The unit of the match's first character, and the match's place in it.
    const char* unit;
    std::uint32_t start;
    std::uint32_t end;
    // Whether pdftotext reads it too: it keeps Arabic presentation forms and puts embedding
    // marks around right-to-left text, so a typed word is not in its text.
    bool in_pdftotext;
  } cases[] = {
      {"avoided", "avoided", "We avoi-", 3, 8, true},
      {"AVOI-DED", "avoi-ded", "We avoi-", 3, 8, false},
      {"latex", "LATEX", "The L", 4, 5, true},
      {"LaTeX logo", "LATEX logo", "The L", 4, 5, true},
      {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", nullptr, 0, 4,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto found = search(session, 0, c.query);
    ASSERT_EQ(found.matches_size(), 1);
    EXPECT_EQ(occurrences(oracle, c.query), c.in_pdftotext ? 1u : 0u) << oracle;
    const auto& match = found.matches(0);
    EXPECT_EQ(match.matched_text(), c.matched);
    if (c.unit) {
      EXPECT_EQ(match.editable_unit().text(), c.unit);
    }
    EXPECT_EQ(match.codepoint_start(), c.start);
    EXPECT_EQ(match.codepoint_end(), c.end);
  }
  // The hyphenated word's box is that of its first line's part.
  const auto hyphenated = search(session, 0, "avoided").matches(0).bbox();
  EXPECT_NEAR(hyphenated.x0(), 72 + 3 * 6, 1e-6);
  EXPECT_NEAR(hyphenated.x1(), 72 + 8 * 6, 1e-6);
  EXPECT_LT(hyphenated.y1(), 842 - 706 - 4);
  // The logo's letters, each a show operator of its own, in one box.
  const auto logo = search(session, 0, "latex").matches(0).bbox();
  EXPECT_NEAR(logo.x0(), 96, 1e-6);
  EXPECT_NEAR(logo.x1(), 120.6, 1e-6);
}

TEST_F(StandInRealPdfs, AnImageOnlyPageHasNoUnitsAndSearchListsItAsWithoutText) {
  const auto path = standin_test::image_pdf(dir_.path());
  ASSERT_FALSE(path.empty());
  pb::SessionSummary session;
  ASSERT_TRUE(open(path, session).ok());
  EXPECT_EQ(page(session, 0).editable_text_units().items_size(), 0);
  const auto found = search(session, 0, "a");
  EXPECT_EQ(found.matches_size(), 0);
  ASSERT_EQ(found.no_text_pages_size(), 1);
  EXPECT_EQ(found.no_text_pages(0), 0u);
}

// Characters the Chinese subset lacks are written in the installed Noto Sans CJK SC, with no font
// chosen and with the built-in one chosen; a character no installed font shows is reported by
// the source check and refused by the preview, which names it: nothing is written in a glyph no
// font has.
TEST_F(StandInRealPdfs,
       CharactersTheSubsetLacksComeFromAnInstalledFontAndOnesNoFontShowsAreRefused) {
  const auto path =
      standin_test::cairo_pdf(dir_.path(), "chinese", "Noto Sans CJK SC 14", "中文文档的编辑测试");
  ASSERT_FALSE(path.empty());
  // None of "利润上升" is in the subset; as many characters as before fit the page pango-view
  // made for the text.
  const std::string added = "中文文档的利润上升";
  for (const std::string font : {"", "font-noto-sans-cjk-sc"}) {
    SCOPED_TRACE(font);
    // A session of its own for each (a file opened again under its name is the same session).
    const auto copy = dir_.path() / ("chinese-" + font + ".pdf");
    std::filesystem::copy_file(path, copy);
    pb::SessionSummary session;
    ASSERT_TRUE(open(copy, session).ok());
    const auto payload = page(session, 0);
    const auto* unit = unit_with(payload, "测试");
    ASSERT_NE(unit, nullptr);
    const auto written =
        edited_copy(session, 0, unit->unit_id(), added, "added" + font + ".pdf", font);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(standin_test::qpdf_checks(written));
    EXPECT_NE(pdftotext_page(written, 0).find(added), std::string::npos)
        << pdftotext_page(written, 0);
    const auto fonts = standin_test::document_fonts(standin_test::file_text(written));
    EXPECT_TRUE(fonts.unembedded.empty());
  }

  pb::SessionSummary session;
  ASSERT_TRUE(open(path, session).ok());
  const auto payload = page(session, 0);
  const auto* unit = unit_with(payload, "测试");
  ASSERT_NE(unit, nullptr);
  const std::string lacking = "中文文档的编辑测验\u0378";  // U+0378 is no character at all
  pb::SourceCheckRequest check;
  *check.mutable_snapshot() = snapshot_of(session);
  check.mutable_command()->set_expected_revision(session.artifact_revision_id());
  auto& operation = *check.mutable_command()->mutable_operation();
  operation.set_operation("update");
  operation.set_target_unit_id(unit->unit_id());
  operation.set_text(lacking);
  operation.set_page(0);
  pb::DtoEditorSourceTextCheckResult verdict;
  ASSERT_TRUE(call<pb::EditingService>("CheckSource", context().get(), check, &verdict).ok());
  EXPECT_EQ(verdict.status(), "unavailable");
  EXPECT_EQ(verdict.reason_code(), "missing_characters");
  ASSERT_EQ(verdict.missing_characters().items_size(), 1);
  EXPECT_EQ(verdict.missing_characters().items(0), "\u0378");
  // A batch of checks answers each update as the check of it alone does.
  pb::SourceChecksRequest checks;
  *checks.mutable_snapshot() = snapshot_of(session);
  *checks.add_operations()->mutable_case_14() = operation;
  auto& written = *checks.add_operations()->mutable_case_14();
  written = operation;
  written.set_text("中文文档");
  pb::SourceChecksReply verdicts;
  ASSERT_TRUE(call<pb::EditingService>("CheckSources", context().get(), checks, &verdicts).ok());
  ASSERT_EQ(verdicts.results_size(), 2);
  EXPECT_EQ(verdicts.results(0).reason_code(), "missing_characters");
  ASSERT_EQ(verdicts.results(0).missing_characters().items_size(), 1);
  EXPECT_EQ(verdicts.results(0).missing_characters().items(0), "\u0378");
  EXPECT_EQ(verdicts.results(1).status(), "ready");

  pb::DtoEditorTextPreviewResult previewed;
  auto refused = preview(session, 0, unit->unit_id(), lacking, previewed);
  EXPECT_EQ(refused.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  auto detail = test_support::detail_of(refused);
  ASSERT_TRUE(detail.has_value());
  EXPECT_EQ(detail->domain_reason(), "unsupported_text");
  EXPECT_NE(detail->public_description().find("U+0378"), std::string::npos)
      << detail->public_description();

  // The unknown-characters inspection shows the font's own codes: two bytes each in an
  // Identity-H font, with the character each stands for.
  pb::SourcesRequest sources;
  *sources.mutable_snapshot() = snapshot_of(session);
  sources.set_page(0);
  pb::DtoEditorSourceInventory inventory;
  ASSERT_TRUE(call<pb::ReadingService>("ListSources", context().get(), sources, &inventory).ok());
  ASSERT_GT(inventory.items().items_size(), 0);
  pb::UnicodeInspectRequest inspect;
  *inspect.mutable_snapshot() = snapshot_of(session);
  inspect.set_page(0);
  inspect.set_source_id(inventory.items().items(0).source_id());
  inspect.set_source_revision(inventory.revision());
  pb::DtoUnknownUnicodeInspection inspection;
  auto inspected =
      call<pb::EditingService>("InspectUnicode", context().get(), inspect, &inspection);
  ASSERT_TRUE(inspected.ok()) << inspected.error_message();
  std::string codes;
  for (const auto& operand : inspection.codes_by_operand().items()) {
    for (const auto& code : operand.items()) {
      EXPECT_TRUE(code.starts_with('<') && code.find('>') == 5) << code;
      codes += code.substr(code.find('>') + 1);
    }
  }
  EXPECT_EQ(codes, "=中=文=文=档=的=编=辑=测=试");

  pb::GetSessionRequest current;
  current.set_session_id(session.session_id());
  pb::SessionSummary after;
  ASSERT_TRUE(call<pb::SessionService>("GetSession", context().get(), current, &after).ok());
  EXPECT_EQ(after.artifact_revision_id(), session.artifact_revision_id());
}

// A title drawn twice, filled and then stroked at one place as Ghostscript writes one, or over a
// grey shadow of itself a little aside (as luamesh's title is): an edit of it changes both
// copies, so that the old word shows nowhere.
TEST_F(StandInRealPdfs, AnEditOfTextDrawnTwiceChangesBothCopies) {
  const struct {
    const char* name;
    const char* second;
  } cases[] = {
      {"outlined", "BT 1 Tr 0.5 w /F1 24 Tf 72 720 Td (Mesh title) Tj ET"},
      {"shadowed", "0.8 g BT /F1 24 Tf 1 0 0 1 73.5 721.5 Tm (Mesh title) Tj ET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = standin_test::written_pdf(
        dir_.path(), c.name,
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        std::string("BT /F1 24 Tf 72 720 Td (Mesh title) Tj ET\n") + c.second);
    pb::SessionSummary session;
    ASSERT_TRUE(open(path, session).ok());
    // A reader shows the text once.
    const auto payload = page(session, 0);
    ASSERT_EQ(payload.editable_text_units().items_size(), 1);
    const auto written = edited_copy(session, 0, payload.editable_text_units().items(0).unit_id(),
                                     "Hsem title", std::string(c.name) + "-edited.pdf");
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(standin_test::qpdf_checks(written));
    const std::string text = pdftotext_page(written, 0, true);
    EXPECT_EQ(text.find("Mesh"), std::string::npos) << text;
    EXPECT_NE(text.find("Hsem"), std::string::npos) << text;
  }
}

TEST_F(StandInRealPdfs, AnEditReadsAsItsNewGlyphsThoughTheTextCarriedAnActualText) {
  // XeTeX's and LaTeX's accessibility packages wrap words in a sequence whose /ActualText a
  // reader takes in place of the glyphs' own text.
  pb::SessionSummary session;
  const auto payload =
      helvetica_page("actual-text", session,
                     "/Span << /ActualText (Mesh title) >> BDC BT /F1 24 Tf 72 720 Td "
                     "(Mesh title) Tj ET EMC");
  const auto* unit = unit_with(payload, "Mesh");
  ASSERT_NE(unit, nullptr);
  const auto written =
      edited_copy(session, 0, unit->unit_id(), "Hsem title", "actual-text-edited.pdf");
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(standin_test::qpdf_checks(written));
  const std::string text = pdftotext_page(written, 0, true);
  EXPECT_EQ(text.find("Mesh"), std::string::npos) << text;
  EXPECT_NE(text.find("Hsem title"), std::string::npos) << text;
}

TEST_F(StandInRealPdfs, TextPlacedBackAlongItsLineIsAUnitOfItsOwnThatAnEditLeavesInPlace) {
  // A running head as XeTeX writes it: the page number at the right, then the title moved back
  // to the line's start, in one text object.
  pb::SessionSummary session;
  const auto payload = helvetica_page(
      "running-head", session, "BT /F1 12 Tf 520 800 Td (7) Tj -448 0 Td (Mesh title) Tj ET");
  std::vector<std::string> texts;
  for (const auto& item : payload.editable_text_units().items()) texts.push_back(item.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"7", "Mesh title"}));
  const auto* unit = unit_with(payload, "Mesh");
  ASSERT_NE(unit, nullptr);
  const auto written =
      edited_copy(session, 0, unit->unit_id(), "Hsem title", "running-head-edited.pdf");
  ASSERT_FALSE(written.empty());
  // The title stays at the line's start, the page number where it was.
  EXPECT_NEAR(pdftotext_left(written, 0, "Hsem"), 72, 1);
  EXPECT_NEAR(pdftotext_left(written, 0, "7"), 520, 1);
}

TEST_F(StandInRealPdfs, ALongerTextThatWouldRunPastThePagesEdgeIsRefusedForItsLength) {
  pb::SessionSummary session;
  const auto payload =
      helvetica_page("tight", session, "BT /F1 24 Tf 440 720 Td (Mesh title) Tj ET");
  const auto* unit = unit_with(payload, "Mesh");
  ASSERT_NE(unit, nullptr);
  pb::DtoEditorTextPreviewResult previewed;
  // The same length fits; a longer text would end past the page's right edge.
  EXPECT_TRUE(preview(session, 0, unit->unit_id(), "Hsem title", previewed).ok());
  auto status = preview(session, 0, unit->unit_id(), "Mesh title and more", previewed);
  ASSERT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << status.error_message();
  const auto detail = test_support::detail_of(status);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->reason_code(), "editor_request_invalid");
  EXPECT_EQ(detail->domain_reason(), "text_overflow") << status.error_message();
}

// A title drawn with its letters pulled together (as a logo is) ends on the page, though its
// letters written one after the other would not: the same letters, written without that kerning,
// run past the edge, and are refused for their length, not as a character the font cannot show.
// So too a title turned to run up the page's right edge, whose letters' descent stands past the
// page's side.
TEST_F(StandInRealPdfs, AKernedTitleWrittenAgainPastThePagesEdgeIsRefusedForItsLength) {
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"kerned", "BT /F1 24 Tf 520 720 Td [(Me) 1000 (sh) 1000 ( title)] TJ ET"},
      {"kerned-up-the-edge",
       "BT /F1 24 Tf 0 1 -1 0 593 760 Tm [(Me) 1000 (sh) 1000 ( title)] TJ ET"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    pb::SessionSummary session;
    const auto payload = helvetica_page(each.name, session, each.content);
    const auto* unit = unit_with(payload, "title");
    ASSERT_NE(unit, nullptr);
    pb::DtoEditorTextPreviewResult previewed;
    auto status = preview(session, 0, unit->unit_id(), "Hsem title", previewed);
    ASSERT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << status.error_message();
    const auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->domain_reason(), "text_overflow") << status.error_message();
  }
}

// The engine's resident memory in kB (VmRSS), 0 when it cannot be read.
std::size_t resident_memory_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6));
  }
  return 0;
}

// A document of `pages` pages, each the same page of dense text (70 lines of 90 characters).
std::filesystem::path long_document(const std::filesystem::path& dir, std::size_t pages) {
  std::string content = "BT /F1 7 Tf 20 820 Td 11 TL\n";
  for (int line = 0; line < 70; ++line) {
    content += "(";
    for (int word = 0; word < 15; ++word) content += "words" + std::to_string(line % 10) + " ";
    content += ") '\n";
  }
  content += "ET";
  std::string kids;
  for (std::size_t page = 0; page < pages; ++page) kids += std::to_string(5 + page) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  for (std::size_t page = 0; page < pages; ++page) {
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R "
        ">> >> /Contents 3 0 R >>");
  }
  const auto path = dir / "long.pdf";
  std::ofstream(path, std::ios::binary) << test::pdf_of_objects(objects);
  return path;
}

TEST_F(StandInRealPdfs, ReadingEveryPageOfALongDocumentKeepsTheEnginesMemoryBounded) {
  // A page model of a dense page takes hundreds of kilobytes: models of every page read, kept,
  // would grow the engine by as much again for every page a reader pages through.
  constexpr std::uint32_t kPages = 400;
  pb::SessionSummary session;
  ASSERT_TRUE(open(long_document(dir_.path(), kPages), session).ok());
  ASSERT_EQ(session.page_count(), kPages);
  const auto first = page(session, 0);
  ASSERT_GT(first.editable_text_units().items_size(), 60);
  const std::size_t before = resident_memory_of(process_->child().pid());
  for (std::uint32_t number = 1; number < kPages; ++number) page(session, number);
  // A search of every page reads every page's model again.
  pb::SearchRequest request;
  *request.mutable_snapshot() = snapshot_of(session);
  for (std::uint32_t number = 0; number < kPages; ++number) request.add_pages(number);
  request.set_query("absent");
  pb::SearchReply reply;
  ASSERT_TRUE(
      call<pb::ReadingService>("Search", context(std::chrono::seconds(60)).get(), request, &reply)
          .ok());
  EXPECT_EQ(reply.matches_size(), 0);
  const std::size_t after = resident_memory_of(process_->child().pid());
  EXPECT_LT(after, before + 100 * 1024) << before << " kB before, " << after << " kB after";
  // A page read again, its model made anew, is the page it was.
  const auto again = page(session, 0);
  ASSERT_EQ(again.editable_text_units().items_size(), first.editable_text_units().items_size());
  EXPECT_EQ(again.editable_text_units().items(5).unit_id(),
            first.editable_text_units().items(5).unit_id());
}

TEST_F(StandInRealPdfs, FilesThatAreNoDocumentAreRefusedAtOpenEachWithItsReason) {
  const std::string manual = standin_test::file_text(standin_test::kGnuplotManual);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // qpdf writes the manual again, encrypted with a user password.
  const auto locked = dir_.path() / "locked.pdf";
  ASSERT_TRUE(standin_test::run_tool("/usr/bin/qpdf",
                                     {"--encrypt", "secret", "owner", "256", "--",
                                      standin_test::kGnuplotManual.string(), locked.string()},
                                     dir_.path() / "encrypt.log"));
  const struct {
    std::filesystem::path path;
    const char* reason;
  } refused[] = {
      {write("text.pdf", "This is a text file named as a PDF.\n"), "editor_document_not_pdf"},
      {write("empty.pdf", ""), "editor_document_not_pdf"},
      {write("cut.pdf", manual.substr(0, 2000)), "editor_document_damaged"},
      {locked, "editor_document_password_required"},
  };
  for (const auto& file : refused) {
    SCOPED_TRACE(file.path.filename().string());
    pb::SessionSummary session;
    auto status = open(file.path, session);
    EXPECT_FALSE(status.ok());
    auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->reason_code(), file.reason);
  }
  // None of them opened a session: the next one is still the first.
  pb::SessionSummary session;
  ASSERT_TRUE(open(standin_test::kGnuplotManual, session).ok());
  EXPECT_EQ(session.session_id(), "session-1");
  EXPECT_EQ(session.page_count(), 311u);
}

}  // namespace
}  // namespace wendle::editor::sidecar
