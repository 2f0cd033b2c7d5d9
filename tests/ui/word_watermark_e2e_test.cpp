// The Word export, the watermark pane and the watermark-removal workspace in the real program's
// window at its smallest size (960 x 680) under the test display, against the stand-in engine
// and maker: pages converted to Word and the file saved with the bytes the engine made, the
// style of a Word file imported for a re-flowing conversion; a watermark previewed, applied and
// saved with the document; and, in the program built with the build switches on, marks the
// engine finds in a document analysed, one like a sample found, one kept and the other removed.
// Every new screen is kept as a picture and checked for controls that stick out or overlap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/sha256.hpp"
#include "desktop_player.hpp"
#include "tests/standin/word_pdfs.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/style_reference.hpp"
#include "text_pdf.hpp"
#include "watermarked_pdf.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// The first page of a preview, drawn in the page view.
const std::string kPreviewDrawn = std::string(R"([data-preview-shown="true"] )") + kFirstPageDrawn;

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The text of each page as pdftotext reads it; empty when it cannot.
std::vector<std::string> page_texts(const fs::path& file) {
  const fs::path out = file.string() + ".txt";
  const std::string command = "pdftotext -q '" + file.string() + "' '" + out.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<std::string> pages;
  std::string page;
  for (char c : file_bytes(out)) {
    if (c != '\f') {
      page += c;
      continue;
    }
    pages.push_back(std::move(page));
    page.clear();
  }
  return pages;
}

class WordAndWatermarks : public WindowedWorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    return {.environment = {{"KELVOR_STANDIN_CALL_LOG", call_log_.string()}}};
  }

  // Sets a select box to `value` as a user's choice does.
  void choose(const std::string& css, const std::string& value) {
    WORKBENCH_ASSERT_OK(page_->wait_for(css));
    auto chosen =
        page_->evaluate("const s = document.querySelector('" + css + "'); s.value = '" + value +
                        "'; s.dispatchEvent(new Event('change', { bubbles: true }));"
                        " return s.value;");
    WORKBENCH_ASSERT_OK(chosen);
    ASSERT_EQ(*chosen, value);
  }

  // Saves the document as `target`, after the sign-in that writing a file asks for.
  void save_as_after_sign_in(const fs::path& target) {
    auto before = visible_windows(program_);
    WORKBENCH_ASSERT_OK(before);
    click(R"([data-action="save-as"]:not([disabled]))");
    ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
    WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *before, target));
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status^="已保存"])"));
  }

  // Starts `program` with `file` open and waits for its first page.
  void open(const fs::path& program, const fs::path& file) {
    ASSERT_NO_FATAL_FAILURE(start(program, {file.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  }

  // The engine's calls of `method` ("ConversionService/StartConversion"), one JSON line each.
  std::vector<std::string> engine_calls(const std::string& method) {
    return logged_engine_calls(call_log_, "kelvor.sidecar.v2." + method);
  }

  const fs::path call_log_ = root_ / "engine calls.jsonl";
};

TEST_F(WordAndWatermarks, PagesExportedToWordAreSavedAsTheEngineMadeThemAndFollowAWordStyle) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  ASSERT_NO_FATAL_FAILURE(open(wendle::build_paths::wendle_program(), document_));

  click(R"([data-action="export-word"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="word-export"])"));
  click(R"([data-word-mode="reflow"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="word-style"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "word-export-dialog"));

  // The whole document, keeping its layout: the engine's task runs to its end, its file listed.
  click(R"([data-word-mode="preserve"])");
  click(R"([data-action="word-start"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-word-stage="ready"] [data-word-file])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "word-export-ready"));
  const auto starts = engine_calls("ConversionService/StartConversion");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_NE(starts[0].find(R"("pages":{"items":[1,2,3]})"), std::string::npos) << starts[0];
  EXPECT_NE(starts[0].find(R"("mode":"preserve")"), std::string::npos) << starts[0];

  // Saving asks for the account first, then where; the file holds the engine's bytes.
  const fs::path saved = root_ / "out" / "converted.docx";
  auto before = visible_windows(program_);
  WORKBENCH_ASSERT_OK(before);
  click(R"([data-action="word-save"]:not([disabled]))");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *before, saved));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-word-file][data-word-saved="true"])"));
  const auto report = standin_test::word_report(saved, document_, 1, 3);
  ASSERT_TRUE(report.is_object()) << "python-docx could not open " << saved;
  EXPECT_GE(report["similarity"].get<double>(), 0.9) << report.dump();

  // Again, re-flowing the text in the styles of a Word file the user picks.
  const fs::path style = root_ / "house style.docx";
  std::ofstream(style, std::ios::binary) << test::style_reference_docx(root_);
  click(R"([data-action="word-again"])");
  click(R"([data-word-mode="reflow"])");
  ASSERT_NO_FATAL_FAILURE(answer_dialog_of(R"([data-action="word-style"])", style, true));
  const std::string style_id = "style-" + base::sha256_hex(file_bytes(style)).substr(0, 16);
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-word-style=")" + style_id + R"("])"));
  click(R"([data-word-pages="current"])");
  click(R"([data-action="word-start"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-word-stage="ready"] [data-word-file])"));
  const auto restarts = engine_calls("ConversionService/StartConversion");
  ASSERT_EQ(restarts.size(), 2u);
  EXPECT_NE(restarts[1].find(R"("styleId":")" + style_id + "\""), std::string::npos) << restarts[1];
  EXPECT_NE(restarts[1].find(R"("pages":{"items":[1]})"), std::string::npos) << restarts[1];
  click(R"([data-dialog="word-export"] [data-action="word-close"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="word-export"])"));
}

