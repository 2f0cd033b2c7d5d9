// Watermark analysis on files watermarked by the tools people use, none of which declares its
// mark: pages of the gnuplot manual stamped with qpdf (a rotated text stamp laid over, a picture
// and a patterned text laid under, as pdftk's stamp and background do), marked by Ghostscript's
// page procedures (rotated text or a picture after each page, light text behind it), and a
// LibreOffice document with Writer's watermark; and the engine's own addition, which declares
// itself. Through the shell's own routes, the analysis finds one mark a
// page, with the text it shows and its box where its ink is; a seed finds its copies on the other
// pages; the removal leaves the page's own text as pdftotext reads it and its picture as
// pdftoppm draws it, the mark gone. The manual's own pages, with their running heads, page
// numbers and figures, give no candidate.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/standin/real_pdfs.hpp"
#include "tests/support/build_paths.hpp"

namespace wendle::editor::router::standin_watermarked_files_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using route_answer_text::text_of;
using route_steps::open_session_route;
using sidecar::test_support::ConnectedSidecarTest;
using standin_test::run_tool;

// ---- The watermarked files, made by the tools themselves.

// Pages 20 to 23 of the gnuplot manual: text in two sizes, running heads, page numbers, dotted
// leaders.
fs::path manual_pages(const fs::path& dir) {
  const auto out = dir / "manual.pdf";
  if (!run_tool("/usr/bin/qpdf",
                {"--empty", "--pages", standin_test::kGnuplotManual.string(), "20-23", "--",
                 out.string()},
                dir / "qpdf-pages.log"))
    return {};
  return out;
}

// A US Letter page that Ghostscript makes of `postscript`.
fs::path postscript_page(const fs::path& dir, const std::string& name,
                         const std::string& postscript) {
  const auto source = dir / (name + ".ps");
  std::ofstream(source) << "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
                        << postscript << "\nshowpage\n";
  const auto out = dir / (name + ".pdf");
  if (!run_tool("/usr/bin/ps2pdf", {source.string(), out.string()}, dir / (name + ".log")))
    return {};
  return out;
}

// `base` with `stamp`'s page laid over (or under) every page, as qpdf does it.
fs::path stamped(const fs::path& base, const fs::path& stamp, const std::string& how,
                 const std::string& name) {
  const auto out = base.parent_path() / (name + ".pdf");
  if (stamp.empty() ||
      !run_tool("/usr/bin/qpdf",
                {base.string(), how, stamp.string(), "--repeat=1", "--", out.string()},
                base.parent_path() / (name + ".log")))
    return {};
  return out;
}

// `base` distilled again by Ghostscript, with `page_device` (PostScript) set for every page.
fs::path distilled(const fs::path& base, const std::string& page_device, const std::string& name) {
  const auto out = base.parent_path() / (name + ".pdf");
  std::vector<std::string> arguments = {
      "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + out.string()};
  if (!page_device.empty()) arguments.insert(arguments.end(), {"-c", page_device});
  arguments.insert(arguments.end(), {"-f", base.string()});
  if (!run_tool("/usr/bin/gs", arguments, base.parent_path() / (name + ".log"))) return {};
  return out;
}

// ---- Pictures and text.

// The pixels of two pictures of a page that differ by more than the faintest shade, and how many
// of them lie in `box` (page units from the top left, widened by 2).
struct Difference {
  int pixels = 0;
  int inside = 0;
};

Difference difference(const standin_test::GreyPage& a, const standin_test::GreyPage& b,
                      const json& box = json()) {
  Difference out;
  if (a.width != b.width || a.height != b.height) return {-1, 0};
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const auto at = static_cast<std::size_t>(y * a.width + x);
      if (std::abs(static_cast<unsigned char>(a.pixels[at]) -
                   static_cast<unsigned char>(b.pixels[at])) <= 16)
        continue;
      ++out.pixels;
      if (box.is_array() && x >= box[0].get<double>() - 2 && x <= box[2].get<double>() + 2 &&
          y >= box[1].get<double>() - 2 && y <= box[3].get<double>() + 2)
        ++out.inside;
    }
  }
  return out;
}

// The pixels of `box` (page units from the top left) in `picture`, by shade.
std::array<int, 256> shades(const standin_test::GreyPage& picture, const json& box) {
  std::array<int, 256> counts{};
  for (int y = std::max(0, static_cast<int>(box[1].get<double>()));
       y < std::min(picture.height, static_cast<int>(box[3].get<double>())); ++y) {
    for (int x = std::max(0, static_cast<int>(box[0].get<double>()));
         x < std::min(picture.width, static_cast<int>(box[2].get<double>())); ++x)
      ++counts[static_cast<unsigned char>(
          picture.pixels[static_cast<std::size_t>(y * picture.width + x)])];
  }
  return counts;
}

