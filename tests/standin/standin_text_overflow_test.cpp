// A text edit made longer than its room on the line, on pages as LibreOffice and cairo write them
// (each run of a line a text object of its own, placed where the run starts): narrowed to end
// where the next run starts when the edit asks for "shrink_to_fit", refused with the room it
// lacks otherwise, and in no case drawn over the next run, as pdftotext -bbox reads the saved
// file.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace standin_text_overflow_test {

namespace pb = kelvor::sidecar::v2;
using standin_test::fixture_pdf;

// A word as pdftotext -bbox reads it.
struct Word {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  std::string text;
};

std::vector<Word> words_of(const std::filesystem::path& pdf) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-words.html");
  if (!standin_test::run_tool("/usr/bin/pdftotext",
                              {"-bbox", "-f", "1", "-l", "1", pdf.string(), out.string()},
                              pdf.parent_path() / "bbox.log")) {
    return {};
  }
  const std::string html = standin_test::file_text(out);
  static const std::regex word(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto at = std::sregex_iterator(html.begin(), html.end(), word); at != std::sregex_iterator();
       ++at) {
    const auto& m = *at;
    words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// The pairs of words of one line (their boxes beside each other for most of their height) whose
// boxes overlap along it by more than a hair, as "left|right".
std::vector<std::string> overlapping_words(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      const Word& a = words[i];
      const Word& b = words[j];
      const double beside = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (beside < 0.5 * std::min(a.y1 - a.y0, b.y1 - b.y0)) continue;
      const double along = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
      if (along > 0.1) out.push_back(a.text + "|" + b.text);
    }
  }
  return out;
}

// The words that start with `start`, one at least (an empty word where none does).
std::vector<Word> words_starting(const std::vector<Word>& words, const std::string& start) {
  std::vector<Word> out;
  for (const Word& w : words) {
    if (w.text.starts_with(start)) out.push_back(w);
  }
  if (out.empty()) {
    ADD_FAILURE() << "pdftotext reads no word starting with " << start;
    out.emplace_back();
  }
  return out;
}

std::string line_of(const std::vector<Word>& words, double y) {
  std::string out;
  for (const Word& w : words) {
    if (std::abs(w.y0 - y) < 1) out += (out.empty() ? "" : " ") + w.text;
  }
  return out;
}

class StandInTextOverflow : public test_support::StandInSessionTest {
 protected:
  void open(const std::filesystem::path& pdf) {
    ASSERT_NO_FATAL_FAILURE(start_engine());
    const auto copy = dir_.path() / "original.pdf";
    std::filesystem::copy_file(pdf, copy, std::filesystem::copy_options::overwrite_existing);
    pb::OpenSessionRequest request;
    request.set_request_id("open");
    request.set_authorized_pdf_path(copy.string());
    auto status = call<pb::SessionService>("OpenSession", context().get(), request, &session_);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }

  pb::DtoEditorPagePayload page_model() {
    pb::PageRequest request;
    *request.mutable_snapshot() = test_support::snapshot_of(session_);
    pb::DtoEditorPageResult result;
    auto status = call<pb::ReadingService>("GetPage", context().get(), request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return result.page();
  }

  // The unit of page 1 whose text starts with `start`.
  pb::DtoEditorEditableTextUnit unit_starting(const std::string& start) {
    const auto page = page_model();
    for (const auto& unit : page.editable_text_units().items()) {
      if (unit.text().starts_with(start)) return unit;
    }
    ADD_FAILURE() << "no unit starts with " << start;
    return {};
  }

  grpc::Status preview(const std::string& request_id, const std::string& unit_id,
                       const std::string& text, const std::optional<std::string>& overflow,
                       pb::DtoEditorTextPreviewResult& out) {
    pb::TextPreviewRequest request;
    request.mutable_context()->set_request_id(request_id);
    *request.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session_);
    auto& update = *request.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
    update.set_operation("update");
    update.set_target_unit_id(unit_id);
    update.set_text(text);
    update.set_page(0);
    if (overflow) update.set_overflow(*overflow);
    return call<pb::EditingService>("Preview", context(std::chrono::seconds(60)).get(), request,
                                    &out);
  }

