// The habits of desktop users, in the real program's window at its smallest size (960 x 680)
// under the test display: signing in and out and the other pages of the account screen, the
// update offer and its download, saving an opened file where it came from, closing tabs and the
// window with unsaved work, and the keys. Every new screen is kept as a picture in the build
// folder's screenshots/ and checked for controls that stick out or lie over one another.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "desktop_player.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/folder_files.hpp"
#include "text_pdf.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// Finds the page view's scroller the way a person's eye does: the scrolling box of the pages.
constexpr const char* kHabitsScrollTop = R"(
  const root = document.querySelector('.workspace-pageview');
  const boxes = root ? [root, ...root.querySelectorAll('*')] : [];
  const scroller = boxes.find((e) => /(auto|scroll)/.test(getComputedStyle(e).overflowY) &&
                                     e.scrollHeight > e.clientHeight);
  return scroller ? scroller.scrollTop : -1;
)";

// Whether `holds()` comes true within `within`, asked every 50 ms: the page takes a moment to
// answer a key, and a long one on a busy machine.
template <class Predicate>
bool habits_eventually(Predicate holds,
                       std::chrono::milliseconds within = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Whether `pid` has ended (gone, or a zombie its parent has not reaped yet) within `within`.
bool habits_program_ended(pid_t pid, std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z')
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

class DesktopHabits : public WindowedWorkbenchTest {
 protected:
  // A browser in place of the desktop's: the link opener on PATH writes down what it was asked
  // to open.
  WorkbenchOptions options() override {
    return {.environment = {{"PATH", path_with_link_recorder(root_ / "bin", opened_links_)}}};
  }

  // Starts the program with `files` and sizes its window as small as it may be.
  void start(const std::vector<std::string>& files) {
    ASSERT_NO_FATAL_FAILURE(
        WindowedWorkbenchTest::start(wendle::build_paths::wendle_program(), files));
    auto window = sole_window(program_);
    WORKBENCH_ASSERT_OK(window);
    main_window_ = *window;
  }

  // Selects the text unit that reads `unit` (on the page shown), types `text` over it, previews
  // and commits it.
  void edit_unit(const std::string& unit, const std::string& text) {
    click(R"([data-text-unit-id][title=")" + unit + R"("])");
    auto editor = page_->wait_for("textarea[data-text-editor]");
    WORKBENCH_ASSERT_OK(editor);
    WORKBENCH_ASSERT_OK(page_->replace_text(*editor, text));
    click(R"([data-action="text-preview"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
    click(R"([data-action="text-commit"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-preview-shown="true"])"));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn));
  }

  const fs::path opened_links_ = root_ / "opened links.txt";
  std::string main_window_;
};

TEST_F(DesktopHabits, SignsInAndOutOnTheAccountScreenAndKeepsTheSettings) {
  ASSERT_NO_FATAL_FAILURE(start({}));
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-action="settings"] [data-account-state="signed-out"])"));
  click(R"([data-action="settings"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(.settings-account[data-account-state="signed-out"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "settings-account-signed-out"));

  // The sign-in shows a real QR picture, and the account once its code is scanned.
  click(R"([data-action="sign-in"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="sign-in"] img[data-qr])"));
  auto qr_width = page_->evaluate("return document.querySelector('img[data-qr]').naturalWidth;");
  WORKBENCH_ASSERT_OK(qr_width);
  EXPECT_GT(qr_width->get<int>(), 100);
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "sign-in"));
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(.settings-account[data-account-state="signed-in"])"));
  EXPECT_EQ(text_of("[data-account-name]"), "Stand-in user 1");
  WORKBENCH_ASSERT_OK(page_->find(R"([data-action="settings"] .toolbar-account.signed-in)"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "settings-account-signed-in"));

  // A problem remembered from a failed save is offered on the report page and sent from there.
  auto remembered = session_->execute_async(R"(
    const done = arguments[arguments.length - 1];
    const input = { id: '7f0c1a52-3b1e-4c4e-9a51-0c7b0e2f9d10', stage: 'export',
                    details: '保存失败\n文件：three pages.pdf\n错误：editor_export_write_failed' };
    window.webkit.messageHandlers.wendle.postMessage({ command: 'report_remember',
                                                       payload: { input } })
      .catch((e) => JSON.parse(e.message)).then(done, (e) => done(String(e)));)");
  WORKBENCH_ASSERT_OK(remembered);
  EXPECT_EQ(*remembered, base::JsonValue({{"json", nullptr}}));
  click(R"([data-settings-page="report"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-report-details]"));
  click(R"([data-action="report-submit"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-report-state="sent"])"));
  EXPECT_NE(text_of(R"([data-report-state="sent"])").find("7f0c1a52-3b1e-4c4e-9a51-0c7b0e2f9d10"),
            std::string::npos);
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "settings-report"));

  // Usage statistics switched off are written to the settings file; the default application
  // is answered (this desktop has no default for PDF files registered to Wendle).
  click(R"([data-settings-page="general"])");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"(input[data-setting="telemetry"]:checked:not([disabled]))"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-default-pdf]:not([data-default-pdf="checking"]))"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "settings-general"));
  click(R"(input[data-setting="telemetry"])");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"(input[data-setting="telemetry"]:not(:checked):not([disabled]))"));
  EXPECT_EQ(test::file_contents(root_ / "data" / "com.velmora.orvane.wendle" / "telemetry" /
                                "settings.json"),
            R"({"enabled":false})");

  // Signing out shows on the account page and on the toolbar.
  click(R"([data-settings-page="account"])");
  click(R"([data-action="sign-out"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(.settings-account[data-account-state="signed-out"])"));
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-action="settings"] [data-account-state="signed-out"])"));
  click(R"([data-action="settings-close"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="settings"])"));
}

