// The in-place editor over real PDFs nobody here wrote, in the real window: the text in the box
// is drawn as wide as the unit it replaces (measured by the page's own layout, not by the editor),
// the box keeps to the unit's line, and the document's font program, where the engine hands one
// out, is read once however much is typed. The gnuplot manual's Type 1 and pango's Chinese CFF
// take the nearest installed look; a TrueType program embedded whole is drawn in itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/folder_files.hpp"
#include "tests/support/pdf_of_objects.hpp"
#include "tests/support/run_tool.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// The box's text as the page lays it out in the box's font (a span of the same font, scaled as
// the box is), the unit's outline, and the box's place.
constexpr const char* kMeasureEditor = R"js(
  const box = document.querySelector('textarea[data-text-editor]');
  const unit = document.querySelector('.TextUnitLayer-selected');
  const style = getComputedStyle(box);
  const probe = document.createElement('span');
  for (const key of ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle']) probe.style[key] = style[key];
  probe.style.whiteSpace = 'pre';
  probe.style.position = 'absolute';
  probe.style.visibility = 'hidden';
  probe.textContent = box.value;
  document.body.appendChild(probe);
  const drawn = probe.getBoundingClientRect().width * Number(box.dataset.textStretch ?? 1);
  probe.remove();
  const b = box.getBoundingClientRect();
  const u = unit.getBoundingClientRect();
  const surface = unit.closest('.PageSurface').getBoundingClientRect();
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((c) => Number(c) / 255)
      .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(style.color), luminance(style.backgroundColor)]
    .sort((a, b) => b - a);
  const contrast = (light + 0.05) / (dark + 0.05);
  return { drawn, unitWidth: u.width - 2, boxTop: b.top, boxBottom: b.bottom, unitTop: u.top,
           unitBottom: u.bottom, boxLeft: b.left, unitLeft: u.left, scrolled: box.scrollLeft,
           boxRight: b.right, pageRight: surface.right, family: style.fontFamily, contrast };
)js";

class TextEditorLook : public WorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    return {.environment = {{"KELVOR_STANDIN_CALL_LOG", calls_.string()}}};
  }

  // One line of `text` in `font`, set by pango and written by cairo.
  fs::path pango_pdf(const std::string& name, const std::string& font, const std::string& text) {
    const auto pdf = root_ / (name + ".pdf");
    EXPECT_TRUE(test::run_tool(
        "/usr/bin/pango-view",
        {"--no-display", "--output=" + pdf.string(), "--font=" + font, "--text=" + text},
        root_ / (name + ".log")));
    return pdf;
  }

  // Opens `pdf`, opens the editor on the unit whose text holds `word`, checks where its text is
  // drawn, types `typed` after it and checks again; `family` is the box's font family.
  // `font` is the kind of font the box settles on: "program" or "look", or "" for either.
  void check_editor(const fs::path& pdf, const std::string& word, const std::string& typed,
                    const std::string& picture, std::string& family,
                    const std::string& font = "look") {
    auto session =
        WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(), {pdf.string()});
    WORKBENCH_ASSERT_OK(session);
    WebDriverElements page(*driver_, *session);
    WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
    auto unit = page.wait_for(R"([data-text-unit-id][title*=")" + word + R"("])");
    WORKBENCH_ASSERT_OK(unit);
    auto title = page.attribute(*unit, "title");
    WORKBENCH_ASSERT_OK(title);
    WORKBENCH_ASSERT_OK(page.click(*unit));
    auto editor = page.wait_for(R"(textarea[data-text-editor])" +
                                (font.empty() ? "" : R"([data-text-font=")" + font + R"("])"));
    WORKBENCH_ASSERT_OK(editor);

    // The box is brought into sight, as the user has it, for the window's picture.
    WORKBENCH_ASSERT_OK(page.evaluate(
        "document.querySelector('textarea[data-text-editor]').scrollIntoView({block: 'center'});"));
    auto measured = page.evaluate(kMeasureEditor);
    WORKBENCH_ASSERT_OK(measured);
    const double drawn = (*measured)["drawn"].get<double>();
    const double unit_width = (*measured)["unitWidth"].get<double>();
    EXPECT_NEAR(drawn / unit_width, 1.0, 0.04)
        << "drawn " << drawn << " px for a unit " << unit_width << " px wide";
    EXPECT_GE((*measured)["boxTop"].get<double>(), (*measured)["unitTop"].get<double>() - 3);
    EXPECT_LE((*measured)["boxBottom"].get<double>(), (*measured)["unitBottom"].get<double>() + 3)
        << "the box reaches into the next line";
    // The line is shown whole: the box starts where the unit does and nothing of it is scrolled
    // out of sight at the left.
    EXPECT_GE((*measured)["boxLeft"].get<double>(), (*measured)["unitLeft"].get<double>() - 3);
    EXPECT_EQ((*measured)["scrolled"].get<double>(), 0.0) << "the box's text is cut at its left";
    EXPECT_GE((*measured)["contrast"].get<double>(), 4.5) << "the box's text is hard to read";
    WORKBENCH_ASSERT_OK(keep_window_picture(page, picture));
    family = (*measured)["family"].get<std::string>();

    // Text added runs on inside the box, never past the page's text, and never down.
    WORKBENCH_ASSERT_OK(page.replace_text(*editor, title->get<std::string>() + typed));
    auto after = page.evaluate(kMeasureEditor);
    WORKBENCH_ASSERT_OK(after);
    EXPECT_LE((*after)["boxRight"].get<double>(), (*after)["pageRight"].get<double>());
    EXPECT_LE((*after)["boxBottom"].get<double>(), (*after)["unitBottom"].get<double>() + 3);
    WORKBENCH_ASSERT_OK(keep_window_picture(page, picture + "-typed"));
  }

  const fs::path calls_ = root_ / "engine calls.log";
};

