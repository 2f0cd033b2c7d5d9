// The stand-in engine's Word conversion on real PDFs: the task converts the requested pages one
// by one (a progress event for each), its record names the file after the document, the file is
// a Word document python-docx opens whose text is pdftotext's, its pictures, tables and East
// Asian fonts there; a cancel stops the work within a page; a style reference imported from a
// real Word file gives a re-flowed document its styles; and what cannot be converted fails the
// task with its reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <regex>
#include <thread>

#include "kelvor/sidecar/v2/conversion.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"
#include "tests/standin/word_pdfs.hpp"
#include "tests/support/pdf_of_objects.hpp"
#include "tests/support/run_tool.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;
using standin_test::word_report;

struct WordOptions {
  std::string mode = "preserve";
  bool allow_raster = false;
  bool require_visual = false;
  std::optional<std::string> style_id;
};

// What one conversion's task told, to its end.
struct Watched {
  std::vector<pb::TaskEvent> events;
  pb::TaskState state = pb::TASK_STATE_UNSPECIFIED;
  std::optional<pb::DtoEditorAgentChatResultWordTask> record;  // the last one told
  std::optional<pb::ErrorDetail> error;

  std::vector<double> page_fractions() const {
    std::vector<double> out;
    for (const auto& event : events)
      if (event.has_progress() && event.progress().stage() == "parsing" &&
          event.progress().fraction() > 0)
        out.push_back(event.progress().fraction());
    return out;
  }
};

class StandInWord : public test_support::StandInClientTest {
 protected:
  void SetUp() override { start_engine(); }

  // LibreOffice's arguments to lay `files` out as PDFs in the folder "office", with a profile of
  // the test's own: LibreOffices started at once on one profile wait for each other or fail.
  std::vector<std::string> office_to_pdf_arguments(
      const std::vector<std::filesystem::path>& files = {}) const {
    std::vector<std::string> arguments = {
        "-env:UserInstallation=file://" + (dir_.path() / "office-profile").string(),
        "--headless",
        "--convert-to",
        "pdf",
        "--outdir",
        (dir_.path() / "office").string()};
    for (const auto& file : files) arguments.push_back(file.string());
    return arguments;
  }

  pb::SessionSummary open(const std::filesystem::path& path) {
    pb::OpenSessionRequest request;
    request.set_request_id("open-" + path.filename().string());
    request.set_authorized_pdf_path(path.string());
    pb::SessionSummary session;
    auto status = call<pb::SessionService>("OpenSession", context(std::chrono::seconds(30)).get(),
                                           request, &session);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return session;
  }

  pb::TaskSnapshot start(const pb::SessionSummary& session, std::vector<std::uint32_t> pages,
                         const WordOptions& options) {
    pb::StartConversionRequest request;
    request.mutable_context()->set_request_id("word-" + std::to_string(++starts_));
    *request.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session);
    auto& command = *request.mutable_command();
    command.set_request_id(request.context().request_id());
    command.set_expected_revision(session.artifact_revision_id());
    for (auto page : pages) command.mutable_pages()->add_items(page);
    command.set_format("word");
    command.mutable_options()->set_mode(options.mode);
    command.mutable_options()->set_allow_raster(options.allow_raster);
    command.mutable_options()->set_require_visual(options.require_visual);
    if (options.style_id) command.set_style_id(*options.style_id);
    pb::TaskSnapshot task;
    auto status = call<pb::ConversionService>("StartConversion", context().get(), request, &task);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return task;
  }

  // Follows the task to its end; `on_event` sees each event as it comes.
  Watched watch(const pb::TaskSnapshot& task,
                const std::function<void(const pb::TaskEvent&)>& on_event = {}) {
    pb::WatchTaskRequest request;
    request.mutable_task()->set_session_id(task.snapshot().session_id());
    request.mutable_task()->set_task_id(task.task_id());
    auto client = context(std::chrono::seconds(240));
    auto reader = stream<pb::TaskService, pb::TaskEvent>("WatchTask", client.get(), request);
    Watched out;
    if (task.has_conversion()) out.record = task.conversion();
    pb::TaskEvent event;
    while (reader->Read(&event)) {
      out.events.push_back(event);
      if (event.has_conversion()) out.record = event.conversion();
      if (event.has_status()) {
        out.state = event.status().state();
        if (event.status().has_error()) out.error = event.status().error();
      }
      if (on_event) on_event(event);
    }
    auto status = reader->Finish();
    EXPECT_TRUE(status.ok()) << status.error_message();
    return out;
  }

  pb::ConversionReference reference(const pb::SessionSummary& session, const std::string& id) {
    pb::ConversionReference out;
    *out.mutable_snapshot() = test_support::snapshot_of(session);
    out.set_conversion_id(id);
    return out;
  }

  // The file of a ready conversion, as ConfirmFile streams it.
  std::string confirm(const pb::SessionSummary& session,
                      const pb::DtoEditorAgentChatResultWordTask& record) {
    pb::ConversionFileRequest request;
    request.mutable_context()->set_request_id("confirm-" + record.task_id());
    *request.mutable_task() = reference(session, record.task_id());
    request.set_file_id(record.files().items(0).file_id());
    request.set_sha256(record.files().items(0).sha256());
    auto client = context(std::chrono::seconds(60));
    auto reader =
        stream<pb::ConversionService, pb::ResourceChunk>("ConfirmFile", client.get(), request);
    std::string bytes;
    pb::ResourceChunk chunk;
    while (reader->Read(&chunk))
      if (chunk.has_data()) bytes += chunk.data().content();
    auto status = reader->Finish();
    EXPECT_TRUE(status.ok()) << status.error_message();
    return bytes;
  }

  // Converts `pages` of `pdf` and keeps the file as `name`.docx; its record.
  pb::DtoEditorAgentChatResultWordTask convert(const std::filesystem::path& pdf,
                                               std::vector<std::uint32_t> pages,
                                               const WordOptions& options,
                                               const std::filesystem::path& docx,
                                               Watched* watched_out = nullptr) {
    const auto session = open(pdf);
    const auto task = start(session, pages, options);
    Watched watched = watch(task);
    EXPECT_EQ(watched.state, pb::TASK_COMPLETED);
    EXPECT_TRUE(watched.record.has_value());
    if (!watched.record || watched.record->files().items_size() != 1) return {};
    std::ofstream(docx, std::ios::binary) << confirm(session, *watched.record);
    auto record = *watched.record;
    if (watched_out) *watched_out = std::move(watched);
    return record;
  }

  // Pages `first` to `last` of `pdf` re-flowed into `name`.docx, read back by the Word check.
  nlohmann::json reflow_report(const std::filesystem::path& pdf, std::uint32_t first,
                               std::uint32_t last, const std::string& name) {
    std::vector<std::uint32_t> pages;
    for (auto p = first; p <= last; ++p) pages.push_back(p);
    const auto docx = dir_.path() / (name + ".docx");
    convert(pdf, pages, {.mode = "reflow"}, docx);
    return word_report(docx, pdf, static_cast<int>(first), static_cast<int>(last));
  }

  int starts_ = 0;
};