// The commonest shade of `box` but white, and how many pixels have it.
std::pair<int, int> commonest_shade(const standin_test::GreyPage& picture, const json& box) {
  const auto counts = shades(picture, box);
  const auto most = std::max_element(counts.begin(), counts.end() - 1);
  return {static_cast<int>(most - counts.begin()), *most};
}

int shade_count(const standin_test::GreyPage& picture, const json& box, int shade) {
  return shades(picture, box)[static_cast<std::size_t>(shade)];
}

std::string document_text(const fs::path& pdf) {
  const auto out = pdf.parent_path() / (pdf.stem().string() + "-all.txt");
  if (!run_tool("/usr/bin/pdftotext", {pdf.string(), out.string()},
                pdf.parent_path() / "pdftotext.log"))
    return "(pdftotext failed)";
  return standin_test::file_text(out);
}

class StandInWatermarkedFiles : public ConnectedSidecarTest {
 protected:
  void SetUp() override {
    ConnectedSidecarTest::SetUp();
    connect();
  }

  RouteAnswer post(std::string_view action, const json& body) {
    const std::string path =
        "/v1/editor/sessions/" + session_ + "/watermarks/" + std::string(action);
    return route_sidecar_request({.client = *client_,
                                  .method = "POST",
                                  .path = path,
                                  .body = &body,
                                  .deadline = std::chrono::seconds(60)});
  }

  json step(std::string_view action, const json& body) {
    const RouteAnswer answer = post(action, body);
    EXPECT_TRUE(answer) << action << ": " << text_of(answer);
    return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
  }

  // Opens `pdf` as a session and analyses its first `pages` pages.
  json analyse(const fs::path& pdf, std::uint32_t pages) {
    const auto opened = open_session_route(*client_, pdf);
    EXPECT_TRUE(opened) << text_of(opened);
    if (!opened) return {};
    const json session = json::parse(std::get<JsonReply>(*opened).text);
    session_ = session.value("sessionId", "");
    json listed = json::array();
    for (std::uint32_t page = 0; page < pages; ++page) listed.push_back(page);
    return step("analyze",
                {{"pages", listed}, {"revision", session.value("artifactRevisionId", "")}});
  }

