// What a user sees when a step fails, in the real program's window at its smallest size, on the
// gnuplot manual: a refused preview offers its problem report and says why in the status line,
// which a later step that succeeds clears; a save into a folder nobody may write to says why in
// Chinese (never the error's code) and loses nothing, so a save elsewhere then succeeds; and
// "已保存" goes once a change is pending again.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "desktop_player.hpp"
#include "platform/spawning_thread.hpp"
#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/run_tool.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStatus = "[data-status]";
constexpr const char* kReport = R"([data-dialog="problem-report"])";

class WorkbenchFailures : public WindowedWorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    // The first page preview the engine is asked for fails as the engine's own operation.
    const base::JsonValue refusal = {
        {"code", 3},
        {"message", "refused"},
        {"errorDetail", {{"reasonCode", "editor_document_too_large"}}}};
    const base::JsonValue methods = {
        {"/kelvor.sidecar.v2.PageService/Preview", {{{"calls", 1}, {"status", refusal}}}}};
    std::ofstream(script_) << base::JsonValue{{"methods", methods}}.dump();
    return {.environment = {{"KELVOR_STANDIN_SCRIPT", script_.string()}}};
  }

  // A copy of the manual opened with the program; waits for its first page.
  void start_on_the_manual() {
    auto manual = shipped_pdf(kGnuplotManual);
    if (!manual) GTEST_SKIP() << manual.error().detail;
    fs::copy_file(*manual, root_ / "gnuplot.pdf");
    ASSERT_NO_FATAL_FAILURE(
        start(wendle::build_paths::wendle_program(), {(root_ / "gnuplot.pdf").string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  }

  // The text the user reads in the element `css`: what is drawn, a closed fold left out.
  std::string shown_text(const std::string& css) {
    if (!page_->wait_for(css)) return "(not shown)";
    auto text = page_->evaluate("return document.querySelector('" + css + "').innerText;");
    return text && text->is_string() ? text->get<std::string>() : "";
  }

  // What `tool` (in /usr/bin) prints when run with `arguments`, or why it failed.
  std::string tool_output(const std::string& tool, std::vector<std::string> arguments) {
    const fs::path output = root_ / (tool + ".log");
    const bool ran = test::run_tool("/usr/bin/" + tool, std::move(arguments), output);
    std::ifstream file(output);
    const std::string printed{std::istreambuf_iterator<char>(file), {}};
    return ran ? printed : tool + " failed: " + printed;
  }

  // Turns the first page, shown as a candidate (the engine's first preview is refused here).
  void rotate_first_page() { click(R"([data-action="page-rotate"]:not([disabled]))"); }

  const fs::path script_ = root_ / "engine script.json";
};

TEST_F(WorkbenchFailures, ARefusedPreviewOffersItsReportAndItsErrorGoesOnceALaterStepSucceeds) {
  ASSERT_NO_FATAL_FAILURE(start_on_the_manual());
  rotate_first_page();
  WORKBENCH_ASSERT_OK(page_->wait_for(kReport, std::chrono::seconds(30)));
  EXPECT_EQ(shown_text(std::string(kReport) + " .dialog-title"), "预览失败");
  const std::string reason = shown_text("[data-problem-reason]");
  EXPECT_NE(reason.find("文档过大，无法处理"), std::string::npos) << reason;
  EXPECT_EQ(shown_text(kReport).find("editor_"), std::string::npos) << shown_text(kReport);
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"(.statusline-message.error[data-status="文档过大，无法处理"])"));

  // The report closed, the same step again succeeds: the error no longer stands in the status line.
  click(std::string(kReport) + " button:not([data-action])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(kReport));
  rotate_first_page();
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])", std::chrono::seconds(30)));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status=""])"));
  EXPECT_FALSE(page_->find(".statusline-message.error"));
}