  // Commits the candidate and saves the new revision as `name`.pdf.
  std::filesystem::path commit_and_save(const std::string& preview_id, const std::string& name) {
    pb::TextCommitRequest request;
    request.mutable_context()->set_request_id("commit-" + name);
    *request.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session_);
    request.mutable_command()->set_preview_id(preview_id);
    pb::DtoEditorTextCommitResult result;
    auto status = call<pb::EditingService>("Commit", context().get(), request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    refresh();
    const auto saved = dir_.path() / (name + ".pdf");
    std::ofstream(saved, std::ios::binary) << read_artifact(session_);
    return saved;
  }
};

// One line of three runs set by pango and written by cairo: DejaVu Serif, DejaVu Sans Mono Bold
// and DejaVu Serif again, in one text object, each run drawn on from where the one before ended.
// The first run's text is `first`.
std::filesystem::path cairo_line_pdf(const std::filesystem::path& dir, const std::string& name,
                                     const std::string& first) {
  const auto pdf = dir / (name + ".pdf");
  if (!standin_test::run_tool(
          "/usr/bin/pango-view",
          {"--no-display", "--output=" + pdf.string(), "--markup",
           "--text=<span font=\"DejaVu Serif 14\">" + first +
               "</span><span font=\"DejaVu Sans Mono Bold 14\">1234 EUR</span><span "
               "font=\"DejaVu Serif 14\"> this quarter</span>"},
          dir / "pango.log")) {
    return {};
  }
  return pdf;
}

std::filesystem::path cairo_runs_pdf(const std::filesystem::path& dir) {
  return cairo_line_pdf(dir, "cairo-runs", "Total revenue ");
}

// The same line with a tab after the first run: the second run opens with the gap up to the tab
// stop, which leaves the first room to grow.
std::filesystem::path cairo_tab_pdf(const std::filesystem::path& dir) {
  return cairo_line_pdf(dir, "cairo-tab", "Total revenue\t");
}

