// Text the stand-in engine draws itself, reached through the shell's own routes: a stamp, a
// free-text annotation and a watermark addition in Chinese each commit a revision of a real PDF
// whose text shows (pdftoppm finds ink where it is drawn), reads back (pdftotext), lies in an
// embedded subset of Noto Sans CJK SC and passes qpdf's check; a character no font of the engine
// has is refused, naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/standin/real_pdfs.hpp"

namespace wendle::editor::router::standin_drawn_text_test {
namespace {

using nlohmann::json;
using route_answer_text::error_of;
using route_answer_text::text_of;
using route_steps::open_session_route;
using route_steps::session_route;
using sidecar::test_support::ConnectedSidecarTest;

// A box on the page in points from its top left: the annotation's rect, and where its text is.
struct Box {
  int left, top, right, bottom;
};

class StandInDrawnText : public ConnectedSidecarTest {
 protected:
  // Opens session-1 on a page that Ghostscript wrote: one grey image near its top, no text and
  // no font, so that every font of a revision is one the engine put there.
  void open() {
    connect();
    const auto pdf = standin_test::image_pdf(dir_.path());
    ASSERT_FALSE(pdf.empty());
    const auto opened = open_session_route(*client_, pdf);
    ASSERT_TRUE(opened) << opened.error().code;
    original_size_ = std::filesystem::file_size(pdf);
  }

  // Previews `operation`, or the batch of operations an array holds.
  RouteAnswer preview(const json& operation) {
    const json batch = operation.is_array() ? operation : json::array({operation});
    return session_route(*client_, "session-1", "POST", "text/preview",
                         json{{"operations", batch}}.dump());
  }

  // Previews and commits as one batch; the new revision, or the refusal's text.
  std::string edit(const json& operation) {
    const auto previewed = preview(operation);
    if (!previewed) return text_of(previewed);
    const auto committed =
        session_route(*client_, "session-1", "POST", "text/commit",
                      json{{"previewId", json::parse(text_of(previewed))["previewId"]}}.dump());
    if (!committed) return text_of(committed);
    return json::parse(text_of(committed)).value("artifactRevisionId", "");
  }