TEST_F(StandInWord, RealPdfsBecomeWordFilesWithTheirTextPicturesTablesAndChinese) {
  const auto inventory = standin_test::inventory_pdf(dir_.path());
  ASSERT_FALSE(inventory.empty());
  struct Case {
    std::filesystem::path pdf;
    std::uint32_t first;
    std::uint32_t last;
    int pictures;
    int tables;  // in preserve mode
    bool chinese;
  };
  const Case cases[] = {
      {standin_test::kTexManual, 1, 20, 0, 0, false},
      {standin_test::kChineseManual, 19, 22, 0, 0, true},
      {standin_test::kChineseManual, 1, 1, 1, 0, false},
      {inventory, 1, 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    for (const std::string mode : {"preserve", "reflow"}) {
      SCOPED_TRACE(c.pdf.string() + " " + mode);
      std::vector<std::uint32_t> pages;
      for (auto p = c.first; p <= c.last; ++p) pages.push_back(p);
      const auto docx = dir_.path() / (c.pdf.stem().string() + "-" + std::to_string(c.first) + "-" +
                                       mode + ".docx");
      Watched watched;
      const auto record = convert(c.pdf, pages, {.mode = mode}, docx, &watched);
      ASSERT_EQ(record.files().items_size(), 1);
      EXPECT_EQ(record.files().items(0).suggested_name(), c.pdf.stem().string() + ".docx");
      EXPECT_EQ(record.mode(), mode);
      // The characters the document holds as text are told against the PDF's: never more.
      EXPECT_LE(record.quality().editable_characters(), record.quality().known_characters());
      // One progress event for each page, counting them.
      const auto fractions = watched.page_fractions();
      ASSERT_EQ(fractions.size(), pages.size());
      EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
      const auto report =
          word_report(docx, c.pdf, static_cast<int>(c.first), static_cast<int>(c.last));
      ASSERT_TRUE(report.is_object()) << "python-docx could not open " << docx << ": "
                                      << standin_test::file_text(docx.string() + ".json");
      std::cout << c.pdf.filename() << " " << mode << ": " << report.dump() << "\n";
      EXPECT_GE(report["similarity"].get<double>(), 0.9);
      EXPECT_GE(report["pictures"].get<int>(), c.pictures);
      if (mode == "preserve") {
        EXPECT_EQ(report["sections"].get<std::size_t>(), pages.size());
        EXPECT_GE(report["tables"].get<int>(), c.tables);
      }
      EXPECT_EQ(report["cjkLost"].get<int>(), 0);
      EXPECT_EQ(report["cjkExtra"].get<int>(), 0);
      if (c.chinese) {
        EXPECT_GT(report["cjkExpected"].get<int>(), 500);
        EXPECT_FALSE(report["eastAsiaFonts"].empty());
      }
    }
  }
}

// Each run names a face a Word reader knows, with its weight and slant as w:b and w:i: a clone
// of a PostScript face by the face it stands in for, another face by its program's own family
// ("WenQuanYi Micro Hei", not the PostScript name "WenQuanYiMicroHei"), never with a subset
// prefix or a CMap in the name.
TEST_F(StandInWord, RunsNameTheFamiliesOfTheirFacesWithWeightAndSlantApart) {
  const auto urw = standin_test::urw_faces_pdf(dir_.path());
  ASSERT_FALSE(urw.empty());
  struct Case {
    std::filesystem::path pdf;
    std::uint32_t page;
    std::vector<std::string> faces;   // among the runs' faces
    std::vector<std::string> absent;  // not among them
  };
  const Case cases[] = {
      {urw,
       1,
       {"Palatino Linotype", "Century Schoolbook bold italic", "Bookman Old Style italic",
        "ITC Zapf Chancery italic"}},
      // LibreOffice's export of a page in DejaVu Sans Mono (a TrueType subset).
      {standin_test::fixture_pdf("libreoffice-watermark.pdf"), 1, {"DejaVu Sans Mono"}},
      // XeTeX's composite TrueType subsets: Liberation's clones and WenQuanYi's Chinese face.
      {standin_test::kChineseManual,
       19,
       {"WenQuanYi Micro Hei", "Times New Roman", "Times New Roman bold", "Courier New"}},
      // Ghostscript's CFF subsets, whose programs' family is only a style ("Regular"): the
      // music font by its PostScript name's family, the text face by the face it clones.
      {standin_test::fixture_pdf("lilypond-ancient-headword.pdf"),
       1,
       {"Emmentaler", "Century Schoolbook"}},
      // txfonts' Times clones (roman and math italic) by their TeX names.
      {standin_test::fixture_pdf("ctable-page6.pdf"),
       1,
       {"Times New Roman italic"},
       {"rtxr", "rtxmi"}},
      // pdfTeX's Computer Modern (Type 1 subsets).
      {standin_test::kTexManual, 5, {"Latin Modern Roman"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf.string());
    const auto docx = dir_.path() / (c.pdf.stem().string() + "-faces.docx");
    convert(c.pdf, {c.page}, {}, docx);
    const auto report = word_report(docx);
    ASSERT_TRUE(report.is_object());
    const auto faces = report["faces"].get<std::vector<std::string>>();
    for (const std::string& face : c.faces)
      EXPECT_TRUE(std::ranges::find(faces, face) != faces.end())
          << face << " in " << report["faces"];
    for (const std::string& face : c.absent)
      EXPECT_TRUE(std::ranges::find(faces, face) == faces.end())
          << face << " in " << report["faces"];
    for (const std::string& face : faces) {
      EXPECT_EQ(face.find('+'), std::string::npos) << face;
      EXPECT_EQ(face.find("Identity"), std::string::npos) << face;
      EXPECT_FALSE(face.starts_with("Regular") || face.starts_with("Roman")) << face;
    }
  }
}

// Whether fontconfig sets `family` in a fixed-pitch face on this machine, as LibreOffice finds it.
bool set_in_fixed_pitch(const std::filesystem::path& dir, const std::string& family) {
  const auto out = dir / "spacing.txt";
  return test::run_tool("/usr/bin/fc-match", {"-f", "%{spacing}", family}, out) &&
         standin_test::file_text(out) == "100";
}

// Text set in a fixed-pitch face in the PDF (code in TeX's typewriter face, in Courier's clone,
// in DejaVu Sans Mono, in a face only its descriptor calls fixed-pitch) is written, in both modes,
// in a family this machine sets in a fixed-pitch face: the PDF's own where it has one (Courier New
// finds URW's clone), else a fixed-pitch family it has (TeX's Latin Modern Mono is not among
// Debian's default fonts, and would be set in a proportional fallback that loses the code's
// columns).
TEST_F(StandInWord, CodeIsWrittenInAFixedPitchFamilyThisMachineHas) {
  // A line of code in a face whose name says nothing of its pitch, only its descriptor's flags.
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += " 600";
  const std::string code = "BT /F1 11 Tf 72 700 Td (int main\\(void\\) { return 0; }) Tj ET";
  const auto plain = dir_.path() / "plainface.pdf";
  std::ofstream(plain, std::ios::binary) << test::pdf_of_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
      ">> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(code.size()) + " >>\nstream\n" + code + "\nendstream",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Plainface /FirstChar 32 /LastChar 126 "
      "/Widths [" +
          widths + "] /FontDescriptor 6 0 R /Encoding /WinAnsiEncoding >>",
      "<< /Type /FontDescriptor /FontName /Plainface /Flags 33 /FontBBox [0 -200 600 800] "
      "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
  });
  struct Case {
    std::filesystem::path pdf;
    std::uint32_t page;
  };
  const Case cases[] = {
      {standin_test::kTexManual, 5},
      {standin_test::kChineseManual, 19},
      {standin_test::fixture_pdf("libreoffice-watermark.pdf"), 1},
      {plain, 1},
  };
  for (const Case& c : cases) {
    for (const std::string mode : {"preserve", "reflow"}) {
      SCOPED_TRACE(c.pdf.string() + " " + mode);
      const auto docx = dir_.path() / (c.pdf.stem().string() + "-code-" + mode + ".docx");
      convert(c.pdf, {c.page}, {.mode = mode}, docx);
      const auto report = word_report(docx);
      ASSERT_TRUE(report.is_object());
      int fixed = 0;
      for (const std::string face : report["faces"]) {
        const std::string family =
            face.substr(0, face.find(" bold")).substr(0, face.find(" italic"));
        const bool named_fixed =
            family.find("Mono") != std::string::npos || family.find("Courier") != std::string::npos;
        if (!named_fixed) continue;
        ++fixed;
        EXPECT_TRUE(set_in_fixed_pitch(dir_.path(), family)) << family;
      }
      EXPECT_GE(fixed, 1) << report["faces"];
    }
  }
}