// A conversion the engine takes its time over: its task tells its record at stage "parsing",
// then stays silent for a minute, and its status says "parsing" until it is cancelled. From the
// third start on, the record itself comes only after three seconds.
class SlowWordConversion : public WordAndWatermarks {
 protected:
  WorkbenchOptions options() override {
    const base::JsonValue record = {{"schemaVersion", 1},
                                    {"taskId", "conversion-slow"},
                                    {"outputSetId", "output-set-slow"},
                                    {"format", "word"},
                                    {"mode", "preserve"},
                                    {"artifactRevisionId", "revision-1-1"},
                                    {"sourceSha256", std::string(64, '0')},
                                    {"selectedPages", {{"items", {1, 2, 3}}}},
                                    {"stage", "parsing"},
                                    {"generation", "pending"},
                                    {"exportStatus", "not_exported"},
                                    {"files", base::JsonValue::object()},
                                    {"expiresInSeconds", 600},
                                    {"reasonCode", {{"case1", base::JsonValue::object()}}}};
    const base::JsonValue task = {{"events",
                                   {{{"event", {{"progress", {{"stage", "parsing"}}}}}},
                                    {{"event", {{"conversion", record}}}},
                                    {{"pauseMs", 60000}},
                                    {{"event", {{"status", {{"state", "TASK_CANCELLED"}}}}}}}}};
    // The third start's record comes only after a while, so that the user leaves before it.
    const base::JsonValue late_task = {{"events",
                                        {{{"event", {{"progress", {{"stage", "parsing"}}}}}},
                                         {{"pauseMs", 3000}},
                                         {{"event", {{"conversion", record}}}},
                                         {{"pauseMs", 60000}}}}};
    // The engine keeps only the conversions it runs itself: the scripted one's cancel is
    // scripted too.
    base::JsonValue cancelled = record;
    cancelled["stage"] = "cancelled";
    cancelled["generation"] = "failed";
    const base::JsonValue methods = {
        {"/kelvor.sidecar.v2.ConversionService/StartConversion",
         {{{"calls", 2}, {"task", task}}, {{"task", late_task}}}},
        {"/kelvor.sidecar.v2.ConversionService/GetConversion", {{{"reply", record}}}},
        {"/kelvor.sidecar.v2.ConversionService/CancelConversion", {{{"reply", cancelled}}}}};
    std::ofstream(script_) << base::JsonValue{{"methods", methods}}.dump();
    WorkbenchOptions chosen = WordAndWatermarks::options();
    chosen.environment.push_back({"KELVOR_STANDIN_SCRIPT", script_.string()});
    return chosen;
  }

  const fs::path script_ = root_ / "engine script.json";
};

TEST_F(SlowWordConversion, AConversionIsStoppedByTheUserAndByClosingTheDialog) {
  ASSERT_NO_FATAL_FAILURE(open(wendle::build_paths::wendle_program(), document_));
  click(R"([data-action="export-word"]:not([disabled]))");
  click(R"([data-action="word-start"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-word-stage="parsing"][data-word-task="conversion-slow"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "word-export-running"));
  click(R"([data-action="word-cancel"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-word-stage="cancelled"])"));
  ASSERT_EQ(engine_calls("ConversionService/CancelConversion").size(), 1u);

  // Closed while the task runs, the dialog stops the task too.
  click(R"([data-action="word-again"])");
  click(R"([data-action="word-start"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-word-stage="parsing"][data-word-task="conversion-slow"])"));
  WORKBENCH_ASSERT_OK(page_->evaluate(
      "window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })); return null;"));
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="word-export"])"));
  std::size_t cancels = 0;
  for (int i = 0; i < 100 && cancels < 2; ++i) {
    cancels = engine_calls("ConversionService/CancelConversion").size();
    if (cancels < 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(cancels, 2u);
  EXPECT_EQ(engine_calls("ConversionService/StartConversion").size(), 2u);

  // Stopped before the engine has named the task, the dialog goes at once; the task the late
  // answer names is cancelled then.
  click(R"([data-action="export-word"]:not([disabled]))");
  click(R"([data-action="word-start"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="word-export"] [data-word-task=""])"));
  click(R"([data-action="word-cancel"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="word-export"])"));
  EXPECT_EQ(engine_calls("ConversionService/CancelConversion").size(), 2u)
      << "the dialog waited for the start";
  for (int i = 0; i < 200 && cancels < 3; ++i) {
    cancels = engine_calls("ConversionService/CancelConversion").size();
    if (cancels < 3) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(cancels, 3u);
}

