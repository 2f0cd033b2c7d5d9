// The layer, annotation, object and font screens in the real program's window at its smallest
// size (960 x 680) under the test display, against the stand-in engine: a font installed on this
// machine imported and a text edited in it, a layer of a PDF made here switched and saved as the
// document's default, an annotation and a stamp added to a real document's page of links (the
// gnuplot manual's), an icon placed on its first page. What a screen committed is read back from
// the committed revision itself; every new screen is kept as a picture in the build folder's
// screenshots/ and checked for controls that stick out or lie over one another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <string>
#include <thread>

#include "platform/spawn_process.hpp"
#include "shipped_pdf.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

class ObjectScreens : public WorkbenchTest {
 protected:
  // Starts the program with `file` and sizes its window as small as it may be.
  void start(const fs::path& file) {
    auto session =
        WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(), {file.string()});
    WORKBENCH_ASSERT_OK(session);
    session_.emplace(std::move(*session));
    page_.emplace(*driver_, *session_);
    WORKBENCH_ASSERT_OK(page_->wait_for(".app"));
    const base::JsonValue smallest = {kSmallestWindowWidth, kSmallestWindowHeight};
    bool sized = false;
    for (int attempt = 0; attempt < 30 && !sized; ++attempt) {
      if (attempt % 10 == 0) {
        WORKBENCH_ASSERT_OK(page_->set_window_size(kSmallestWindowWidth, kSmallestWindowHeight));
      }
      auto size = page_->evaluate("return [innerWidth, innerHeight];");
      sized = size && *size == smallest;
      if (!sized) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(sized) << "the window does not take the size " << smallest.dump();
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn));
  }

  void click(const std::string& css) { WORKBENCH_ASSERT_OK(click_element(*page_, css)); }

  void type(const std::string& css, const std::string& text) {
    WORKBENCH_ASSERT_OK(type_into(*page_, css, text));
  }

  std::string evaluate_text(const std::string& script) {
    auto value = page_->evaluate(script);
    return value && value->is_string() ? value->get<std::string>() : std::string();
  }

  std::string revision() { return shown_revision(*page_); }

  // The committed revision's bytes, written to `name` in the test folder.
  fs::path committed_pdf(const std::string& name) {
    const fs::path path = root_ / name;
    auto written = write_committed_pdf(*session_, path);
    EXPECT_TRUE(written) << (written ? "" : written.error().code + ": " + written.error().detail);
    return path;
  }

  // How many pixels of the first page's drawing are clearly red.
  int red_pixels() {
    auto counted = page_->evaluate(R"(
      const canvas = document.querySelector('canvas[data-page-number="1"][data-rendered="true"]');
      if (!canvas) return -1;
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let red = 0;
      for (let i = 0; i < data.length; i += 4)
        if (data[i] > 200 && data[i + 1] < 80 && data[i + 2] < 80) red += 1;
      return red;)");
    return counted && counted->is_number_integer() ? counted->get<int>() : -1;
  }

  std::optional<WebDriverSession> session_;
  std::optional<WebDriverElements> page_;
};