// A grid drawn with lines only between its cells (hershey-mp's table of glyphs: 8 columns and 12
// rows, no border) is a table of all its cells, the outer ones too, so that its text reads in the
// page's order.
// A line in a right-to-left script, as cairo writes it (its glyphs drawn left to right, as they
// stand on the page), goes into the Word file in the order it was typed and is read, in a
// paragraph that reads right to left, with the Latin word and the number in it the right way
// round.
TEST_F(StandInWord, RightToLeftTextIsWrittenInTheOrderItIsRead) {
  const std::string typed =
      "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd abc 123 \u05d5\u05d2\u05dd";
  const auto pdf = standin_test::cairo_pdf(dir_.path(), "hebrew", "DejaVu Sans 14", typed);
  ASSERT_FALSE(pdf.empty());
  for (const std::string mode : {"preserve", "reflow"}) {
    SCOPED_TRACE(mode);
    const auto docx = dir_.path() / ("hebrew-" + mode + ".docx");
    convert(pdf, {1}, {.mode = mode}, docx);
    const auto report = word_report(docx, pdf, 1, 1);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["text"], typed);
    EXPECT_EQ(report["rightToLeftParagraphs"].get<int>(), 1);
  }
}

TEST_F(StandInWord, AGridWithoutABorderKeepsItsOuterCells) {
  const auto pdf = standin_test::fixture_pdf("hershey-page3.pdf");
  const auto docx = dir_.path() / "hershey.docx";
  convert(pdf, {1}, {}, docx);
  const auto report = word_report(docx, pdf, 1, 1);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["tableShapes"], nlohmann::json::parse("[[12, 8]]")) << report.dump();
  EXPECT_GE(report["similarity"].get<double>(), 0.95) << report.dump();
}