TEST_F(StandInTextOverflow, ALongerRunOfALineIsNarrowedToEndWhereTheNextRunStarts) {
  const struct {
    const char* producer;
    std::filesystem::path (*make)(const std::filesystem::path&);
    const char* run;
    const char* text;
    const char* next;
    const char* line;
  } cases[] = {
      // "Net revenue in the third quarter: " in DejaVu Serif, then "1,234 EUR" in DejaVu Sans
      // Mono Bold, each a text object of its own placed where it starts.
      {"LibreOffice",
       [](const std::filesystem::path&) { return fixture_pdf("libreoffice-report.pdf"); },
       "Net revenue", "Net revenue in the third quarter plan: ", "1,234",
       "Net revenue in the third quarter plan: 1,234 EUR as planned."},
      {"cairo", cairo_runs_pdf, "Total revenue", "Total revenue in ", "1234",
       "Total revenue in 1234 EUR this quarter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.producer);
    const auto pdf = c.make(dir_.path());
    ASSERT_FALSE(pdf.empty()) << "the tools did not make the document";
    stop_engine();
    open(pdf);
    const auto run = unit_starting(c.run);
    const auto next = unit_starting(c.next);
    const double room = next.bbox().x0() - run.origin().item_1();

    pb::DtoEditorTextPreviewResult made;
    auto status = preview("narrowed", run.unit_id(), c.text, "shrink_to_fit", made);
    ASSERT_TRUE(status.ok()) << status.error_message();
    ASSERT_EQ(made.adaptations().items_size(), 1);
    const auto& adaptation = made.adaptations().items(0);
    EXPECT_EQ(adaptation.mode(), "shrink_to_fit");
    EXPECT_EQ(adaptation.operation_index(), 0u);
    EXPECT_GT(adaptation.requested_width(), room);
    EXPECT_LE(adaptation.resolved_width(), room);
    EXPECT_GE(adaptation.resolved_width(), adaptation.requested_width() * 0.8);

    const auto saved = commit_and_save(made.preview_id(), "narrowed");
    EXPECT_TRUE(standin_test::qpdf_checks(saved));
    const auto words = words_of(saved);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(overlapping_words(words), std::vector<std::string>{});
    // The line reads with the new words where they were typed, apart from the next run's.
    std::string read;
    for (const Word& w : words) {
      if (read.empty() && std::string(c.run).starts_with(w.text)) read = line_of(words, w.y0);
    }
    EXPECT_EQ(read, c.line);
    // The narrowing holds for the run alone: the next run draws where it did (cairo's, drawn on
    // from the end of the narrowed run, within the kern it starts with).
    EXPECT_NEAR(unit_starting(c.next).bbox().x0(), next.bbox().x0(), 0.5);
  }
}

// The runs after an edited run of a cairo line are drawn on from where the edited run leaves the
// text position: whatever its new length, narrowed or not, they stay where they stood, as the page
// model and pdftotext read the saved file.
TEST_F(StandInTextOverflow, AnEditOfACairoRunLeavesTheRunsAfterItInPlace) {
  const auto x0_of = [](const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words) {
      if (w.text == text) return w.x0;
    }
    ADD_FAILURE() << "pdftotext reads no word " << text;
    return 0.0;
  };
  const struct {
    const char* name;
    std::filesystem::path (*make)(const std::filesystem::path&);
    const char* text;
    std::optional<std::string> overflow;
    const char* line;
  } cases[] = {
      // The run's font lacks the "m", drawn in a fallback font as a show operator of its own.
      {"shorter", cairo_runs_pdf, "Total sum ", "reject", "Total sum 1234 EUR this quarter"},
      // Written without the kerning pango gave the run, the text of as many letters takes a
      // little more room than the run had, up to the next: it is narrowed a little.
      {"as long", cairo_runs_pdf, "Total incomes ", "shrink_to_fit",
       "Total incomes 1234 EUR this quarter"},
      {"narrowed", cairo_runs_pdf, "Total revenue in ", "shrink_to_fit",
       "Total revenue in 1234 EUR this quarter"},
      {"shorter before a tab", cairo_tab_pdf, "Total", "reject", "Total 1234 EUR this quarter"},
      {"longer within its room", cairo_tab_pdf, "Total revenues", "reject",
       "Total revenues 1234 EUR this quarter"},
      {"narrowed before a tab", cairo_tab_pdf, "Total revenue to date", "shrink_to_fit",
       "Total revenue to date 1234 EUR this quarter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pdf = c.make(dir_.path());
    ASSERT_FALSE(pdf.empty()) << "pango-view did not make the document";
    const auto original = words_of(pdf);
    stop_engine();
    open(pdf);
    const auto run = unit_starting("Total");
    const double number = unit_starting("1234").bbox().x0();
    const double word = unit_starting("this").bbox().x0();

    pb::DtoEditorTextPreviewResult made;
    auto status = preview(c.name, run.unit_id(), c.text, c.overflow, made);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(made.adaptations().items_size(), c.overflow == "shrink_to_fit" ? 1 : 0);
    const auto saved = commit_and_save(made.preview_id(), "kept");
    EXPECT_NEAR(unit_starting("1234").bbox().x0(), number, 0.5);
    EXPECT_NEAR(unit_starting("this").bbox().x0(), word, 0.5);

    EXPECT_TRUE(standin_test::qpdf_checks(saved));
    const auto words = words_of(saved);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(overlapping_words(words), std::vector<std::string>{});
    EXPECT_EQ(line_of(words, words.front().y0), c.line);
    for (const char* kept : {"1234", "EUR", "this", "quarter"}) {
      EXPECT_NEAR(x0_of(words, kept), x0_of(original, kept), 0.5) << kept;
    }
  }
}

// Two runs of one cairo line edited in one batch, the first shorter: each has its room where it
// stood, so a longer second is narrowed to end before the run after it, the line reads with no
// run over another, and the second run and the runs after it stay where they stood.
TEST_F(StandInTextOverflow, TwoEditsOfOneCairoLineAreEachKeptWithinTheirRoom) {
  const struct {
    const char* first;
    const char* second;
    const char* line;
  } cases[] = {
      {"Total rent ", "12345 EUR", "Total rent 12345 EUR this quarter"},
      // The first run's font lacks the "m", drawn in a fallback font as a show operator of its
      // own: the second edit is read back from its own operator, one further on.
      {"Total sum ", "12345 EUR", "Total sum 12345 EUR this quarter"},
      {"Total rent ", "123 EUR", "Total rent 123 EUR this quarter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const auto pdf = cairo_runs_pdf(dir_.path());
    ASSERT_FALSE(pdf.empty()) << "pango-view did not make the document";
    const auto original = words_of(pdf);
    stop_engine();
    open(pdf);
    pb::TextPreviewRequest request;
    request.mutable_context()->set_request_id("two");
    *request.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session_);
    for (const auto& [unit, text] :
         {std::pair{unit_starting("Total").unit_id(), std::string(c.first)},
          std::pair{unit_starting("1234").unit_id(), std::string(c.second)}}) {
      auto& update =
          *request.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
      update.set_operation("update");
      update.set_target_unit_id(unit);
      update.set_text(text);
      update.set_page(0);
      update.set_overflow("shrink_to_fit");
    }
    pb::DtoEditorTextPreviewResult made;
    auto status = call<pb::EditingService>("Preview", context(std::chrono::seconds(60)).get(),
                                           request, &made);
    ASSERT_TRUE(status.ok()) << status.error_message();
    const auto saved = commit_and_save(made.preview_id(), "two");
    EXPECT_TRUE(standin_test::qpdf_checks(saved));
    const auto words = words_of(saved);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(overlapping_words(words), std::vector<std::string>{});
    EXPECT_EQ(line_of(words, words.front().y0), c.line);
    EXPECT_NEAR(words_starting(words, "123").front().x0,
                words_starting(original, "1234").front().x0, 0.5);
    for (const char* kept : {"this", "quarter"}) {
      EXPECT_NEAR(words_starting(words, kept).front().x0, words_starting(original, kept).front().x0,
                  0.5)
          << kept;
    }
  }
}

// Two right-to-left words of one cairo line edited in one batch: each edited word ends where it
// ended, and the word after them stays where it stood, stepped back once for each edit, not twice
// for the first.
TEST_F(StandInTextOverflow, TwoEditsOfOneRightToLeftLineLeaveTheWordAfterThemInPlace) {
  const std::string hello = "\u05e9\u05dc\u05d5\u05dd";
  const std::string world = "\u05e2\u05d5\u05dc\u05dd";
  const std::string nice = "\u05d9\u05e4\u05d4";
  const auto pdf = standin_test::cairo_pdf(dir_.path(), "cairo-hebrew-three", "DejaVu Sans 14",
                                           hello + " " + world + " " + nice);
  ASSERT_FALSE(pdf.empty()) << "pango-view did not make the document";
  open(pdf);
  const auto first = unit_starting(hello);
  const auto second = unit_starting(world);
  const auto third = unit_starting(nice);
  pb::TextPreviewRequest request;
  request.mutable_context()->set_request_id("two");
  *request.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session_);
  // Each word a letter shorter, in letters the line's font holds.
  for (const auto& [unit, text] :
       {std::pair{first.unit_id(), std::string("\u05e9\u05dc\u05dd")},
        std::pair{second.unit_id(), std::string("\u05e2\u05dc\u05dd")}}) {
    auto& update = *request.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
    update.set_operation("update");
    update.set_target_unit_id(unit);
    update.set_text(text);
    update.set_page(0);
    update.set_overflow("reject");
  }
  pb::DtoEditorTextPreviewResult made;
  auto status =
      call<pb::EditingService>("Preview", context(std::chrono::seconds(60)).get(), request, &made);
  ASSERT_TRUE(status.ok()) << status.error_message();
  const auto saved = commit_and_save(made.preview_id(), "two-hebrew");
  EXPECT_TRUE(standin_test::qpdf_checks(saved));
  EXPECT_NEAR(unit_starting("\u05e9\u05dc\u05dd").bbox().x1(), first.bbox().x1(), 0.5);
  EXPECT_NEAR(unit_starting("\u05e2\u05dc\u05dd").bbox().x1(), second.bbox().x1(), 0.5);
  EXPECT_NEAR(unit_starting(nice).bbox().x0(), third.bbox().x0(), 0.5);
  EXPECT_NEAR(unit_starting(nice).bbox().x1(), third.bbox().x1(), 0.5);
}