TEST_F(DesktopHabits, OffersAnUpgradeAtStartOpensItsDownloadAndOnACheckOnRequest) {
  const base::JsonValue upgrade = {
      {"code", 0},
      {"data",
       {{"is_upgrade", true},
        {"upgrade",
         {{"version", "4.3.0"},
          {"version_num", 40300},
          {"bundle", "com.velmora.brannock"},
          {"download_url", "https://download.invalid/wendle-4.3.0.deb"},
          {"prompt", "修复了保存时的问题。\n新增账户与设置页面。"},
          {"force", false}}}}}};
  // The check at start finds the upgrade; the next one answers as the maker does by default.
  ASSERT_TRUE(maker_->script({{"/api/sdk-version/check", {{{"json", upgrade}}}}}));
  ASSERT_NO_FATAL_FAILURE(start({}));

  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="update"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "update-offer"));
  click(R"([data-dialog="update"] [data-action="update-download"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-update-opened]"));
  EXPECT_EQ(test::file_contents(opened_links_), "https://download.invalid/wendle-4.3.0.deb\n");
  click(R"([data-action="update-later"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="update"])"));

  click(R"([data-action="settings"])");
  click(R"([data-settings-page="update"])");
  EXPECT_EQ(text_of("[data-current-version]"), "4.2.1");
  click(R"([data-action="update-check"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-update-state="done"] .settings-ok)"));
  EXPECT_EQ(text_of(".settings-update-result"), "已是最新版本。");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "settings-update"));

  // A check the user asks for that finds an optional upgrade offers it as the one at start did.
  ASSERT_TRUE(maker_->script({{"/api/sdk-version/check", {{{"json", upgrade}}}}}));
  click(R"([data-action="update-check"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="update"] [data-action="update-later"])"));
  click(R"([data-dialog="update"] [data-action="update-later"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="update"])"));
}

TEST_F(DesktopHabits, SavesAnOpenedFileToItsOwnFolderThenInPlaceWhenItsTabCloses) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  const fs::path reports = root_ / "reports" / "same.pdf";
  const fs::path drafts = root_ / "drafts" / "same.pdf";
  fs::create_directory(reports.parent_path());
  fs::create_directory(drafts.parent_path());
  std::ofstream(reports, std::ios::binary) << text_pdf({"Quarterly report", "Second page"});
  std::ofstream(drafts, std::ios::binary) << text_pdf({"Draft notes", "Second page"});
  const auto original = workbench_page_contents(reports);
  ASSERT_NO_FATAL_FAILURE(start({reports.string(), drafts.string()}));

  // Two tabs of one name: their tooltips are the paths, and their folders tell them apart.
  const std::string reports_tab = R"([role="tab"][title=")" + reports.string() + R"("])";
  WORKBENCH_ASSERT_OK(page_->wait_for(reports_tab + " .tabbar-folder"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([role="tab"][title=")" + drafts.string() + R"("])"));
  EXPECT_EQ(text_of(reports_tab + " .tabbar-folder"), "reports");
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "tabs-of-one-name"));

  click(reports_tab);
  ASSERT_NO_FATAL_FAILURE(edit_unit("Quarterly report", "Annual report"));

  // The first save asks where, proposing the opened file itself: taking the proposal writes the
  // file in place, once the sign-in that a signed-out save asks for is done.
  auto before = visible_windows(program_);
  WORKBENCH_ASSERT_OK(before);
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"ctrl+s"}));
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(accept_proposed_save(program_, *before));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status="已保存：same.pdf"])"));
  const auto first_save = workbench_page_contents(reports);
  ASSERT_EQ(first_save.size(), 2u);
  EXPECT_NE(first_save[0], original[0]);
  EXPECT_EQ(first_save[0].find("(Quarterly report)"), std::string::npos) << first_save[0];
  EXPECT_NE(workbench_page_contents(drafts)[0].find("(Draft notes)"), std::string::npos);

  // A later edit makes "saved" untrue; closing the tab then offers to save, which now goes to
  // the same file without asking where.
  ASSERT_NO_FATAL_FAILURE(edit_unit("Annual report", "Final report"));
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-status^="已保存"])"));
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"ctrl+w"}));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="close-dirty"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "close-dirty-tab"));
  click(R"([data-action="save-close"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(reports_tab));
  auto windows = visible_windows(program_);
  WORKBENCH_ASSERT_OK(windows);
  EXPECT_EQ(windows->size(), 1u) << "a dialog asked where to save a file saved before";
  EXPECT_NE(workbench_page_contents(reports)[0], first_save[0]);
}