  // The session's current document, written to `name`.pdf.
  std::filesystem::path current(const std::string& name) {
    const auto bytes = session_route(*client_, "session-1", "GET", "pdf");
    EXPECT_TRUE(bytes);
    const auto path = dir_.path() / (name + ".pdf");
    if (!bytes) return path;
    const auto& data = std::get<ByteReply>(*bytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
    return path;
  }

  std::uintmax_t original_size_ = 0;
};

// pdftotext reads text along the diagonal a character a line.
std::string without_spaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n') out.push_back(c);
  }
  return out;
}

json annotation(const std::string& revision, json patch) {
  patch["action"] = "create";
  return {{"operation", "edit_annotation"},
          {"expectedRevision", revision},
          {"page", 0},
          {"annotation", std::move(patch)}};
}

json stamp(const std::string& revision, const std::string& text, const Box& box) {
  return annotation(revision, {{"client_id", "stamp-" + revision},
                               {"subtype", "Stamp"},
                               {"rect", {box.left, box.top, box.right, box.bottom}},
                               {"stamp_text", text},
                               {"stamp_shape", "rounded"},
                               {"contents", ""}});
}

json free_text(const std::string& revision, const std::string& text, const Box& box) {
  return annotation(revision, {{"client_id", "note-" + revision},
                               {"subtype", "FreeText"},
                               {"rect", {box.left, box.top, box.right, box.bottom}},
                               {"contents", text},
                               {"font_size", 18},
                               {"color", {0, 0, 0.6}}});
}

json watermark(const std::string& revision, const std::string& text) {
  return {{"operation", "add_watermark"},
          {"expectedRevision", revision},
          {"groupId", "group-" + revision},
          {"pageIds", {"page-1"}},
          {"watermarkStyle",
           {{"kind", "text"},
            {"text", text},
            {"font_asset_id", "font-noto-sans-cjk-sc"},
            {"asset_id", nullptr},
            {"size_mode", "fixed"},
            {"font_size", 48},
            {"image_width", 120},
            {"width_ratio", 0.2},
            {"color", {0.5, 0.5, 0.5}},
            {"opacity", 0.25},
            {"angle", -45},
            {"underline", false},
            {"layout", "single"},
            {"density", "medium"},
            {"gap_x", 113.4},
            {"gap_y", 85},
            {"horizontal", "center"},
            {"vertical", "center"},
            {"offset_x", 0},
            {"offset_y", 0},
            {"layer", "foreground"},
            {"schema", "watermark_style/1"}}}};
}

TEST_F(StandInDrawnText, ChineseStampFreeTextAndWatermarkShowReadBackAndEmbedASmallSubset) {
  open();
  const auto blank = standin_test::rendered_page(current("blank"), 0);
  ASSERT_GT(blank.width, 500);
  // The watermark crosses the middle of the page; the annotations lie in its lower half, away
  // from the image and from the watermark's diagonal.
  const Box middle{blank.width / 2 - 30, blank.height / 2 - 30, blank.width / 2 + 30,
                   blank.height / 2 + 30};
  const struct {
    std::string what;
    std::string text;
    std::function<json(const std::string&)> operation;
    Box inked;  // inside the text's box, clear of a stamp's frame
    unsigned char below;
  } cases[] = {
      {"stamp",
       "已审核通过",
       [](const std::string& r) {
         return stamp(r, "已审核通过", {60, 600, 260, 660});
       },
       {75, 610, 245, 650},
       128},
      {"free text",
       "请在此签字 Sign here",
       [](const std::string& r) {
         return free_text(r, "请在此签字 Sign here", {330, 600, 560, 640});
       },
       {330, 600, 560, 640},
       128},
      // The watermark is a light grey.
      {"watermark", "仅供参考", [](const std::string& r) { return watermark(r, "仅供参考"); },
       middle, 220},
  };
  std::string revision = "revision-1-1";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = standin_test::rendered_page(current("before"), 0);
    EXPECT_EQ(before.ink(c.inked.left, c.inked.top, c.inked.right, c.inked.bottom, c.below), 0);
    const std::string next = edit(c.operation(revision));
    ASSERT_TRUE(next.starts_with("revision-1-")) << next;
    revision = next;

    const auto pdf = current("drawn");
    EXPECT_TRUE(standin_test::qpdf_checks(pdf))
        << standin_test::file_text(dir_.path() / "check.log");
    const std::string read = standin_test::pdftotext_page(pdf, 0, true);
    EXPECT_NE(without_spaces(read).find(without_spaces(c.text)), std::string::npos) << read;
    const auto after = standin_test::rendered_page(pdf, 0);
    EXPECT_GT(after.ink(c.inked.left, c.inked.top, c.inked.right, c.inked.bottom, c.below), 40);
    const auto fonts = standin_test::document_fonts(standin_test::file_text(pdf));
    EXPECT_EQ(fonts.unembedded, std::vector<std::string>{});
    // One font program for all of them, grown by each text's glyphs.
    EXPECT_EQ(fonts.programs, 1);
    EXPECT_LT(fonts.program_bytes, 40'000u);
  }
  EXPECT_LT(std::filesystem::file_size(current("final")), original_size_ + 60'000);

  // Two texts of one batch, with glyphs not yet in the document, grow the same font.
  const std::string batch =
      edit(json::array({stamp(revision, "作废", {60, 680, 200, 730}),
                        free_text(revision, "备注：见附件", {330, 680, 560, 720})}));
  ASSERT_TRUE(batch.starts_with("revision-1-")) << batch;
  const auto pdf = current("batch");
  const std::string read = standin_test::pdftotext_page(pdf, 0, true);
  EXPECT_NE(read.find("作废"), std::string::npos) << read;
  EXPECT_NE(read.find("备注：见附件"), std::string::npos) << read;
  EXPECT_EQ(standin_test::document_fonts(standin_test::file_text(pdf)).programs, 1);
}

TEST_F(StandInDrawnText, ACharacterNoFontOfTheEngineHasIsRefusedNamingIt) {
  open();
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, in no font the engine draws with
  const struct {
    std::string what;
    json operation;
    std::string field;
    std::string character;
  } cases[] = {
      {"stamp", stamp("revision-1-1", "通过" + smile, {60, 600, 260, 660}),
       "command.operations.annotation.stamp_text", "U+1F600"},
      {"free text", free_text("revision-1-1", "OK " + smile, {330, 600, 560, 640}),
       "command.operations.annotation.contents", "U+1F600"},
      {"watermark", watermark("revision-1-1", "草稿" + smile), "command.operations", "U+1F600"},
      {"watermark with a tab", watermark("revision-1-1", "a\tb"), "command.operations", "U+0009"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string refused = error_of(preview(c.operation));
    EXPECT_TRUE(refused.starts_with("editor_request_invalid:")) << refused;
    EXPECT_NE(refused.find("field=" + c.field), std::string::npos) << refused;
    EXPECT_NE(refused.find("operation_index=0"), std::string::npos) << refused;
    EXPECT_NE(refused.find("reason_code=unsupported_text"), std::string::npos) << refused;
    EXPECT_NE(refused.find(c.character), std::string::npos) << refused;
  }
  // Nothing was made of them.
  EXPECT_EQ(json::parse(text_of(
                session_route(*client_, "session-1", "POST", "annotations", "{}")))["items"],
            json::array());
}

}  // namespace
}  // namespace wendle::editor::router::standin_drawn_text_test