TEST_F(StandInTextOverflow, ARunTooLongForItsRoomIsRefusedWithTheRoomItLacks) {
  open(fixture_pdf("libreoffice-report.pdf"));
  const std::string id = unit_starting("Net revenue").unit_id();
  const std::string longer = "Net revenue in the third quarter plan: ";
  const std::string much_longer = "Net revenue in the third quarter as planned and reported: ";
  const struct {
    std::string text;
    std::optional<std::string> overflow;
    std::string description;
  } cases[] = {
      {longer, "reject",
       R"(the text needs \d+\.\d pt of its line but has \d+\.\d pt up to )"
       R"(the next text)"},
      // An edit that names no way of handling it is refused as well: it is never drawn over.
      {longer, std::nullopt, R"(the text needs .* up to the next text)"},
      {much_longer, "shrink_to_fit",
       R"(the text needs .* up to the next text, narrowed to 80 % still \d+\.\d pt)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overflow.value_or("(none)") + " " + c.text);
    pb::DtoEditorTextPreviewResult made;
    auto status = preview("refused-" + std::to_string(n++), id, c.text, c.overflow, made);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->reason_code(), "editor_request_invalid");
    EXPECT_EQ(detail->domain_reason(), "text_overflow");
    EXPECT_EQ(detail->target_id(), id);
    EXPECT_TRUE(std::regex_match(detail->public_description(), std::regex(c.description)))
        << detail->public_description();
  }
}