// The text pdftotext reads in `pdf`.
std::string pdf_text(const fs::path& pdf) {
  const fs::path out = pdf.string() + ".txt";
  platform::SpawnRequest request;
  request.program = "/usr/bin/pdftotext";
  request.arguments = {pdf.string(), out.string()};
  request.stdin_mode = platform::StdioMode::null;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return {};
  auto ended =
      spawned->child.wait_until(std::chrono::steady_clock::now() + std::chrono::minutes(1));
  if (!ended || !*ended) return {};
  std::ifstream in(out);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ObjectScreens, ImportsAnInstalledFontAndWritesTextInIt) {
  ASSERT_NO_FATAL_FAILURE(start(document_));
  click(R"([data-panel="fonts"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-system-font]"));
  type(".fonts-panel__search", "DejaVuSans");
  click(R"([data-system-font-name="DejaVuSans"] [data-action="font-import-system"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-font-message]"));
  EXPECT_NE(evaluate_text("return document.querySelector('[data-font-message]').textContent;")
                .find("DejaVu Sans"),
            std::string::npos);
  // The library's list is read again after the message shows.
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-font-asset^="font-local-"])"));
  const std::string font = evaluate_text(
      "return document.querySelector('[data-font-asset^=\"font-local-\"]')?.dataset.fontAsset "
      "?? '';");
  ASSERT_FALSE(font.empty());
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "fonts-library"));

  // The text is edited in the imported font, which the editor shows it in.
  click(R"([data-text-unit-id][title="Hello Wendle"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("textarea[data-text-editor]"));
  click(R"(.editbar-font select option[value=")" + font + R"("])");
  type("textarea[data-text-editor]", "Grüße aus Wendle");
  for (int i = 0; i < 100; ++i) {
    if (evaluate_text("return getComputedStyle(document.querySelector('.workspace-pageview'))"
                      ".getPropertyValue('--wendle-editing-font');")
            .find("wendle-font-local") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(evaluate_text("return getComputedStyle(document.querySelector('.workspace-pageview'))"
                          ".getPropertyValue('--wendle-editing-font');")
                .find("wendle-font-local"),
            std::string::npos);
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "font-edit"));
  const std::string before = revision();
  click(R"([data-action="text-preview"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "font-preview"));
  click(R"([data-action="text-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));

  const fs::path pdf = committed_pdf("font edit.pdf");
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("Grüße aus Wendle"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 1 of 3"), std::string::npos) << text;
}

TEST_F(ObjectScreens, SwitchesALayerAndSavesTheDisplayAsTheDocumentsDefault) {
  const fs::path layered = root_ / "layers.pdf";
  std::ofstream(layered, std::ios::binary) << editor::test_pdf::make_layered_pdf(2);
  ASSERT_NO_FATAL_FAILURE(start(layered));
  click(R"([data-panel="layers"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(input[data-layer="layer-2"]:not(:checked))"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "layers-panel"));
  EXPECT_EQ(red_pixels(), 0) << "Notes is hidden by default";

  // Switching Notes on draws its red square, from the layer view; the document is unchanged.
  const std::string before = revision();
  click(R"(input[data-layer="layer-2"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-view-shown^="layers|"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(input[data-layer="layer-2"]:checked)"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "layers-view"));
  int red = 0;
  for (int i = 0; i < 100 && red <= 0; ++i) {
    red = red_pixels();
    if (red <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GT(red, 100);
  EXPECT_EQ(revision(), before);

  // Saved as the default through a preview and its commit.
  click(R"([data-action="layers-save-default"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "layers-preview"));
  click(R"([data-action="candidate-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));

  const fs::path pdf = committed_pdf("layers committed.pdf");
  QPDF read;
  read.processFile(pdf.c_str());
  auto off = read.getRoot().getKey("/OCProperties").getKey("/D").getKey("/OFF");
  EXPECT_TRUE(off.isArray() && off.getArrayNItems() == 0) << off.unparse();
  EXPECT_EQ(read.getRoot().getKey("/OCProperties").getKey("/D").getKey("/ON").getArrayNItems(), 2);
}

// On the second page of a real document, whose table of contents already holds link annotations:
// the new ones go after them.
TEST_F(ObjectScreens, AddsANoteAndAStampReadBackFromTheCommittedDocument) {
  auto manual = copy_of_shipped_pdf(kGnuplotManual, root_);
  WORKBENCH_ASSERT_OK(manual);
  auto expected = workbench_page_annotations(*manual, 1);
  ASSERT_FALSE(expected.empty()) << "the page has no links of its own";
  expected.insert(expected.end(), {{"/Square", "请核对这一段"}, {"/Stamp", "已审核"}});
  ASSERT_NO_FATAL_FAILURE(start(*manual));
  click(R"([data-panel="annotations"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-stamp-library]"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "annotations-panel"));

  // A rectangle with a note's text, placed by a click on the page, previewed and applied.
  type("[data-annotation-text]", "请核对这一段");
  std::string before = revision();
  click(R"([data-annotation-tool="Square"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-placement-prompt]"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "annotation-placing"));
  click(R"(.PlacementLayer[data-placement-page="1"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "annotation-preview"));
  click(R"([data-action="candidate-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-annotation-list] [data-annotation]"));

  // A text stamp saved to the library, then placed.
  type("[data-stamp-name]", "审核");
  type("[data-stamp-text]", "已审核");
  click(R"([data-action="stamp-save"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-stamp-library] [data-stamp])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "stamp-library"));
  before = revision();
  click(R"([data-stamp] [data-action="stamp-place"]:not([disabled]))");
  click(R"(.PlacementLayer[data-placement-page="1"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
  click(R"([data-action="candidate-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));

  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "stamp-placed"));
  EXPECT_EQ(workbench_page_annotations(committed_pdf("annotated.pdf"), 1), expected);

  // Hiding the annotations draws the page without them, from the annotation view.
  click(R"([data-action="annotations-hide"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-view-shown^="annotations-hidden|"])"));
}

TEST_F(ObjectScreens, FindsAnIconAndPlacesItOnThePage) {
  auto manual = copy_of_shipped_pdf(kGnuplotManual, root_);
  WORKBENCH_ASSERT_OK(manual);
  ASSERT_NO_FATAL_FAILURE(start(*manual));
  click(R"([data-panel="objects"])");
  type("[data-icon-query]", "star");
  click(R"(.objects-panel button[type="submit"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-icon="mdi:star"] svg)"));
  click(R"([data-icon="mdi:star"])");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "objects-panel"));
  const std::string before = revision();
  click(R"([data-action="icon-place"]:not([disabled]))");
  click(R"(.PlacementLayer[data-placement-page="0"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
  click(R"([data-action="candidate-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));
  QPDF read;
  const fs::path pdf = committed_pdf("icon.pdf");
  read.processFile(pdf.c_str());
  auto first = read.getAllPages().front();
  EXPECT_EQ(first.getKey("/Contents").getArrayNItems(), 3)
      << "the icon is drawn after the page's own content";
}

}  // namespace
}  // namespace wendle::ui::testing
