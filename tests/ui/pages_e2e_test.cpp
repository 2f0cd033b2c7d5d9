// The page panel, the outline panel and the merge dialog in the real program's window at its
// smallest size (960 x 680) under the test display, against the stand-in engine and maker:
// pages dragged into a new order and the order applied, two pages extracted to a file, a
// bookmark followed, two files merged. The files written are read back with pdftotext; every
// new screen is kept as a picture and checked for controls that stick out or overlap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "desktop_player.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "text_pdf.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// The text pdftotext reads from `file`, pages apart by form feeds; empty when it cannot.
std::string pages_pdf_text(const fs::path& file) {
  const fs::path out = file.string() + ".txt";
  const std::string command = "pdftotext -q '" + file.string() + "' '" + out.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A document whose pages show `texts`, with the outline `bookmarks`.
std::string outlined_pdf(const std::vector<std::string>& texts,
                         const std::vector<editor::test_pdf::TestBookmark>& bookmarks) {
  const std::string plain = text_pdf(texts);
  QPDF pdf;
  pdf.processMemoryFile("outlined", plain.data(), plain.size());
  editor::test_pdf::add_test_outline(pdf, QPDFPageDocumentHelper(pdf).getAllPages(), bookmarks);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

class PagesWorkbench : public WindowedWorkbenchTest {
 protected:
  // Starts the program with `file` open and waits for its first page.
  void start(const fs::path& file) {
    ASSERT_NO_FATAL_FAILURE(
        WindowedWorkbenchTest::start(wendle::build_paths::wendle_program(), {file.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  }

  // Starts the program with report.pdf (two pages) open; appendix.pdf (three pages) is there to
  // be merged. Each page holds its name.
  void start_with_report_and_appendix() {
    std::ofstream(report_, std::ios::binary) << text_pdf({"Report one", "Report two"});
    std::ofstream(appendix_, std::ios::binary)
        << text_pdf({"Appendix one", "Appendix two", "Appendix three"});
    ASSERT_NO_FATAL_FAILURE(start(report_));
  }

  // Runs the merge into merged.pdf, waits until it says it merged 4 pages, and reads the merged
  // file's text into `text`.
  void merge_and_read(std::string& text) {
    const fs::path merged = root_ / "merged.pdf";
    ASSERT_NO_FATAL_FAILURE(
        answer_dialog_of(R"([data-action="merge-run"]:not([disabled]))", merged));
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status^="已合并 4 页"])"));
    text = pages_pdf_text(merged);
  }

  const fs::path report_ = root_ / "report.pdf";
  const fs::path appendix_ = root_ / "appendix.pdf";
};

TEST_F(PagesWorkbench, PagesDraggedIntoANewOrderAreAppliedAndTwoOfThemExtracted) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  const fs::path file = root_ / "four pages.pdf";
  std::ofstream(file, std::ios::binary)
      << text_pdf({"Page Alpha", "Page Bravo", "Page Charlie", "Page Delta"});
  ASSERT_NO_FATAL_FAILURE(start(file));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-thumbnail-page="3"] canvas)"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "page-panel"));

  // Page 3 dragged above page 1 is a candidate first, shown in the pages and the thumbnails.
  auto third = page_->find(R"([data-thumbnail-page="3"])");
  auto first = page_->find(R"([data-thumbnail-page="1"])");
  WORKBENCH_ASSERT_OK(third);
  WORKBENCH_ASSERT_OK(first);
  WORKBENCH_ASSERT_OK(page_->drag(*third, *first, 4));
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-page-preview]"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "page-preview"));
  click(R"([data-action="page-commit"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-page-preview]"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="undo"]:not([disabled]))"));

  // The split dialog, after the sign-in that writing files asks for, offers its modes; this
  // document has no bookmarks to split at. (Pictures are taken before the first native dialog:
  // the driver gives none after one.)
  click(R"([data-action="page-split"])");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-split-mode="bookmarks"][disabled])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "split-dialog"));
  click(R"([data-dialog="split"] [data-action="split-cancel"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="split"])"));

  // The first two pages of the new order, extracted to a file of their own.
  click(R"([data-thumbnail-page="1"])");
  auto second = page_->find(R"([data-thumbnail-page="2"])");
  WORKBENCH_ASSERT_OK(second);
  WORKBENCH_ASSERT_OK(session_->execute_async(R"(
    const done = arguments[arguments.length - 1];
    document.querySelector('[data-thumbnail-page="2"]')
      .dispatchEvent(new MouseEvent('click', { bubbles: true, shiftKey: true }));
    done(null);)"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-page-selection="2"])"));
  const fs::path extracted = root_ / "first two.pdf";
  ASSERT_NO_FATAL_FAILURE(
      answer_dialog_of(R"([data-action="page-extract"]:not([disabled]))", extracted));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status^="已提取 2 页"])"));
  const std::string text = pages_pdf_text(extracted);
  const auto charlie = text.find("Page Charlie");
  const auto alpha = text.find("Page Alpha");
  ASSERT_NE(charlie, std::string::npos) << text;
  ASSERT_NE(alpha, std::string::npos) << text;
  EXPECT_LT(charlie, alpha) << text;
  EXPECT_EQ(text.find("Page Bravo"), std::string::npos) << text;
}