TEST_F(WordAndWatermarks, AWatermarkPreviewedAndAppliedIsOnTheChosenPagesOfTheSavedDocument) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  ASSERT_NO_FATAL_FAILURE(open(wendle::build_paths::wendle_program(), document_));

  click(R"([data-action="watermarks"])");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-watermark-pane] [data-action="watermark-preview"])"));
  // The product's pane adds watermarks only: the removal workspace is not built into it.
  EXPECT_FALSE(page_->find("[data-watermark-tool]"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "watermark-pane"));

  auto text = page_->wait_for(R"([data-wm-field="text"])");
  WORKBENCH_ASSERT_OK(text);
  WORKBENCH_ASSERT_OK(page_->replace_text(*text, "CONFIDENTIAL"));
  ASSERT_NO_FATAL_FAILURE(choose(R"([data-wm-field="pages"])", "odd"));

  // The style kept as a template, and the template deleted again.
  auto name = page_->wait_for(R"([aria-label="模板名称"])");
  WORKBENCH_ASSERT_OK(name);
  WORKBENCH_ASSERT_OK(page_->replace_text(*name, "机密"));
  click(R"([data-action="watermark-template-save"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-wm-field="template"] option:nth-child(2))"));
  EXPECT_EQ(text_of(R"([data-wm-field="template"] option:nth-child(2))"), "机密");
  auto template_id = page_->evaluate(
      R"(return document.querySelector('[data-wm-field="template"] option:nth-child(2)').value;)");
  WORKBENCH_ASSERT_OK(template_id);
  ASSERT_TRUE(template_id->is_string());
  ASSERT_NO_FATAL_FAILURE(choose(R"([data-wm-field="template"])", template_id->get<std::string>()));
  click(R"([data-action="watermark-template-delete"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-wm-field="template"] option:nth-child(2))"));
  click(R"([data-wm-choice="layout:tile"])");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "watermark-pane-tiled"));
  click(R"([data-wm-choice="layout:single"])");
  click(R"([data-action="watermark-preview"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-watermark-preview]"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kPreviewDrawn));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "watermark-preview"));
  click(R"([data-action="watermark-apply"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-watermark-pane]"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status="已添加水印。"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="undo"]:not([disabled]))"));

  const fs::path saved = root_ / "out" / "marked.pdf";
  ASSERT_NO_FATAL_FAILURE(save_as_after_sign_in(saved));
  // The mark is drawn across the page, so its letters are looked for in the pages' contents.
  const auto contents = workbench_page_contents(saved);
  ASSERT_EQ(contents.size(), 3u);
  EXPECT_NE(contents[0].find("(CONFIDENTIAL)"), std::string::npos) << contents[0];
  EXPECT_EQ(contents[1].find("(CONFIDENTIAL)"), std::string::npos) << contents[1];
  EXPECT_NE(contents[2].find("(CONFIDENTIAL)"), std::string::npos) << contents[2];
  EXPECT_NE(page_texts(saved).at(1).find("Second page"), std::string::npos);
}

TEST_F(WordAndWatermarks, OfTwoMarksFoundOneIsKeptAndTheOtherRemovedAfterItsPreview) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  const fs::path file = root_ / "drafts.pdf";
  std::ofstream(file, std::ios::binary)
      << watermarked_pdf({"First draft", "Second draft"}, "DRAFT");
  ASSERT_NO_FATAL_FAILURE(open(wendle::build_paths::all_screens_program(), file));

  click(R"([data-action="watermarks"])");
  click(R"([data-watermark-tool="remove"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-watermark-removal])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "removal-workspace"));
  click(R"([data-action="removal-analyse"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-removal-total="2"])"));

  // The mark on the first page as the sample: the engine finds the one like it on the second.
  click(R"([data-candidate]:first-child input[type="checkbox"])");
  click(R"([data-action="removal-sample"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-removal-draft]"));
  click(R"([data-action="removal-find-similar"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-removal-similar]"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-candidate].chosen:nth-child(2))"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "removal-candidates"));

  // The second page's mark is kept: only the first is removed.
  click(R"([data-candidate]:nth-child(2) [data-action="removal-keep"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-candidate]:nth-child(2) [aria-pressed="true"])"));
  click(R"([data-action="removal-prepare"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-removal-preview]"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kPreviewDrawn));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "removal-preview"));
  click(R"([data-action="removal-apply"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status^="已去除 1 处水印"])"));

  const fs::path saved = root_ / "out" / "cleaned.pdf";
  ASSERT_NO_FATAL_FAILURE(save_as_after_sign_in(saved));
  const auto pages = page_texts(saved);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].find("DRAFT"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("First draft"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("DRAFT"), std::string::npos) << pages[1];
  const auto commits = engine_calls("WatermarkService/Commit");
  ASSERT_EQ(commits.size(), 1u);
  // The confirmation token travels, but never into a log.
  EXPECT_NE(commits[0].find(R"("confirmationToken":"[redacted]")"), std::string::npos)
      << commits[0];
}

}  // namespace
}  // namespace wendle::ui::testing