TEST_F(StandInTextOverflow, ARunThatEndsItsLineHasRoomUpToThePagesSide) {
  open(fixture_pdf("libreoffice-report.pdf"));
  // "987 EUR" ends its line: its room runs past its own width, into the margin.
  pb::DtoEditorTextPreviewResult made;
  auto status = preview("longer", unit_starting("987").unit_id(), "987 EUR 1234 EUR 4321 EUR",
                        "reject", made);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(made.adaptations().items_size(), 0);
  const auto saved = commit_and_save(made.preview_id(), "longer");
  const auto words = words_of(saved);
  EXPECT_EQ(overlapping_words(words), std::vector<std::string>{});
  EXPECT_EQ(line_of(words, words.back().y0), "Costs: 987 EUR 1234 EUR 4321 EUR");
  // Past the page's side it is refused.
  std::string past_the_side;
  for (int n = 0; n < 14; ++n) past_the_side += "987 EUR ";
  status = preview("past-the-side", unit_starting("987").unit_id(), past_the_side, "reject", made);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  auto detail = test_support::detail_of(status);
  ASSERT_TRUE(detail.has_value());
  EXPECT_EQ(detail->domain_reason(), "text_overflow");
  EXPECT_NE(detail->public_description().find("edge of the page"), std::string::npos)
      << detail->public_description();
}

