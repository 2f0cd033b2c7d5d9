// Find and replace in the real program's window under the test display, on pages cut from a real
// manual (the gnuplot manual, package gnuplot-doc): Ctrl+H shows it, a whole word is replaced
// everywhere in one commit, one undo takes every replacement back and one redo brings them all
// again, and the saved file holds the new word and not the old one, as pdftotext and qpdf read it;
// a word of more units than one source text check takes is checked in batches and written by one
// preview, as the engine's call log shows. A candidate shown when the program is killed is offered
// at the next start and restored; a common word's matches exist as elements only in view.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "command_output.hpp"
#include "desktop_player.hpp"
#include "long_pdf.hpp"
#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// How often `word` stands as a whole word in the text pdftotext reads from `pdf`.
std::size_t words_in(const fs::path& pdf, const std::string& word) {
  const std::string text = output_of("pdftotext -q " + quoted(pdf) + " -");
  const std::regex whole("\\b" + word + "\\b");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), whole), std::sregex_iterator()));
}

class FindAndReplace : public WindowedWorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    return {.environment = {{"KELVOR_STANDIN_CALL_LOG", calls_.string()}}};
  }

  void SetUp() override {
    WindowedWorkbenchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can press the keys";
    auto manual = shipped_pdf(kGnuplotManual);
    WORKBENCH_ASSERT_OK(manual);
    WORKBENCH_ASSERT_OK(write_long_pdf(*manual, 3, manual_, false));
  }

  // The committed revision the window shows, written to `name` in the test folder.
  fs::path committed(const std::string& name) {
    const fs::path pdf = root_ / name;
    EXPECT_TRUE(write_committed_pdf(*session_, pdf));
    return pdf;
  }

  // Undoes or redoes through the toolbar and waits for the document to move.
  void step(const std::string& action) {
    const std::string before = shown_revision(*page_);
    click(R"([data-action=")" + action + R"("]:not([disabled]))");
    WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));
  }

  // Types the query, searches, and waits for the matches to be listed.
  void search(const std::string& find, const std::string& replacement, bool match_case,
              bool whole_word) {
    WORKBENCH_ASSERT_OK(type_into(*page_, R"(.replace-panel input[name="find"])", find));
    WORKBENCH_ASSERT_OK(
        type_into(*page_, R"(.replace-panel input[name="replacement"])", replacement));
    if (match_case) click(R"(.replace-panel input[name="matchCase"])");
    if (whole_word) click(R"(.replace-panel input[name="wholeWord"])");
    click(R"([data-action="replace-search"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for(R"(.replace-panel[data-step="found"] [data-match-count])",
                                        std::chrono::seconds(60)));
  }

  // Opens the manual and shows "replace all" of the word "options" by "choices" as a candidate,
  // which the web view keeps as a draft.
  void show_replacing_every_option() {
    ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual_.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
    click(R"([data-panel="replace"])");
    ASSERT_NO_FATAL_FAILURE(search("options", "choices", false, true));
    click(R"([data-action="replace-all"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for("[data-candidate]", std::chrono::seconds(60)));
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
    EXPECT_EQ(replace_drafts(), 1);
  }

  // Saves the document as `name` through the dialog, and checks that the file holds `count` of
  // `written` and none of `replaced`, and that qpdf finds it sound.
  void save_and_check(const std::string& name, const std::string& written,
                      const std::string& replaced, std::size_t count) {
    const fs::path saved = root_ / "out" / name;
    fs::create_directories(saved.parent_path());
    auto before = visible_windows(program_);
    WORKBENCH_ASSERT_OK(before);
    click(R"([data-action="save-as"]:not([disabled]))");
    ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
    WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *before, saved));
    WORKBENCH_ASSERT_OK(
        page_->wait_for(R"([data-status="已保存：)" + saved.filename().string() + R"("])",
                        std::chrono::seconds(30)));
    EXPECT_EQ(words_in(saved, written), count);
    EXPECT_EQ(words_in(saved, replaced), 0u);
    EXPECT_NE(output_of("qpdf --check " + quoted(saved) + " 2>&1").find("No syntax or stream"),
              std::string::npos);
  }

  // How many operations each logged call of `method` carried, in the order of the calls.
  std::vector<std::size_t> operations_of(const std::string& method) {
    std::vector<std::size_t> counts;
    for (const auto& line : logged_engine_calls(calls_, method)) {
      const auto call = nlohmann::json::parse(line, nullptr, false);
      const auto* request =
          call.is_object() && call.contains("request") ? &call["request"] : nullptr;
      const auto* command =
          request && request->contains("command") ? &(*request)["command"] : request;
      auto list = command && command->contains("operations") ? (*command)["operations"]
                                                             : nlohmann::json::array();
      // The preview's list comes wrapped, the checks' bare.
      if (list.is_object() && list.contains("items")) list = list["items"];
      counts.push_back(list.size());
    }
    return counts;
  }

  // The replacement drafts the web view keeps, of every document and revision.
  int replace_drafts() {
    auto kept = page_->evaluate(R"(return Object.keys(localStorage)
        .filter((k) => k.startsWith('wendle.drafts.v2:'))
        .flatMap((k) => JSON.parse(localStorage.getItem(k)))
        .filter((d) => d.kind === 'replace').length;)");
    return kept && kept->is_number() ? kept->get<int>() : -1;
  }

  // The match rows that exist as elements.
  int match_rows() {
    auto rows = page_->evaluate("return document.querySelectorAll('[data-match-index]').length;");
    return rows && rows->is_number() ? rows->get<int>() : -1;
  }

  const fs::path manual_ = root_ / "gnuplot manual.pdf";
  const fs::path calls_ = root_ / "engine calls.log";
};