// Text set in aligned columns without a rule (a font manual's table of glyphs) is a table of its
// cells in both modes, with the prose above it left out of it, and stays one table of all its
// columns where cells are empty (the first line's first cell, a cell in the middle, a last one),
// and where a column's figures share their right edge rather than their left (a report's counts);
// the AMSFonts guide's tables of extra symbols (two glyphs a line, each with its ID and name)
// become tables rather than a frame for every piece of every line.
TEST_F(StandInWord, TextInAlignedColumnsBecomesATable) {
  // The same table set by Ghostscript at the columns' places, with cells left empty: the first
  // line's first cell (so that the first line of three pieces has a column fewer than the table),
  // one in the middle and a last one.
  std::string gaps =
      "%!PS\n/Helvetica findfont 11 scalefont setfont\n"
      "72 730 moveto (The letters the font holds, with their names and codes:) show\n";
  const char* const cells[5][4] = {{"", "Name", "Code", "Group"},
                                   {"A", "alpha", "U+0391", "Greek"},
                                   {"B", "", "U+0392", "Greek"},
                                   {"", "gamma", "U+0393", "Greek"},
                                   {"D", "delta", "", "Greek"}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c)
      if (*cells[r][c])
        gaps += std::to_string(72 + 80 * c) + " " + std::to_string(700 - 14 * r) + " moveto (" +
                cells[r][c] + ") show\n";
  gaps += "showpage\n";
  struct Case {
    std::filesystem::path pdf;
    std::string cells;
  };
  const Case cases[] = {
      {standin_test::cairo_pdf(dir_.path(), "glyphs", "DejaVu Sans 11",
                               "The Greek letters the font holds, with their names and code "
                               "points:\n\n"
                               "Sym\tName\t\tCode\n"
                               "\u03b1\t\talpha\t\tU+03B1\n"
                               "\u03b2\t\tbeta\t\tU+03B2\n"
                               "\u03b3\t\tgamma\t\tU+03B3\n"
                               "\u03b4\t\tdelta\t\tU+03B4\n"),
       R"([[["Sym", "Name", "Code"], ["\u03b1", "alpha", "U+03B1"], ["\u03b2", "beta", "U+03B2"],
            ["\u03b3", "gamma", "U+03B3"], ["\u03b4", "delta", "U+03B4"]]])"},
      {standin_test::pdf_of_postscript(dir_.path(), "gaps", gaps),
       R"([[["", "Name", "Code", "Group"], ["A", "alpha", "U+0391", "Greek"],
            ["B", "", "U+0392", "Greek"], ["", "gamma", "U+0393", "Greek"],
            ["D", "delta", "", "Greek"]]])"},
      {standin_test::figures_pdf(dir_.path()),
       R"([[["Part", "In store", "Ordered", "Used"], ["Bolts", "1250", "80", "1175"],
            ["Nuts", "340", "1200", "96"], ["Washers", "75", "15", "8"],
            ["Screws", "12480", "600", "10125"], ["Rivets", "9", "2500", "730"]]])"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.pdf.empty());
    for (const std::string mode : {"preserve", "reflow"}) {
      SCOPED_TRACE(c.pdf.stem().string() + " " + mode);
      const auto docx = dir_.path() / (c.pdf.stem().string() + "-" + mode + ".docx");
      convert(c.pdf, {1}, {.mode = mode}, docx);
      const auto report = word_report(docx, c.pdf, 1, 1);
      ASSERT_TRUE(report.is_object());
      EXPECT_EQ(report["tableCells"], nlohmann::json::parse(c.cells)) << report.dump();
      // pdftotext reads the columns one after another, the table reads row by row.
      EXPECT_EQ(report["wordRecall"].get<double>(), 1.0) << report.dump();
    }
  }

  const auto docx = dir_.path() / "symbols.docx";
  convert(standin_test::kSymbolTables, {21}, {}, docx);
  const auto report = word_report(docx, standin_test::kSymbolTables, 21, 21);
  ASSERT_TRUE(report.is_object());
  ASSERT_GE(report["tables"].get<int>(), 2) << report.dump();
  for (const auto& shape : report["tableShapes"]) EXPECT_EQ(shape[1], 4) << report.dump();
  // The binary operators are one table of twelve rows, the one whose right half is empty too.
  EXPECT_EQ(report["tableShapes"][0], nlohmann::json::parse("[12, 4]")) << report.dump();
  EXPECT_EQ(report["tableCells"][0][0],
            nlohmann::json::parse(R"(["u", "1275 \\dotplus", "n", "226E \\ltimes"])"));
  EXPECT_GE(report["wordRecall"].get<double>(), 0.97) << report.dump();
}

TEST_F(StandInWord, ACancelStopsTheConversionWithinAPageAndWithdrawsItsFile) {
  const auto session = open(standin_test::kTexManual);
  std::vector<std::uint32_t> pages;
  for (std::uint32_t page = 1; page <= session.page_count(); ++page) pages.push_back(page);
  const auto task = start(session, pages, {});
  ASSERT_TRUE(task.has_conversion());
  EXPECT_EQ(task.conversion().stage(), "queued");
  const std::string id = task.conversion().task_id();
  std::size_t pages_at_cancel = 0;
  std::size_t progress_seen = 0;
  const Watched watched = watch(task, [&](const pb::TaskEvent& event) {
    if (!event.has_progress() || event.progress().fraction() <= 0 || ++progress_seen != 2) return;
    pb::DtoEditorAgentChatResultWordTask cancelled;
    auto status = call<pb::ConversionService>("CancelConversion", context().get(),
                                              reference(session, id), &cancelled);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(cancelled.stage(), "cancelled");
    EXPECT_EQ(cancelled.files().items_size(), 0);
    // The pages done once the cancel is answered, as the task itself tells.
    pb::TaskRef ref;
    ref.set_session_id(session.session_id());
    ref.set_task_id(task.task_id());
    pb::TaskSnapshot now;
    ASSERT_TRUE(call<pb::TaskService>("GetTask", context().get(), ref, &now).ok());
    pages_at_cancel =
        static_cast<std::size_t>(std::lround(now.progress().fraction() * pages.size()));
  });
  EXPECT_EQ(watched.state, pb::TASK_CANCELLED);
  ASSERT_GE(pages_at_cancel, 2u);
  // At most the page under way when the cancel came is finished after it.
  EXPECT_LE(watched.page_fractions().size(), pages_at_cancel + 1);
  EXPECT_LT(watched.page_fractions().size(), pages.size());
  ASSERT_TRUE(watched.record.has_value());
  EXPECT_EQ(watched.record->stage(), "cancelled");
  pb::DtoEditorAgentChatResultWordTask now;
  ASSERT_TRUE(
      call<pb::ConversionService>("GetConversion", context().get(), reference(session, id), &now)
          .ok());
  EXPECT_EQ(now.stage(), "cancelled");
  auto unknown = call<pb::ConversionService>("GetConversion", context().get(),
                                             reference(session, "conversion-nobody"), &now);
  EXPECT_EQ(unknown.error_code(), grpc::StatusCode::NOT_FOUND);
}