// A line of two right-to-left words as pango sets it and cairo writes it, the first word at the
// right: an edit of it grows leftward, toward the second, and so its room is what lies to its left.
// A longer first word is narrowed to end where it ended and start no further left than where the
// second word ends, or refused with the room it lacks; the second word stays as it was drawn.
TEST_F(StandInTextOverflow, ALongerRightToLeftWordHasItsRoomToItsLeft) {
  const std::string hebrew_hello = "\u05e9\u05dc\u05d5\u05dd";
  const std::string hebrew_world = "\u05e2\u05d5\u05dc\u05dd";
  const std::string arabic_hello = "\u0645\u0631\u062d\u0628\u0627";
  const std::string arabic_world = "\u0628\u0627\u0644\u0639\u0627\u0644\u0645";
  const struct {
    const char* script;
    std::string first;
    std::string second;
    // A little longer than the first word, and much longer, in letters the line's fonts hold.
    std::string longer;
    std::string much_longer;
  } cases[] = {
      {"Hebrew", hebrew_hello, hebrew_world, "\u05dc" + hebrew_world,
       hebrew_hello + " " + hebrew_world},
      {"Arabic", arabic_hello, arabic_world, "\u0627\u0644" + arabic_hello,
       arabic_hello + " " + arabic_world},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto pdf = standin_test::cairo_pdf(dir_.path(), std::string("cairo-") + c.script,
                                             "DejaVu Sans 14", c.first + " " + c.second);
    ASSERT_FALSE(pdf.empty()) << "pango-view did not make the document";
    stop_engine();
    open(pdf);
    const auto first = unit_starting(c.first);
    const auto second = unit_starting(c.second);
    ASSERT_GT(first.bbox().x0(), second.bbox().x1()) << "the first word stands at the right";
    const double room = first.bbox().x1() - second.bbox().x1();

    for (const std::optional<std::string>& overflow :
         {std::optional<std::string>("reject"), std::optional<std::string>()}) {
      pb::DtoEditorTextPreviewResult refused;
      auto status = preview(std::string("refused-") + overflow.value_or("none"), first.unit_id(),
                            c.longer, overflow, refused);
      EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
      const auto detail = test_support::detail_of(status);
      ASSERT_TRUE(detail.has_value());
      EXPECT_EQ(detail->domain_reason(), "text_overflow");
      EXPECT_NE(detail->public_description().find("up to the next text"), std::string::npos)
          << detail->public_description();
    }
    pb::DtoEditorTextPreviewResult refused;
    auto status = preview("much-longer", first.unit_id(), c.much_longer, "shrink_to_fit", refused);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    const auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->domain_reason(), "text_overflow");

    pb::DtoEditorTextPreviewResult made;
    status = preview("narrowed", first.unit_id(), c.longer, "shrink_to_fit", made);
    ASSERT_TRUE(status.ok()) << status.error_message();
    ASSERT_EQ(made.adaptations().items_size(), 1);
    EXPECT_GT(made.adaptations().items(0).requested_width(), room);
    EXPECT_LE(made.adaptations().items(0).resolved_width(), room);

    // pdftotext reads the second word's glyphs where they were, and the edited word's all between
    // the second word's end and where the first word ended.
    const auto before = words_of(pdf);
    const auto saved = commit_and_save(made.preview_id(), std::string("narrowed-") + c.script);
    EXPECT_TRUE(standin_test::qpdf_checks(saved));
    const auto after = words_of(saved);
    double second_end = 0;
    double first_end = 0;
    std::size_t second_glyphs = 0;
    for (const Word& w : before) {
      if (w.x1 <= second.bbox().x1() + 0.5) {
        second_end = std::max(second_end, w.x1);
        ++second_glyphs;
      }
      first_end = std::max(first_end, w.x1);
    }
    std::size_t kept = 0;
    for (const Word& w : after) {
      const bool unchanged = std::ranges::any_of(before, [&](const Word& b) {
        return b.x1 <= second_end + 0.01 && std::abs(b.x0 - w.x0) < 0.01 &&
               std::abs(b.x1 - w.x1) < 0.01 && b.text == w.text;
      });
      if (unchanged) {
        ++kept;
        continue;
      }
      EXPECT_GE(w.x0, second_end - 0.3) << w.text << " drawn over the second word";
      EXPECT_LE(w.x1, first_end + 0.5) << w.text << " past where the first word ended";
    }
    EXPECT_EQ(kept, second_glyphs);
    EXPECT_EQ(unit_starting(c.longer).text(), c.longer);
  }
}