TEST_F(FindAndReplace, AWholeWordIsReplacedEverywhereInOneStepThatUndoAndRedoTakeWhole) {
  const DisplayKeyboard keyboard;
  const std::size_t options = words_in(manual_, "options");
  ASSERT_GE(options, 5u) << "the manual's contents name options on these pages";
  ASSERT_EQ(words_in(manual_, "choices"), 0u);

  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  auto window = sole_window(program_);
  WORKBENCH_ASSERT_OK(window);
  WORKBENCH_ASSERT_OK(press_keys(*window, {"ctrl+h"}));
  // The panel takes the focus once it is drawn, a moment after it appears.
  EXPECT_TRUE(page_->wait_until("return document.activeElement?.name === 'find';"))
      << "Ctrl+H puts the cursor in the find box";

  ASSERT_NO_FATAL_FAILURE(search("options", "choices", false, true));
  EXPECT_EQ(text_of("[data-match-count]").find("找到 " + std::to_string(options) + " 处可替换"), 0u)
      << text_of("[data-match-count]");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "replace-found"));

  const std::string original = shown_revision(*page_);
  click(R"([data-action="replace-all"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-candidate]", std::chrono::seconds(60)));
  EXPECT_FALSE(page_->find("[data-refusals]")) << text_of("[data-refusals]");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "replace-candidate"));
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-replaced=")" + std::to_string(options) + R"("])"));
  // Searched again in the revision the commit made, nothing is left to replace.
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(.replace-panel[data-step="found"] [data-match-count="0"])",
                                      std::chrono::seconds(60)));
  const std::string replaced = shown_revision(*page_);
  const fs::path after = committed("replaced.pdf");
  EXPECT_EQ(words_in(after, "choices"), options);
  EXPECT_EQ(words_in(after, "options"), 0u);

  // One undo takes every replacement back; one redo brings them all again.
  ASSERT_NO_FATAL_FAILURE(step("undo"));
  EXPECT_EQ(shown_revision(*page_), original);
  const fs::path undone = committed("undone.pdf");
  EXPECT_EQ(words_in(undone, "options"), options);
  EXPECT_EQ(words_in(undone, "choices"), 0u);
  ASSERT_NO_FATAL_FAILURE(step("redo"));
  EXPECT_EQ(shown_revision(*page_), replaced);

  // Saved, the file holds the new word and not the old, and qpdf finds it sound.
  ASSERT_NO_FATAL_FAILURE(save_and_check("replaced manual.pdf", "choices", "options", options));
}