TEST_F(StandInWord, AStyleReferenceFromARealWordFileGivesTheReflowedDocumentItsStyles) {
  // A Word file of python-docx's whose "heading 1" has the id a Chinese Word gives it and a face
  // of its own.
  const auto reference_file = dir_.path() / "house style.docx";
  ASSERT_TRUE(test::run_tool("/usr/bin/python3",
                             {"-c",
                              "import sys, docx\nfrom docx.oxml.ns import qn\nd = docx.Document()\n"
                              "s = d.styles['Heading 1']\ns.font.name = 'House Serif'\n"
                              "s.element.set(qn('w:styleId'), '1')\nd.save(sys.argv[1])\n",
                              reference_file.string()},
                             dir_.path() / "style.log"))
      << standin_test::file_text(dir_.path() / "style.log");
  const auto session = open(standin_test::kTexManual);
  auto import = [&](const std::string& bytes, pb::DtoWordStyle& style) {
    pb::ImportStyleRequest request;
    request.mutable_context()->set_request_id("style-" + std::to_string(bytes.size()));
    *request.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session);
    request.set_content(bytes);
    return call<pb::ConversionService>("ImportStyle", context().get(), request, &style);
  };
  pb::DtoWordStyle style;
  auto refused = import("PK\x03\x04 no Word file", style);
  EXPECT_EQ(refused.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_EQ(test_support::detail_of(refused)->reason_code(), "conversion_style_invalid");
  ASSERT_TRUE(import(standin_test::file_text(reference_file), style).ok());
  EXPECT_EQ(style.status(), "ready");

  const auto docx = dir_.path() / "styled.docx";
  const auto task = start(session, {1, 2, 3}, {.mode = "reflow", .style_id = style.style_id()});
  const Watched watched = watch(task);
  ASSERT_EQ(watched.state, pb::TASK_COMPLETED);
  std::ofstream(docx, std::ios::binary) << confirm(session, *watched.record);
  const auto report = word_report(docx);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["headingFont"], "House Serif");
  EXPECT_NE(report["styles"].dump().find("Heading 1"), std::string::npos) << report.dump();
  // A style id the session never imported fails the conversion.
  const Watched unknown = watch(start(session, {1}, {.mode = "reflow", .style_id = "style-none"}));
  EXPECT_EQ(unknown.state, pb::TASK_FAILED);
  ASSERT_TRUE(unknown.error.has_value());
  EXPECT_EQ(unknown.error->reason_code(), "conversion_style_not_found");
}

TEST_F(StandInWord, APageThatOnlyAPictureOfItselfCarriesFailsUnlessRasterisingIsAllowed) {
  const auto drawing = standin_test::drawing_pdf(dir_.path());
  ASSERT_FALSE(drawing.empty());
  const auto session = open(drawing);
  const Watched refused = watch(start(session, {1}, {}));
  EXPECT_EQ(refused.state, pb::TASK_FAILED);
  ASSERT_TRUE(refused.error.has_value());
  EXPECT_EQ(refused.error->reason_code(), "conversion_raster_required");
  EXPECT_EQ(refused.error->affected_page_numbers_size(), 1);
  ASSERT_TRUE(refused.record.has_value());
  EXPECT_EQ(refused.record->stage(), "failed");
  EXPECT_EQ(refused.record->reason_code().case_2(), "conversion_raster_required");

  const Watched drawn = watch(start(session, {1}, {.allow_raster = true}));
  ASSERT_EQ(drawn.state, pb::TASK_COMPLETED);
  EXPECT_EQ(drawn.record->quality().raster_pages(), 1u);
  EXPECT_EQ(drawn.record->quality().visual(), "unverified");
  const auto docx = dir_.path() / "drawn.docx";
  std::ofstream(docx, std::ios::binary) << confirm(session, *drawn.record);
  EXPECT_EQ(word_report(docx)["pictures"], 1);

  // A visual check the engine cannot make is never reported as passed: the task fails.
  const Watched visual = watch(start(session, {1}, {.allow_raster = true, .require_visual = true}));
  EXPECT_EQ(visual.state, pb::TASK_FAILED);
  ASSERT_TRUE(visual.error.has_value());
  EXPECT_EQ(visual.error->reason_code(), "conversion_visual_unverified");
}