// The author's name on the title page of a LuaTeX manual, "Louis" and "Paternault" each a text
// object of its own in Latin Modern: "Louis" written twice over is drawn over "Paternault", where
// a reader takes the letters of both for one word, so that the edit does not read back. It is
// refused for its length, with the room it lacks, never as a character the font cannot show; a
// text narrowed to fit keeps the gap between the names.
TEST_F(StandInTextOverflow, ALongerTextDrawnOverTheNextIsRefusedForItsLengthNotItsLetters) {
  open(fixture_pdf("thalie-page1.pdf"));
  const auto unit = unit_starting("Louis");
  ASSERT_EQ(unit.text(), "Louis");
  for (const std::optional<std::string>& overflow :
       {std::optional<std::string>("reject"), std::optional<std::string>("shrink_to_fit")}) {
    SCOPED_TRACE(overflow.value_or("(none)"));
    pb::DtoEditorTextPreviewResult made;
    auto status = preview("twice-" + *overflow, unit.unit_id(), "siuoLsiuoL", overflow, made);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    const auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->domain_reason(), "text_overflow");
    EXPECT_TRUE(std::regex_match(detail->public_description(),
                                 std::regex(R"(the text needs \d+\.\d pt of its line but has )"
                                            R"(\d+\.\d pt up to the next text.*)")))
        << detail->public_description();
  }
  // Narrowed within its room, the same kind of edit reads back and is made, and the next text
  // stays where it was.
  const auto next = unit_starting("Paternault");
  pb::DtoEditorTextPreviewResult made;
  auto status = preview("longer", unit.unit_id(), "siuoLs", "shrink_to_fit", made);
  ASSERT_TRUE(status.ok()) << status.error_message();
  const auto saved = commit_and_save(made.preview_id(), "longer");
  EXPECT_TRUE(standin_test::qpdf_checks(saved));
  // The LaTeX logo's letters stand over each other already; nothing else does.
  EXPECT_EQ(overlapping_words(words_of(saved)),
            overlapping_words(words_of(dir_.path() / "original.pdf")));
  EXPECT_EQ(unit_starting("siuoLs").text(), "siuoLs");
  EXPECT_NEAR(unit_starting("Paternault").bbox().x0(), next.bbox().x0(), 0.01);
  // Narrowed to keep the gap before the next name, the two read as two words.
  const std::string text = standin_test::pdftotext_page(saved, 0);
  EXPECT_TRUE(std::regex_search(text, std::regex("siuoLs +Paternault"))) << text;
}

// "for LaTeX" as TeX sets the logo, its raised "A" kerned back under the "L": the "A" starts
// within the text before it and runs on past it, so that text has no room to grow, not up to the
// letters after the "A".
TEST_F(StandInTextOverflow, TextThatRunsOnFromWithinAUnitLeavesItNoRoomToGrow) {
  const auto pdf = dir_.path() / "logo.pdf";
  std::ofstream(pdf, std::ios::binary) << test_pdf::make_text_pdf(
      "BT /F1 12 Tf 20 250 Td (for L) Tj ET BT /F1 9 Tf 39.5 253 Td (A) Tj ET "
      "BT /F1 12 Tf 45 250 Td (TeX) Tj ET");
  open(pdf);
  const auto unit = unit_starting("for L");
  ASSERT_EQ(unit.text(), "for L");
  pb::DtoEditorTextPreviewResult made;
  auto status = preview("refused", unit.unit_id(), "for LL", "reject", made);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  const auto detail = test_support::detail_of(status);
  ASSERT_TRUE(detail.has_value());
  EXPECT_EQ(detail->domain_reason(), "text_overflow");

  status = preview("narrowed", unit.unit_id(), "fox L", "shrink_to_fit", made);
  ASSERT_TRUE(status.ok()) << status.error_message();
  ASSERT_EQ(made.adaptations().items_size(), 1);
  EXPECT_LE(made.adaptations().items(0).resolved_width(), unit.bbox().x1() - unit.bbox().x0());
  EXPECT_TRUE(standin_test::qpdf_checks(commit_and_save(made.preview_id(), "narrowed")));
  EXPECT_LE(unit_starting("fox").bbox().x1(), unit.bbox().x1() + 0.01);
}

}  // namespace standin_text_overflow_test
}  // namespace wendle::editor::sidecar