// "Replace all" shown as a candidate when the whole program is killed: the next start offers it
// over the file as it is, and restored it writes the same words, which the saved file holds.
TEST_F(FindAndReplace, ACandidateShownWhenTheProgramIsKilledIsOfferedAgainAndSaved) {
  const DisplayKeyboard keyboard;
  const std::size_t options = words_in(manual_, "options");
  ASSERT_GE(options, 5u);
  ASSERT_NO_FATAL_FAILURE(show_replacing_every_option());

  ASSERT_NO_FATAL_FAILURE(kill_the_program());
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(page_->wait_for(
      R"([data-dialog="draft-restore"] [data-draft-kind="replace"])", std::chrono::seconds(60)));
  EXPECT_EQ(text_of(R"([data-draft-kind="replace"])"),
            "将 " + std::to_string(options) + " 处“options”替换为“choices”");
  EXPECT_FALSE(page_->find(".tabbar-dirty")) << "the file as opened is marked unsaved";
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "replace-draft-offered"));
  click(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  WORKBENCH_ASSERT_OK(apply_restored_draft(*page_, "replace", 0));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status="草稿恢复完毕：已应用 1 处，共 1 处。"])",
                                      std::chrono::seconds(30)));
  EXPECT_EQ(replace_drafts(), 0) << "the draft applied is still kept";

  ASSERT_NO_FATAL_FAILURE(
      save_and_check("restored replacement.pdf", "choices", "options", options));
}

// A candidate let go leaves the pages and is no longer kept; one applied is not kept either.
TEST_F(FindAndReplace, ACandidateLetGoOrAppliedIsNoLongerKept) {
  ASSERT_NO_FATAL_FAILURE(show_replacing_every_option());
  click(R"([data-action="candidate-discard"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="false"])"));
  EXPECT_FALSE(page_->find("[data-candidate]"));
  EXPECT_EQ(replace_drafts(), 0);

  click(R"([data-action="replace-all"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-candidate]", std::chrono::seconds(60)));
  EXPECT_EQ(replace_drafts(), 1);
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));
  EXPECT_EQ(replace_drafts(), 0);
}

// A common word over forty pages of the manual lists hundreds of matches, of which only the rows
// in view exist; the keys walk the list, End to its last match on its last page and back up,
// each chosen row scrolled into view with the focus on it.
TEST_F(FindAndReplace, ACommonWordsMatchesAreListedWithOnlyTheRowsInViewAsElements) {
  const DisplayKeyboard keyboard;
  auto shipped = shipped_pdf(kGnuplotManual);
  WORKBENCH_ASSERT_OK(shipped);
  const fs::path manual = root_ / "forty pages.pdf";
  WORKBENCH_ASSERT_OK(write_long_pdf(*shipped, 40, manual, false));
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  click(R"([data-panel="replace"])");
  ASSERT_NO_FATAL_FAILURE(search("the", "teh", true, true));
  auto count = page_->evaluate(
      "return Number(document.querySelector('[data-match-count]').dataset.matchCount);");
  WORKBENCH_ASSERT_OK(count);
  const int matches = count->get<int>();
  ASSERT_GT(matches, 200) << "too few matches to show the list is drawn in part";
  EXPECT_GT(match_rows(), 0);
  EXPECT_LE(match_rows(), 80);

  auto window = sole_window(program_);
  WORKBENCH_ASSERT_OK(window);
  WORKBENCH_ASSERT_OK(
      page_->evaluate(R"(document.querySelector('[data-match-index="0"]').focus(); return null;)"));
  const auto chosen_and_focused = [&](int index) {
    const std::string at = std::to_string(index);
    return page_->wait_until(
        R"(const row = document.querySelector('.search-panel__hit--current[data-match-index=")" +
        at + R"("]');
        const list = document.querySelector('.replace-panel__matches').getBoundingClientRect();
        const box = row?.getBoundingClientRect();
        return !!box && document.activeElement === row && box.top >= list.top &&
          box.bottom <= list.bottom;)");
  };
  WORKBENCH_ASSERT_OK(press_keys(*window, {"End"}));
  EXPECT_TRUE(chosen_and_focused(matches - 1)) << "End chooses the last match, in view";
  EXPECT_LE(match_rows(), 80);
  WORKBENCH_ASSERT_OK(press_keys(*window, {"Up", "Up"}));
  EXPECT_TRUE(chosen_and_focused(matches - 3));
  WORKBENCH_ASSERT_OK(press_keys(*window, {"Home"}));
  EXPECT_TRUE(chosen_and_focused(0));
  WORKBENCH_ASSERT_OK(press_keys(*window, {"Down"}));
  EXPECT_TRUE(chosen_and_focused(1));
  // The rows stay grouped by page: the list opens with its first page's heading.
  const std::string heading = text_of(".replace-panel__page");
  EXPECT_TRUE(std::regex_match(heading, std::regex("第 [0-9]+ 页 [0-9]+ 处"))) << heading;
}

