// Word export in the real program's window, against the stand-in engine's real conversion: a
// 20-page TeX manual, a Chinese document and a report with a picture and a table, each exported
// keeping its layout and re-flowed, saved where the user says under the document's own name, and
// read back by python-docx: the text is pdftotext's, the pictures and the table are there, the
// Chinese characters all there once with their East Asian font named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop_player.hpp"
#include "tests/standin/word_pdfs.hpp"
#include "tests/support/build_paths.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;
using standin_test::word_report;

class WordExport : public WindowedWorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    return {.environment = {{"KELVOR_STANDIN_CALL_LOG", call_log_.string()}}};
  }

  void open(const fs::path& file) {
    ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {file.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  }

  void choose_pages(const std::string& typed) {
    click(R"([data-word-pages="typed"])");
    auto field = page_->wait_for(".word-typed");
    WORKBENCH_ASSERT_OK(field);
    WORKBENCH_ASSERT_OK(page_->replace_text(*field, typed));
  }

  // Converts the pages chosen in `mode` and saves the file as `target`; the name the dialog
  // proposed.
  std::string convert_and_save(const std::string& mode, const fs::path& target, bool sign_in) {
    click(std::string(R"([data-word-mode=")") + mode + "\"]");
    click(R"([data-action="word-start"]:not([disabled]))");
    EXPECT_TRUE(page_->wait_for(R"([data-word-stage="ready"] [data-word-file])",
                                std::chrono::seconds(120)));
    const std::string name = text_of(".word-file-name");
    auto before = visible_windows(program_);
    EXPECT_TRUE(before);
    if (!before) return name;
    click(R"([data-action="word-save"]:not([disabled]))");
    if (sign_in) scan_the_sign_in_code();
    EXPECT_TRUE(answer_save_dialog(program_, *before, target));
    EXPECT_TRUE(page_->wait_for(R"([data-word-file][data-word-saved="true"])"));
    return name;
  }

  // The document's pages `first` to `last` exported in both modes, each file read back.
  void export_both_ways(const fs::path& pdf, int first, int last, int pictures, bool chinese) {
    ASSERT_NO_FATAL_FAILURE(open(pdf));
    click(R"([data-action="export-word"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="word-export"])"));
    ASSERT_NO_FATAL_FAILURE(choose_pages(std::to_string(first) + "-" + std::to_string(last)));
    bool first_save = true;
    for (const std::string mode : {"preserve", "reflow"}) {
      SCOPED_TRACE(pdf.filename().string() + " " + mode);
      if (!first_save) click(R"([data-action="word-again"])");
      const fs::path target = root_ / "out" / (mode + ".docx");
      const std::string name = convert_and_save(mode, target, first_save);
      first_save = false;
      // The name proposed is the document's own, the size after it.
      EXPECT_TRUE(name.starts_with(pdf.stem().string() + ".docx")) << name;
      const auto report = word_report(target, pdf, first, last);
      ASSERT_TRUE(report.is_object()) << "python-docx could not open " << target;
      EXPECT_GE(report["similarity"].get<double>(), 0.9) << report.dump();
      EXPECT_GE(report["pictures"].get<int>(), pictures) << report.dump();
      EXPECT_EQ(report["cjkLost"].get<int>(), 0) << report.dump();
      EXPECT_EQ(report["cjkExtra"].get<int>(), 0) << report.dump();
      if (mode == "preserve") {
        EXPECT_EQ(report["sections"].get<int>(), last - first + 1) << report.dump();
      }
      if (chinese) {
        EXPECT_GT(report["cjkExpected"].get<int>(), 500) << report.dump();
        EXPECT_FALSE(report["eastAsiaFonts"].empty()) << report.dump();
      }
    }
    const auto starts =
        logged_engine_calls(call_log_, "kelvor.sidecar.v2.ConversionService/StartConversion");
    EXPECT_EQ(starts.size(), 2u);
  }

  const fs::path call_log_ = root_ / "engine calls.jsonl";
};

TEST_F(WordExport, TwentyPagesOfATexManualInBothModes) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  export_both_ways(standin_test::kTexManual, 1, 20, 0, false);
}

TEST_F(WordExport, AChineseDocumentInBothModes) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  export_both_ways(standin_test::kChineseManual, 19, 22, 0, true);
}

TEST_F(WordExport, AReportWithAPictureAndATableInBothModes) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  const fs::path inventory = standin_test::inventory_pdf(root_);
  ASSERT_FALSE(inventory.empty());
  export_both_ways(inventory, 1, 1, 1, false);
  const auto report = word_report(root_ / "out" / "preserve.docx");
  EXPECT_EQ(report["tables"], 1);
}

}  // namespace
}  // namespace wendle::ui::testing