  // Removes the candidates through a confirmed selection, its preview and its commit; the new
  // revision, written to `name`.pdf.
  fs::path remove(const json& analysis, const std::vector<std::string>& ids,
                  const std::string& name) {
    const json selection =
        step("selection-confirm", {{"analysisId", analysis["analysisId"]},
                                   {"candidateIds", ids},
                                   {"protectionRevision", analysis["protectionRevision"]}});
    const json removal = step("prepare-removal", {{"selectionId", selection["selectionId"]}});
    step("commit", {{"previewId", removal["previewId"]},
                    {"confirmationToken", removal["confirmationToken"]}});
    const auto bytes = route_steps::session_route(*client_, session_, "GET", "pdf");
    const auto path = dir_.path() / (name + ".pdf");
    if (!bytes) return path;
    const auto& data = std::get<ByteReply>(*bytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return path;
  }

  // `pdf` with the engine's own text watermark added to every page and committed, as the
  // addition dialog adds it, written to `name`.pdf.
  fs::path engine_marked(const fs::path& pdf, std::uint32_t pages, const std::string& name) {
    const auto opened = open_session_route(*client_, pdf);
    if (!opened) return {};
    const json session = json::parse(std::get<JsonReply>(*opened).text);
    session_ = session.value("sessionId", "");
    json page_ids = json::array();
    for (std::uint32_t page = 1; page <= pages; ++page)
      page_ids.push_back("page-" + std::to_string(page));
    const json style = {{"kind", "text"},
                        {"text", "SPECIMEN"},
                        {"font_asset_id", "f"},
                        {"asset_id", nullptr},
                        {"size_mode", "fixed"},
                        {"font_size", 24},
                        {"image_width", 0},
                        {"width_ratio", 0.5},
                        {"color", {0.5, 0.5, 0.5}},
                        {"opacity", 0.3},
                        {"angle", 45},
                        {"underline", false},
                        {"layout", "single"},
                        {"density", "medium"},
                        {"gap_x", 0},
                        {"gap_y", 0},
                        {"horizontal", "center"},
                        {"vertical", "center"},
                        {"offset_x", 0},
                        {"offset_y", 0},
                        {"layer", "foreground"},
                        {"schema", "watermark_style/1"}};
    const json operation = {{"operation", "add_watermark"},
                            {"expectedRevision", session.value("artifactRevisionId", "")},
                            {"groupId", "group-1"},
                            {"pageIds", page_ids},
                            {"watermarkStyle", style}};
    const auto previewed = route_steps::session_route(*client_, session_, "POST", "text/preview",
                                                      json{{"operations", {operation}}}.dump());
    if (!previewed) return {};
    const auto committed = route_steps::session_route(
        *client_, session_, "POST", "text/commit",
        json{{"previewId", json::parse(text_of(previewed))["previewId"]}}.dump());
    if (!committed) return {};
    const auto bytes = route_steps::session_route(*client_, session_, "GET", "pdf");
    if (!bytes) return {};
    const auto path = dir_.path() / (name + ".pdf");
    const auto& data = std::get<ByteReply>(*bytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return path;
  }

  std::string session_;
};

TEST_F(StandInWatermarkedFiles, TheMarksOfCommonToolsAreFoundAndRemovedLeavingThePageAsItWas) {
  const fs::path dir = dir_.path();
  const fs::path manual = manual_pages(dir);
  ASSERT_FALSE(manual.empty());
  const fs::path rotated_stamp = postscript_page(
      dir, "rotated-stamp",
      "/Helvetica-Bold findfont 72 scalefont setfont 0.75 setgray 306 396 translate 45 rotate "
      "(CONFIDENTIAL) dup stringwidth pop 2 div neg -24 moveto show");
  // A grey picture of 4 × 4 pixels, 300 points wide, in the middle of the page.
  const fs::path picture_stamp =
      postscript_page(dir, "picture-stamp",
                      "156 246 translate 300 300 scale 4 4 8 [4 0 0 -4 0 4] "
                      "{<c0d0e0f0d0e0f0c0e0f0c0d0f0c0d0e0>} image");
  const fs::path pattern_stamp = postscript_page(
      dir, "pattern-stamp",
      "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 120] /XStep 200 /YStep 120 "
      "/PaintProc { pop 0.85 setgray /Helvetica findfont 18 scalefont setfont 10 50 moveto "
      "(SAMPLE ONLY) show } >> matrix makepattern setpattern 0 0 612 792 rectfill");
  const fs::path redistilled = distilled(manual, "", "redistilled");
  const std::string libreoffice =
      (fs::path(build_paths::standin_fixtures()) / "libreoffice-watermark.pdf").string();

  const struct {
    std::string tool;
    fs::path marked;
    fs::path clean;  // the document before the mark, where the tool leaves one
    std::string text;
    std::string kind;
    std::string classification = "suspected_watermark";
  } cases[] = {
      {"qpdf --overlay", stamped(manual, rotated_stamp, "--overlay", "overlaid"), manual,
       "CONFIDENTIAL", "text"},
      {"qpdf --underlay of a picture", stamped(manual, picture_stamp, "--underlay", "underlaid"),
       manual, "", "image"},
      {"qpdf --underlay of a pattern", stamped(manual, pattern_stamp, "--underlay", "patterned"),
       manual, "SAMPLE ONLY", "text"},
      {"Ghostscript EndPage",
       distilled(manual,
                 "<< /EndPage { exch pop 2 ne { gsave /Helvetica-Bold findfont 60 scalefont "
                 "setfont 0.8 setgray 130 250 moveto 50 rotate (DRAFT COPY) show grestore true } "
                 "{ false } ifelse } bind >> setpagedevice",
                 "ghostscript-end"),
       redistilled, "DRAFT COPY", "text"},
      {"Ghostscript EndPage picture",
       distilled(manual,
                 "<< /EndPage { exch pop 2 ne { gsave 156 246 translate 300 300 scale 4 4 8 "
                 "[4 0 0 -4 0 4] {<c0d0e0f0d0e0f0c0e0f0c0d0f0c0d0e0>} image grestore true } "
                 "{ false } ifelse } bind >> setpagedevice",
                 "ghostscript-picture"),
       redistilled, "", "image"},
      {"Ghostscript BeginPage",
       distilled(manual,
                 "<< /BeginPage { pop gsave /Helvetica findfont 110 scalefont setfont 0.9 "
                 "setgray 60 360 moveto (INTERNAL) show grestore } bind >> setpagedevice",
                 "ghostscript-begin"),
       redistilled, "INTERNAL", "text"},
      {"LibreOffice Writer", libreoffice, {}, "", "path"},
      // The engine's own addition declares itself, and is found once.
      {"the addition dialog", engine_marked(manual, 4, "added"), manual, "SPECIMEN", "text",
       "watermark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    ASSERT_FALSE(c.marked.empty());
    std::uint32_t pages = 0;
    {
      QPDF pdf;
      pdf.processFile(c.marked.string().c_str());
      pages = static_cast<std::uint32_t>(pdf.getAllPages().size());
    }
    const json analysis = analyse(c.marked, pages);
    ASSERT_EQ(analysis.value("total", 0u), pages) << analysis.dump();
    std::vector<std::string> ids;
    for (std::uint32_t page = 0; page < pages; ++page) {
      const json& candidate = analysis["items"][page];
      EXPECT_EQ(candidate["pageIndex"], page);
      EXPECT_EQ(candidate["kind"], c.kind);
      EXPECT_EQ(candidate["contentPreview"], c.text.empty() ? json() : json(c.text));
      EXPECT_EQ(candidate["classification"], c.classification);
      EXPECT_FALSE(candidate["reasonCodes"].empty());
      ids.push_back(candidate["candidateId"]);
    }
    // A seed of the first page's mark finds its copies on the others.
    const json draft = step(
        "seed-prepare",
        {{"mode", "exact"}, {"analysisId", analysis["analysisId"]}, {"candidateIds", {ids[0]}}});
    const json seed = step(
        "seed-confirm", {{"draftId", draft["draftId"]}, {"draftRevision", draft["draftRevision"]}});
    const json similar = step("find-similar", {{"analysisId", analysis["analysisId"]},
                                               {"seedId", seed["seedId"]},
                                               {"seedRevision", seed["seedRevision"]}});
    EXPECT_EQ(similar.value("total", 0u), pages - 1) << similar.dump();

    const fs::path removed = remove(analysis, ids, "removed");
    EXPECT_TRUE(standin_test::qpdf_checks(removed)) << standin_test::file_text(dir / "check.log");
    const fs::path& clean = c.clean.empty() ? c.marked : c.clean;
    EXPECT_EQ(document_text(removed), document_text(clean));
    for (std::uint32_t page = 0; page < pages; ++page) {
      SCOPED_TRACE(page);
      const auto before = standin_test::rendered_page(c.marked, page);
      const auto after = standin_test::rendered_page(removed, page);
      // What the removal took away lay in the mark's box.
      const Difference taken = difference(before, after, analysis["items"][page]["bbox"]);
      EXPECT_GT(taken.pixels, 300);
      EXPECT_GE(taken.inside, taken.pixels * 99 / 100);
      if (!c.clean.empty()) {
        // The page is as it was before the tool marked it.
        EXPECT_LE(difference(after, standin_test::rendered_page(c.clean, page)).pixels, 20);
      } else {
        // The mark's flat shade, the commonest in its box but white, is gone from it.
        const json& box = analysis["items"][page]["bbox"];
        const auto shade = commonest_shade(before, box);
        EXPECT_LT(shade_count(after, box, shade.first) * 10, shade.second);
      }
    }
  }
}

TEST_F(StandInWatermarkedFiles, TheManualsOwnPagesGiveNoCandidate) {
  // 311 pages: running heads and page numbers on every one, section titles, figures and plots.
  const json analysis = analyse(standin_test::kGnuplotManual, 311);
  EXPECT_EQ(analysis["coverage"]["analyzedPages"].size(), 311u);
  EXPECT_EQ(analysis["total"], 0) << analysis.dump();
}

// A survey of the analysis on files the user names, asked for by WENDLE_WATERMARK_SURVEY (a file
// of PDF paths, one a line): each document's pages (at most 400) analysed, one line a document
// with its pages and candidates, and one a candidate (of the reply's first page of them) with its
// page, kind, classification and text. It measures how often the analysis calls a document's own
// drawing a mark, and what it finds on marked files, rather than testing one behaviour.
TEST_F(StandInWatermarkedFiles, ASurveyOverTheFilesNamedByWendleWatermarkSurvey) {
  const char* list = std::getenv("WENDLE_WATERMARK_SURVEY");
  if (!list) GTEST_SKIP() << "WENDLE_WATERMARK_SURVEY names no list of PDFs";
  std::ifstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::uint32_t pages = 0;
    try {
      QPDF pdf;
      pdf.processFile(line.c_str());
      pages = static_cast<std::uint32_t>(std::min<std::size_t>(pdf.getAllPages().size(), 400));
    } catch (const std::exception&) {
      std::cout << "SURVEY " << line << " unreadable\n";
      continue;
    }
    const auto started = std::chrono::steady_clock::now();
    const json analysis = analyse(line, pages);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    const json recognized = analysis.contains("coverage")
                                ? analysis["coverage"].value("recognizedPages", json::array())
                                : json::array();
    std::cout << "SURVEY " << line << " pages " << pages << " candidates "
              << analysis.value("total", 0u) << " pages-with-candidates " << recognized.size()
              << " ms " << took.count() << "\n";
    for (const json& item : analysis.value("items", json::array()))
      std::cout << "  page " << item.value("pageIndex", 0u) << " " << item.value("kind", "") << " "
                << item.value("classification", "") << " "
                << item.value("contentPreview", json()).dump() << " "
                << item.value("reasonCodes", json()).dump() << "\n";
  }
}

}  // namespace
}  // namespace wendle::editor::router::standin_watermarked_files_test