TEST_F(DesktopHabits, ClosingTheWindowWithUnsavedWorkAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(start({document_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  ASSERT_NO_FATAL_FAILURE(edit_unit("Hello Wendle", "Goodbye Wendle"));

  WORKBENCH_ASSERT_OK(ask_window_to_close(main_window_));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="close-window"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "close-window"));
  click(R"([data-action="confirm-cancel"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="close-window"])"));
  EXPECT_FALSE(habits_program_ended(program_, std::chrono::seconds(1)));

  WORKBENCH_ASSERT_OK(ask_window_to_close(main_window_));
  auto discard = page_->wait_for(R"([data-action="discard-close"])");
  WORKBENCH_ASSERT_OK(discard);
  // The click ends the program, so the driver may not get to answer it.
  (void)page_->click(*discard);
  EXPECT_TRUE(habits_program_ended(program_, std::chrono::seconds(15)));
  EXPECT_TRUE(fs::exists(document_));
}

TEST_F(DesktopHabits, TheKeysWorkWithoutAClickFirst) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can press the keys";
  const DisplayKeyboard keyboard;
  const fs::path second = root_ / "second.pdf";
  std::ofstream(second, std::ios::binary) << text_pdf({"Another", "file", "here"});
  ASSERT_NO_FATAL_FAILURE(start({document_.string(), second.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([role="tab"]:nth-child(2)[aria-selected="true"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));

  // Every toolbar button's tooltip names its key.
  auto unnamed = page_->evaluate(R"(
    return [...document.querySelectorAll('.toolbar-button')]
      .filter((b) => !/（.+）$/.test(b.dataset.tip ?? '')).map((b) => b.getAttribute('aria-label'));)");
  WORKBENCH_ASSERT_OK(unnamed);
  EXPECT_EQ(*unnamed, base::JsonValue::array());

  // The page and arrow keys scroll the pages with nothing clicked.
  const auto scroll_top = [&] {
    auto top = page_->evaluate(kHabitsScrollTop);
    return top && top->is_number() ? top->get<double>() : -2.0;
  };
  EXPECT_EQ(scroll_top(), 0.0);
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"Next"}));
  EXPECT_TRUE(habits_eventually([&] { return scroll_top() > 300.0; })) << scroll_top();
  const double paged = scroll_top();
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"Down"}));
  EXPECT_TRUE(habits_eventually([&] { return std::abs(scroll_top() - (paged + 40.0)) < 1.0; }))
      << scroll_top() << " after " << paged;
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"Prior"}));
  EXPECT_TRUE(habits_eventually([&] { return scroll_top() < paged; })) << scroll_top();

  // Ctrl+F puts the cursor in the search box.
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"ctrl+f"}));
  EXPECT_TRUE(habits_eventually([&] {
    auto focused = page_->evaluate("return document.activeElement?.type ?? null;");
    return focused && *focused == "search";
  }));

  // Ctrl+Tab and Ctrl+Shift+Tab go round the tabs, Ctrl+W closes the shown one.
  const auto shows = [&](const std::string& name) {
    return habits_eventually(
        [&] { return text_of(R"([role="tab"][aria-selected="true"] .tabbar-name)") == name; });
  };
  EXPECT_TRUE(shows("second.pdf"));
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"ctrl+Tab"}));
  EXPECT_TRUE(shows("three pages.pdf"));
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"ctrl+shift+Tab"}));
  EXPECT_TRUE(shows("second.pdf"));
  WORKBENCH_ASSERT_OK(press_keys(main_window_, {"ctrl+w"}));
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([role="tab"][title$="second.pdf"])"));
  EXPECT_TRUE(shows("three pages.pdf"));

  // With nothing unsaved, closing the window asks nothing.
  WORKBENCH_ASSERT_OK(ask_window_to_close(main_window_));
  EXPECT_TRUE(habits_program_ended(program_, std::chrono::seconds(15)));
}

}  // namespace
}  // namespace wendle::ui::testing