TEST_F(PagesWorkbench, ABookmarkOfTheOutlineGoesToItsPage) {
  const fs::path file = root_ / "outlined.pdf";
  std::ofstream(file, std::ios::binary)
      << outlined_pdf({"Preface", "Chapter one", "Chapter two", "Notes"},
                      {{1, "前言", 1}, {1, "第一章", 2}, {2, "第二章", 3}, {1, "注释", 4}});
  ASSERT_NO_FATAL_FAILURE(start(file));
  click(R"([data-panel="outline"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-outline-entry="1.0"])"));
  EXPECT_EQ(text_of(R"([data-outline-entry="1.0"] .outline-text)"), "第二章");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "outline-panel"));
  click(R"([data-outline-entry="1.0"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-thumbnail-page="3"][aria-current="page"])"));
  click(R"([data-outline-entry="2"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-thumbnail-page="4"][aria-current="page"])"));
}

TEST_F(PagesWorkbench, TwoFilesAreMergedInTheOrderListed) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  ASSERT_NO_FATAL_FAILURE(start_with_report_and_appendix());

  click(R"([data-action="merge-open"])");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-merge-source="current"] [data-merge-thumb="shown"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "merge-dialog"));
  ASSERT_NO_FATAL_FAILURE(answer_dialog_of(R"([data-action="merge-add"])", appendix_, true));
  ASSERT_TRUE(page_->wait_for(R"([data-merge-source]:nth-child(2))"))
      << text_of("[data-merge-notice]");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-merge-source]:nth-child(2) [data-merge-thumb="shown"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "merge-dialog-two-files"));

  // The appendix's last two pages go first, then the report.
  auto range = page_->find(R"([data-merge-source]:nth-child(2) input[data-merge-range])");
  WORKBENCH_ASSERT_OK(range);
  WORKBENCH_ASSERT_OK(page_->replace_text(*range, "2-3"));
  click(R"([data-merge-source]:nth-child(2) [data-action="merge-up"])");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-merge-source]:nth-child(2)[data-merge-source="current"])"));
  std::string text;
  ASSERT_NO_FATAL_FAILURE(merge_and_read(text));
  const auto two = text.find("Appendix two");
  const auto three = text.find("Appendix three");
  const auto report = text.find("Report one");
  ASSERT_NE(report, std::string::npos) << text;
  EXPECT_LT(two, three) << text;
  EXPECT_LT(three, report) << text;
  EXPECT_EQ(text.find("Appendix one"), std::string::npos) << text;
}

TEST_F(PagesWorkbench, PagesArrangedOneByOneAreMergedInThatOrder) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  ASSERT_NO_FATAL_FAILURE(start_with_report_and_appendix());
  click(R"([data-action="merge-open"])");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  ASSERT_NO_FATAL_FAILURE(answer_dialog_of(R"([data-action="merge-add"])", appendix_, true));
  ASSERT_TRUE(page_->wait_for(R"([data-merge-source]:nth-child(2))"))
      << text_of("[data-merge-notice]");

  // The appendix's third page goes to the top, then the report's second page is left out.
  click(R"([data-action="merge-arrange"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-merge-page]:nth-child(5))"));
  for (int at = 5; at > 1; --at) {
    click(R"([data-merge-page]:nth-child()" + std::to_string(at) +
          R"() [data-action="merge-page-up"])");
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-merge-page]:nth-child()" + std::to_string(at - 1) +
                                        R"()[data-merge-page$=":3"])"));
  }
  click(R"([data-merge-page="current:2"] [data-action="merge-page-drop"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-merge-page="current:2"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "merge-pages-arranged"));
  std::string text;
  ASSERT_NO_FATAL_FAILURE(merge_and_read(text));
  const auto three = text.find("Appendix three");
  const auto report = text.find("Report one");
  const auto one = text.find("Appendix one");
  const auto two = text.find("Appendix two");
  ASSERT_NE(two, std::string::npos) << text;
  EXPECT_LT(three, report) << text;
  EXPECT_LT(report, one) << text;
  EXPECT_LT(one, two) << text;
  EXPECT_EQ(text.find("Report two"), std::string::npos) << text;
}

}  // namespace
}  // namespace wendle::ui::testing