// "Replace" takes the match chosen in the list, and the list then holds the others.
TEST_F(FindAndReplace, ReplaceTakesTheChosenMatchOnly) {
  const std::size_t options = words_in(manual_, "options");
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  click(R"([data-panel="replace"])");
  ASSERT_NO_FATAL_FAILURE(search("options", "choices", false, true));
  click(R"([data-match-index="2"])");
  click(R"([data-action="replace-one"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-candidate]", std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-replaced="1"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(.replace-panel[data-step="found"] [data-match-count=")" +
                                          std::to_string(options - 1) + R"("])",
                                      std::chrono::seconds(60)));
  const fs::path after = committed("one replaced.pdf");
  EXPECT_EQ(words_in(after, "choices"), 1u);
  EXPECT_EQ(words_in(after, "options"), options - 1);
}

// A replacement no font can write (U+0378 is no character at all) is named, line by line, with
// the reason, and nothing is previewed.
TEST_F(FindAndReplace, UnitsTheCheckRefusesAreNamedAndNothingIsWritten) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  click(R"([data-panel="replace"])");
  ASSERT_NO_FATAL_FAILURE(search("options", "opt\u0378ions", false, true));
  const std::string original = shown_revision(*page_);
  click(R"([data-action="replace-all"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"(.replace-panel[data-step="found"] [data-refusals="7"])",
                                      std::chrono::seconds(60)));
  EXPECT_NE(text_of("[data-refusals]").find("U+0378"), std::string::npos)
      << text_of("[data-refusals]");
  EXPECT_FALSE(page_->find("[data-candidate]"));
  EXPECT_EQ(operations_of("Preview").size(), 0u);
  EXPECT_EQ(shown_revision(*page_), original);
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "replace-refused"));
}

// The libtasn1 manual's first pages name "the" on more lines than one check takes: every line is
// checked, at most 16 to a call, and every one written by one preview and one commit. The new word
// is the old one's letters in another order, as wide as it, so that no line grows.
TEST_F(FindAndReplace, ManyUnitsAreCheckedInBatchesAndWrittenByOnePreview) {
  const fs::path manual = root_ / "libtasn1 manual.pdf";
  auto shipped = shipped_pdf(kTasn1Manual);
  WORKBENCH_ASSERT_OK(shipped);
  WORKBENCH_ASSERT_OK(write_long_pdf(*shipped, 6, manual, false));
  const std::size_t lower = words_in(manual, "the");
  ASSERT_GE(lower, 20u);
  ASSERT_EQ(words_in(manual, "teh"), 0u);

  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  click(R"([data-panel="replace"])");
  ASSERT_NO_FATAL_FAILURE(search("the", "teh", true, true));
  EXPECT_EQ(text_of("[data-match-count]").find("找到 " + std::to_string(lower) + " 处可替换"), 0u)
      << text_of("[data-match-count]");
  click(R"([data-action="replace-all"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-candidate]", std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-replaced=")" + std::to_string(lower) + R"("])"));

  const auto checks = operations_of("CheckSources");
  const auto previews = operations_of("Preview");
  ASSERT_EQ(previews.size(), 1u);
  ASSERT_GE(checks.size(), 2u) << "the units fit one batch: the test shows nothing";
  std::size_t checked = 0;
  for (const std::size_t count : checks) {
    EXPECT_LE(count, 16u);
    checked += count;
  }
  EXPECT_EQ(checked, previews.front()) << "each unit checked is written, once";
  EXPECT_EQ(logged_engine_calls(calls_, "Commit").size(), 1u);
  const fs::path after = committed("replaced.pdf");
  EXPECT_EQ(words_in(after, "teh"), lower);
  EXPECT_EQ(words_in(after, "the"), 0u);
}

}  // namespace
}  // namespace wendle::ui::testing