// Re-flowed text reads as prose: a word broken over two lines by a hyphen is whole again (no
// "tradi- tional"), Chinese lines join without a space, running heads and page numbers stay out
// of the body, and a table of contents' entries are no headings; the text read through is still
// pdftotext's, in its order.
TEST_F(StandInWord, ReflowedTextReadsAsProse) {
  struct Case {
    std::filesystem::path pdf;
    std::uint32_t first;
    std::uint32_t last;
    std::string name;
    // Paragraphs the document holds as they are.
    std::vector<std::string> paragraphs = {};
  };
  const Case cases[] = {
      // Texinfo's running heads ("Chapter 2: ASN.1 structure handling 5"), its table of contents
      // and its examples in TeX's typewriter face, each a paragraph apart from the prose set as
      // close above and below it as the prose's own lines.
      {standin_test::kTexManual,
       1,
       10,
       "tex",
       {"The ::= token must be separate from other elements, so the following declaration is "
        "invalid:",
        "-- INCORRECT\nVersion ::=INTEGER", "The correct form is:", "Version ::= INTEGER"}},
      // A paragraph of one line before one of two, whose first line stands as close below it
      // as the second stands below the first, but for the space between paragraphs.
      {standin_test::kWeb2cManual,
       10,
       10,
       "web2c",
       {"To run the tests separately, use the targets trip, trap, and mptrap.",
        "To run simple tests for all the programs as well as the torture tests, run "
        "\xE2\x80\x98make "
        "check\xE2\x80\x99. You can compare the output to the distributed file tests/check.log if "
        "you "
        "like."}},
      // A paragraph opened below a line standing as a paragraph of its own, whose first line a
      // taller word in a typewriter face raises, ends at the space between it and the next.
      {standin_test::kPdftexManual,
       10,
       10,
       "pdftex",
       {"special specifies font manipulations in the same way as dvips. Currently only the "
        "keywords SlantFont and ExtendFont are interpreted, other instructions (notably "
        "ReEncodeFont and its parameters, see encoding below) are just ignored. The permitted "
        "SlantFont range is \xE2\x88\x92"
        "1..1; for ExtendFont it\xE2\x80\x99s \xE2\x88\x92"
        "2..2. "
        "The block of special instruction must be enclosed by double quote characters: \"."}},
      // Two columns of hyphenated lines under a running head.
      {standin_test::kTwoColumnPaper, 1, 6, "two-column"},
      {standin_test::kChineseManual, 19, 28, "chinese"},
      {standin_test::kGnuplotManual, 20, 29, "gnuplot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = reflow_report(c.pdf, c.first, c.last, c.name + "-reflow");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["hyphenJoins"].get<int>(), 0);
    EXPECT_EQ(report["cjkSpaces"].get<int>(), 0);
    EXPECT_EQ(report["runningInBody"].get<int>(), 0);
    EXPECT_EQ(report["pageNumberHeadings"].get<int>(), 0);
    EXPECT_GE(report["bodyRecall"].get<double>(), 0.97);
    EXPECT_GE(report["bodySimilarity"].get<double>(), 0.9);
    const auto paragraphs = report["paragraphTexts"].get<std::vector<std::string>>();
    for (const std::string& paragraph : c.paragraphs)
      EXPECT_TRUE(std::ranges::find(paragraphs, paragraph) != paragraphs.end())
          << paragraph << " in " << report["paragraphTexts"];
  }
}

// A re-flowed document's pages are its own, so the running matter its body leaves out goes into
// its header or footer as its own: the PDF's page numbers as a page number field at the end they
// stand at, and a running head that stands on the pages throughout as the header's text (the
// gnuplot manual's "gnuplot 5.4", the journal's issue above the paper, the Chinese manual's
// title, whose page numbers stand beside it on its pages of contents too); a head that changes
// with the chapter (Texinfo's) is left out, and a title page's title that the head repeats stays
// in the body. The last line of a page stands at its foot within the page's lowest quarter,
// however wide the page's margin is.
TEST_F(StandInWord, ReflowedRunningMatterGoesIntoTheHeaderAndFooter) {
  struct Case {
    std::filesystem::path pdf;
    std::uint32_t first;
    std::uint32_t last;
    nlohmann::json header;
    nlohmann::json footer;
  };
  const Case cases[] = {
      {standin_test::kGnuplotManual, 20, 29, "\tgnuplot 5.4\t#", nullptr},
      {standin_test::kTwoColumnPaper, 2, 6, "TUGboat, Volume 30 (2009), No. 1\t#", nullptr},
      {standin_test::kChineseManual, 19, 28, "Debian \u53c2\u8003\u624b\u518c\t#", nullptr},
      // Its title page, whose title the running head repeats, and its pages of contents, where
      // the head's title with the page number beside it reads like an entry.
      {standin_test::kChineseManual, 1, 10, "Debian \u53c2\u8003\u624b\u518c\t#", nullptr},
      {standin_test::kTexManual, 5, 10, "#", nullptr},
      // LaTeX's page numbers, in the middle a fifth of the page above its foot.
      {standin_test::kBibtexManual, 1, 10, nullptr, "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf.string());
    const auto report = reflow_report(c.pdf, c.first, c.last, c.pdf.stem().string() + "-running");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["header"], c.header);
    EXPECT_EQ(report["footer"], c.footer);
    EXPECT_EQ(report["runningInBody"].get<int>(), 0);
  }
}

// A re-flowed table of contents keeps its entries: each one paragraph of its title, a tab and
// its page number, set at the right after dots, whether the PDF draws a leader (Texinfo's, the
// gnuplot manual's) or a gap (LaTeX's chapters), indented as the PDF's entries are; none of its
// page numbers is a paragraph of its own, the section numbers that poppler reads as a column of
// their own stay with their titles, a title too long for its line is one entry with the line it
// starts on, and no entry becomes a table's row for its page number's right edge.
TEST_F(StandInWord, AReflowedTableOfContentsKeepsItsEntries) {
  struct Case {
    std::filesystem::path pdf;
    std::uint32_t first;
    std::uint32_t last;
    std::vector<std::string> entries;  // among the document's
    std::size_t fewest;
  };
  const Case cases[] = {
      {standin_test::kTexManual, 2, 3, {"2.1 ASN.1 syntax\t2", "4.3 DER functions\t15"}, 20},
      {standin_test::kGnuplotManual, 2, 3, {"Copyright\t21"}, 60},
      {standin_test::kTexLiveGuide, 1, 2, {"1 Introduction\t3"}, 30},
      {standin_test::kTexLiveBuild,
       5,
       6,
       {"B.6.5 check [option...] [depends|executes|files|runfiles|texmfdbs|all]\t48"},
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf.string());
    const auto report = reflow_report(c.pdf, c.first, c.last, c.pdf.stem().string() + "-contents");
    ASSERT_TRUE(report.is_object());
    const auto entries = report["contentsEntries"].get<std::vector<std::string>>();
    EXPECT_GE(entries.size(), c.fewest) << report["text"];
    for (const std::string& entry : c.entries)
      EXPECT_TRUE(std::ranges::find(entries, entry) != entries.end())
          << entry << " in " << report["contentsEntries"];
    EXPECT_EQ(report["numberParagraphs"].get<int>(), 0) << report["text"];
    EXPECT_EQ(report["tables"].get<int>(), 0) << report["tableCells"];
    EXPECT_GE(report["bodyRecall"].get<double>(), 0.97);
    // Sections stand indented under their chapters.
    const auto indents = report["contentsIndents"].get<std::vector<int>>();
    EXPECT_TRUE(std::ranges::find(indents, 0) != indents.end()) << report["contentsIndents"];
    EXPECT_TRUE(std::ranges::any_of(indents, [](int indent) { return indent >= 8; }))
        << report["contentsIndents"];
  }
}

// LibreOffice, where it is installed, opens the documents that keep their pages' layout and lays
// each out on as many pages as the PDF has, with no line drawn over another that the PDF does not
// draw so: the PDF's line breaks hold in its faces, text stands in frames at its place (none
// pushes the rest of a page onto the next) with its foot on its baseline (not below a lowered
// letter), the lines in a table's cells at the PDF's heights (a word framed by a box within a
// line stands in a table of one cell, which a taller face would make taller), and lines whose
// face here is wider than the PDF's are narrowed to their room (a two-column TeX paper, whose
// Computer Modern this machine sets in a wider face; the gnuplot manual's pages, whose headings'
// gaps would carry the lines below them down; slides made by Quartz; BibTeX's manual, whose
// lowered "E" stands below its lines; a page of Arabic set by pdfTeX in fonts of its own).
TEST_F(StandInWord, LibreOfficeLaysPreservedDocumentsOutPageForPageWithNoLineOverAnother) {
  if (!std::filesystem::exists("/usr/bin/soffice"))
    GTEST_SKIP() << "LibreOffice is not installed (libreoffice-writer-nogui)";
  const auto inventory = standin_test::inventory_pdf(dir_.path());
  ASSERT_FALSE(inventory.empty());
  struct Case {
    std::filesystem::path pdf;
    std::uint32_t first;
    std::uint32_t last;
    std::string name;
  };
  const Case cases[] = {
      {standin_test::kTexManual, 1, 20, "tex"},
      {standin_test::kChineseManual, 1, 22, "chinese"},
      {standin_test::kGnuplotManual, 20, 29, "gnuplot"},
      {standin_test::kTwoColumnPaper, 1, 6, "two-column"},
      {standin_test::kSlides, 1, 10, "slides"},
      {inventory, 1, 1, "inventory"},
      {standin_test::kSymbolTables, 21, 21, "symbols"},
      {standin_test::kBibtexManual, 1, 2, "bibtex"},
      {standin_test::fixture_pdf("arabi-plaintex-page1.pdf"), 1, 1, "arabic"},
  };
  std::vector<std::string> arguments = office_to_pdf_arguments();
  for (const Case& c : cases) {
    std::vector<std::uint32_t> pages;
    for (auto p = c.first; p <= c.last; ++p) pages.push_back(p);
    const auto docx = dir_.path() / (c.name + ".docx");
    ASSERT_EQ(convert(c.pdf, pages, {}, docx).files().items_size(), 1) << c.name;
    arguments.push_back(docx.string());
  }
  ASSERT_TRUE(test::run_tool("/usr/bin/soffice", arguments, dir_.path() / "office.log"))
      << standin_test::file_text(dir_.path() / "office.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto laid_out = standin_test::line_report(dir_.path() / "office" / (c.name + ".pdf"));
    const auto original =
        standin_test::line_report(c.pdf, static_cast<int>(c.first), static_cast<int>(c.last));
    ASSERT_TRUE(laid_out.is_object() && original.is_object());
    EXPECT_EQ(laid_out["pages"].get<std::uint32_t>(), c.last - c.first + 1);
    EXPECT_LE(laid_out["overlaps"].get<int>(), original["overlaps"].get<int>())
        << laid_out["examples"];
  }
}

// A ruled box kept in place keeps its lines where the PDF has them: one at the box's right side
// stays there rather than at the box's left, and a label drawn across the box's top rule (a tab
// over a frame) stays whole at its place outside the box, as LibreOffice lays the page out.
TEST_F(StandInWord, AKeptBoxHoldsItsLinesAtTheirPlacesAndNoLabelOverItsRule) {
  if (!std::filesystem::exists("/usr/bin/soffice"))
    GTEST_SKIP() << "LibreOffice is not installed (libreoffice-writer-nogui)";
  const auto pdf = standin_test::written_pdf(
      dir_.path(), "box",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "100 699.5 300 1 re f 100 499.5 300 1 re f 99.5 500 1 200 re f 399.5 500 1 200 re f "
      "BT /F1 12 Tf 290 696.5 Td (Tab label) Tj ET "
      "BT /F1 12 Tf 110 670 Td (First line at the left) Tj ET "
      "BT /F1 12 Tf 110 655 Td (Second line at the left) Tj ET "
      "BT /F1 12 Tf 290 520 Td (Note at the right) Tj ET "
      "BT /F1 12 Tf 100 450 Td (Text below the box.) Tj ET");
  const auto docx = dir_.path() / "box.docx";
  convert(pdf, {1}, {}, docx);
  const auto report = word_report(docx, pdf, 1, 1);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["tableCells"],
            nlohmann::json::parse(
                R"([[["First line at the left Second line at the left Note at the right"]]])"))
      << report.dump();
  ASSERT_TRUE(test::run_tool("/usr/bin/soffice", office_to_pdf_arguments({docx}),
                             dir_.path() / "office.log"))
      << standin_test::file_text(dir_.path() / "office.log");
  const auto laid_out = dir_.path() / "office" / "box.pdf";
  EXPECT_EQ(standin_test::line_report(laid_out)["overlaps"], 0);
  // Where LibreOffice starts a word, against the PDF's: the faces differ, their starts do not.
  const auto start_of = [&](const std::filesystem::path& file, const std::string& word) {
    const auto out = dir_.path() / "words.html";
    if (!test::run_tool("/usr/bin/pdftotext", {"-bbox", file.string(), "-"}, out)) return -1.0;
    const std::regex found("xMin=\"([0-9.]+)\"[^>]*>" + word + "<");
    std::smatch match;
    const std::string text = standin_test::file_text(out);
    return std::regex_search(text, match, found) ? std::stod(match[1]) : -1.0;
  };
  for (const std::string word : {"Tab", "Note", "First", "Text"}) {
    SCOPED_TRACE(word);
    const double expected = start_of(pdf, word);
    ASSERT_GT(expected, 0);
    EXPECT_NEAR(start_of(laid_out, word), expected, 3);
  }
}