// Takes from the processes this test starts from now on (the driver, and so the program and its
// engine) the capabilities that let root write into a folder whose mode forbids it: without them
// a folder of mode 0555 is read-only to root as well. Children are all created on the spawning
// thread, whose capability bounding set they inherit; the test's own threads keep theirs, and
// under CTest each test runs in a process of its own. Whether the folder is now read-only to them.
bool folders_obey_their_modes_in_children() {
  if (::geteuid() != 0) return true;
  bool dropped = false;
  auto ran = platform::run_on_spawning_thread([&] {
    dropped = ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
              ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
  });
  return ran && dropped;
}

class ReadOnlyFolderSave : public WorkbenchFailures {
 protected:
  // Page previews succeed here.
  WorkbenchOptions options() override { return {}; }

  void SetUp() override {
    if (!folders_obey_their_modes_in_children())
      GTEST_SKIP() << "root's capabilities cannot be taken from the program";
    WorkbenchFailures::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
    fs::create_directory(locked_);
    fs::permissions(locked_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
  }

  void TearDown() override {
    std::error_code ignored;
    fs::permissions(locked_, fs::perms::owner_all, fs::perm_options::add, ignored);
    WorkbenchFailures::TearDown();
  }

  const fs::path locked_ = root_ / "read-only folder";
};

TEST_F(ReadOnlyFolderSave, SaysWhyInChineseKeepsTheChangeAndSavesElsewhere) {
  const DisplayKeyboard keyboard;
  ASSERT_NO_FATAL_FAILURE(start_on_the_manual());
  const std::string before = shown_revision(*page_);
  rotate_first_page();
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])", std::chrono::seconds(30)));
  click(R"([data-action="page-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));
  const std::string turned = shown_revision(*page_);

  // Saved into the read-only folder: the box says why in the user's words, never the code.
  auto windows = visible_windows(program_);
  WORKBENCH_ASSERT_OK(windows);
  click(R"([data-action="save-as"]:not([disabled]))");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *windows, locked_ / "gnuplot saved.pdf"));
  auto report = page_->wait_for(kReport, std::chrono::seconds(30));
  ASSERT_TRUE(report) << text_of(kStatus) << "; files in the folder: "
                      << std::distance(fs::directory_iterator(locked_), {});
  EXPECT_EQ(shown_text(std::string(kReport) + " .dialog-title"), "保存失败");
  const std::string reason = shown_text("[data-problem-reason]");
  EXPECT_NE(reason.find("无法写入保存的文件夹，请检查权限或磁盘空间"), std::string::npos) << reason;
  const std::string box = shown_text(kReport);
  EXPECT_EQ(box.find("editor_export_temp_create_failed"), std::string::npos) << box;
  EXPECT_TRUE(fs::is_empty(locked_));

  // Nothing is lost: the document is still open, its change still waiting to be saved.
  click(std::string(kReport) + " button:not([data-action])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(kReport));
  EXPECT_EQ(shown_revision(*page_), turned);
  auto dirty = page_->evaluate("return document.querySelectorAll('.tabbar-dirty').length;");
  WORKBENCH_ASSERT_OK(dirty);
  EXPECT_EQ(*dirty, 1);

  // Saved elsewhere, it is whole and holds the turned page.
  const fs::path saved = root_ / "out" / "gnuplot saved.pdf";
  ASSERT_NO_FATAL_FAILURE(answer_dialog_of(R"([data-action="save-as"]:not([disabled]))", saved));
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-status="已保存：gnuplot saved.pdf"])", std::chrono::seconds(30)));
  const std::string checked = tool_output("qpdf", {"--check", saved.string()});
  EXPECT_NE(checked.find("No syntax or stream encoding errors"), std::string::npos) << checked;
  const std::string text =
      tool_output("pdftotext", {"-q", "-f", "1", "-l", "1", saved.string(), "-"});
  EXPECT_NE(text.find("An Interactive Plotting Program"), std::string::npos) << text;
  const std::string info = tool_output("pdfinfo", {"-f", "1", "-l", "1", saved.string()});
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page +1 rot: +90\n)"))) << info;

  // "已保存" stands only while nothing is pending: a page turned again, it goes.
  rotate_first_page();
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])", std::chrono::seconds(30)));
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-status^="已保存"])"));
}

}  // namespace
}  // namespace wendle::ui::testing