TEST_F(TextEditorLook, TheGnuplotManualsType1TextIsDrawnInAnInstalledSerifAtItsOwnWidth) {
  auto manual = copy_of_shipped_pdf(kGnuplotManual, root_);
  WORKBENCH_ASSERT_OK(manual);
  std::string family;
  ASSERT_NO_FATAL_FAILURE(check_editor(*manual, "Interactive", " and more words that run on and on",
                                       "editor-look-gnuplot", family));
  EXPECT_NE(family.find("Nimbus Roman"), std::string::npos) << family;
}

// LuaTeX's manual draws its spaces as gaps (its DejaVu subsets keep a space glyph of no width):
// the box shows the line with its spaces, as wide as the page draws it, and its cover's white
// title stays readable in the box.
TEST_F(TextEditorLook, ALuaTeXLineIsDrawnWithItsSpacesInsideItsBox) {
  auto manual = copy_of_shipped_pdf(kLuatexManual, root_);
  WORKBENCH_ASSERT_OK(manual);
  std::string family;
  ASSERT_NO_FATAL_FAILURE(
      check_editor(*manual, "January", " and more words", "editor-look-luatex", family, ""));
}

TEST_F(TextEditorLook, ChineseTextIsDrawnInTheNearestInstalledFontAtItsOwnWidth) {
  const auto pdf = pango_pdf("chinese", "Noto Sans CJK SC 14", "中文文档的编辑测试");
  std::string family;
  ASSERT_NO_FATAL_FAILURE(check_editor(pdf, "编辑", "利润也上升了", "editor-look-chinese", family));
  EXPECT_NE(family.find("Noto Sans CJK SC"), std::string::npos) << family;
}

// A page in DejaVu Sans, embedded whole as its TrueType program (so that its cmap reaches every
// character, as a font embedded by an office suite does), its widths left to a rough 600.
std::string own_truetype_pdf() {
  const std::string program =
      test::file_contents("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::string widths;
  for (int code = 32; code <= 126; ++code) widths += "600 ";
  const std::string content = "BT /F1 24 Tf 72 720 Td (Hello own font) Tj ET";
  return test::pdf_of_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> "
      ">> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 "
      "/Widths [" +
          widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
      "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
      "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 7 0 R >>",
      "<< /Length " + std::to_string(program.size()) + " /Length1 " +
          std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream",
  });
}

TEST_F(TextEditorLook, AnEmbeddedTrueTypeIsTheBoxsFontAndIsReadOnceHoweverMuchIsTyped) {
  const auto pdf = root_ / "own truetype.pdf";
  std::ofstream(pdf, std::ios::binary) << own_truetype_pdf();
  std::string family;
  ASSERT_NO_FATAL_FAILURE(
      check_editor(pdf, "own", " and more", "editor-look-truetype", family, "program"));
  EXPECT_LE(family.find("wendle-font-pdf-"), 1u) << "first, quoted or not: " << family;
  std::size_t reads = 0;
  for (const auto& line : logged_engine_calls(calls_, "ReadResource"))
    reads += line.find("font-pdf-") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reads, 1u);
}

// A character no installed font has (a Khmer letter: ./dev installs no Khmer font) is named in the
// user's language with what to do, and nothing is previewed.
TEST_F(TextEditorLook, ACharacterNoFontShowsIsNamedWithWhatToDo) {
  const auto pdf = pango_pdf("chinese", "Noto Sans CJK SC 14", "中文文档的编辑测试");
  auto session =
      WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(), {pdf.string()});
  WORKBENCH_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  auto unit = page.wait_for(R"([data-text-unit-id][title*="编辑"])");
  WORKBENCH_ASSERT_OK(unit);
  WORKBENCH_ASSERT_OK(page.click(*unit));
  auto editor = page.wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(page.replace_text(*editor, "利润ក"));
  auto preview = page.wait_for(R"([data-action="text-preview"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(preview);
  WORKBENCH_ASSERT_OK(page.click(*preview));
  auto status = page.wait_for(R"([data-status^="没有字体能显示字符“ក”（U+1780）"])");
  WORKBENCH_ASSERT_OK(status);
  auto text = page.attribute(*status, "data-status");
  WORKBENCH_ASSERT_OK(text);
  EXPECT_NE(text->get<std::string>().find("导入包含它的字体"), std::string::npos)
      << text->get<std::string>();
  EXPECT_FALSE(page.find(R"([data-preview-shown="true"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(page, "editor-unshown-character"));
}

}  // namespace
}  // namespace wendle::ui::testing