// A page whose drawing reaches its edges keeps to one page as LibreOffice lays it out: a ruled
// frame around the whole page is a grid in the flow with no room to spare below it for the
// paragraph that ends the page (dvipdfm's and pdfTeX's samples); a grey background filled as a
// path of four lines (LibreOffice's own export of a web page) and lines that cross one another
// past the corners of the text area they mark out are no grid at all, whose one cell as tall as
// the page, or a table floating inside it, would carry the page's text onto pages of its own.
TEST_F(StandInWord, APageDrawnToItsEdgesKeepsToOnePage) {
  if (!std::filesystem::exists("/usr/bin/soffice"))
    GTEST_SKIP() << "LibreOffice is not installed (libreoffice-writer-nogui)";
  // Lines from the page's top to its bottom, clear of the table below.
  std::string text;
  for (int line = 0; line < 30; ++line) {
    const int foot = 770 - 24 * line;
    if (foot > 395 && foot < 485) continue;
    text += "BT /F1 11 Tf 90 " + std::to_string(foot) + " Td (Line " + std::to_string(line + 1) +
            " of the text that fills the page from top to bottom) Tj ET ";
  }
  // A table of two rows and two columns, its labels within its cells, in the page's middle.
  const std::string table =
      "100 470 300 0.8 re f 100 440 300 0.8 re f 100 410 300 0.8 re f "
      "100 410 0.8 60.8 re f 250 410 0.8 60.8 re f 399.2 410 0.8 60.8 re f "
      "BT /F1 10 Tf 110 450 Td (Part) Tj 150 0 Td (Count) Tj 0 -30 Td (12) Tj -150 0 Td (Bolts) "
      "Tj ET ";
  struct Case {
    std::string name;
    std::string drawing;
    // The tables' cells as python-docx reads them (none: the frame's one cell, every line).
    std::optional<std::string> cells;
  };
  const Case cases[] = {
      {"frame",
       "1.5 1.5 592 0.5 re f 1.5 840 592 0.5 re f 1.5 1.5 0.5 839 re f 593 1.5 0.5 839 re f ",
       std::nullopt},
      {"background", "0.93 g 0 842 m 595 842 l 595 0 l 0 0 l 0 842 l h f 0 g ", "[]"},
      {"marks",
       "0.93 G 0.1 w 56 798 m 567 798 l S 552 813 m 552 28 l S 567 43 m 56 43 l S "
       "72 28 m 72 813 l S 0 G " +
           table,
       R"([[["Part","Count"],["Bolts","12"]]])"},
  };
  std::vector<std::string> arguments = office_to_pdf_arguments();
  std::vector<std::filesystem::path> pdfs;
  for (const Case& c : cases) {
    pdfs.push_back(standin_test::written_pdf(
        dir_.path(), c.name,
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        c.drawing + text));
    const auto docx = dir_.path() / (c.name + ".docx");
    ASSERT_EQ(convert(pdfs.back(), {1}, {}, docx).files().items_size(), 1) << c.name;
    const auto report = word_report(docx, pdfs.back(), 1, 1);
    ASSERT_TRUE(report.is_object()) << c.name;
    if (c.cells) {
      EXPECT_EQ(report["tableCells"], nlohmann::json::parse(*c.cells)) << c.name;
    } else {
      EXPECT_EQ(report["tables"].get<int>(), 1) << c.name;
    }
    arguments.push_back(docx.string());
  }
  ASSERT_TRUE(test::run_tool("/usr/bin/soffice", arguments, dir_.path() / "office.log"))
      << standin_test::file_text(dir_.path() / "office.log");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto laid_out =
        standin_test::line_report(dir_.path() / "office" / (cases[i].name + ".pdf"));
    const auto original = standin_test::line_report(pdfs[i], 1, 1);
    ASSERT_TRUE(laid_out.is_object() && original.is_object());
    EXPECT_EQ(laid_out["pages"].get<int>(), 1);
    EXPECT_LE(laid_out["overlaps"].get<int>(), original["overlaps"].get<int>())
        << laid_out["examples"];
  }
}

// An evaluation over many files, asked for by WENDLE_WORD_EVALUATION (a file of PDF paths, one a
// line): the first pages of each (at most ten) converted in both modes and read back by
// python-docx, and, where LibreOffice is installed, the preserved document turned back into a
// PDF by it and its pages counted. Prints one line a file and mode; the Word files and
// LibreOffice's PDFs stay in the folder WENDLE_WORD_EVALUATION_KEEP names, when it is set.
TEST_F(StandInWord, AnEvaluationOverTheFilesNamedByWendleWordEvaluation) {
  const char* list = std::getenv("WENDLE_WORD_EVALUATION");
  if (!list) GTEST_SKIP() << "WENDLE_WORD_EVALUATION names no list of PDFs";
  const bool office = std::filesystem::exists("/usr/bin/soffice");
  const char* keep = std::getenv("WENDLE_WORD_EVALUATION_KEEP");
  const std::filesystem::path kept = keep ? std::filesystem::path(keep) : dir_.path();
  std::filesystem::create_directories(kept);
  std::ifstream in(list);
  std::string line;
  int index = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::filesystem::path pdf = line;
    pb::OpenSessionRequest open_request;
    open_request.set_request_id("evaluation-" + std::to_string(++index));
    open_request.set_authorized_pdf_path(pdf.string());
    pb::SessionSummary session;
    if (!call<pb::SessionService>("OpenSession", context(std::chrono::seconds(60)).get(),
                                  open_request, &session)
             .ok()) {
      std::cout << "EVAL " << pdf << " unopened\n";
      continue;
    }
    const std::uint32_t last = std::min<std::uint32_t>(session.page_count(), 10);
    std::vector<std::uint32_t> pages;
    for (std::uint32_t p = 1; p <= last; ++p) pages.push_back(p);
    for (const std::string mode : {"preserve", "reflow"}) {
      const Watched watched = watch(start(session, pages, {.mode = mode}));
      if (watched.state != pb::TASK_COMPLETED) {
        std::cout << "EVAL " << pdf << " " << mode << " failed "
                  << (watched.error ? watched.error->reason_code() : "") << "\n";
        continue;
      }
      const auto docx = kept / ("evaluation-" + std::to_string(index) + "-" + mode + ".docx");
      std::ofstream(docx, std::ios::binary) << confirm(session, *watched.record);
      auto report = word_report(docx, pdf, 1, static_cast<int>(last));
      int office_pages = -1;
      if (office && mode == "preserve") {
        const auto out = kept / "office";
        if (test::run_tool(
                "/usr/bin/soffice",
                {"--headless", "--convert-to", "pdf", "--outdir", out.string(), docx.string()},
                dir_.path() / "office.log")) {
          QPDF converted;
          try {
            converted.processFile((out / (docx.stem().string() + ".pdf")).string().c_str());
            office_pages = static_cast<int>(converted.getAllPages().size());
          } catch (const std::exception&) {
          }
        }
      }
      std::cout << "EVAL " << pdf << " " << mode << " pages " << last << " office " << office_pages
                << " " << (report.is_object() ? report.dump() : "unreadable") << "\n";
    }
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
