// What a user trips over in the real program's window at its smallest size, on the gnuplot
// manual: files refused at opening each named, the keyboard kept inside an open dialog and given
// back when it closes, tooltips clear of the buttons beside them, a side panel whose width stays
// whatever it shows, a search of its own in each tab that is still there when the user comes back
// to the tab, and search hits that follow the document when a page is rotated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTab = "\xEE\x80\x84";     // U+E004
constexpr std::string_view kShift = "\xEE\x80\x88";   // U+E008
constexpr std::string_view kEscape = "\xEE\x80\x8C";  // U+E00C
constexpr const char* kInDialog = R"(
  return document.activeElement?.closest('[data-dialog]')?.dataset.dialog ?? '';)";

class WorkbenchTrips : public WindowedWorkbenchTest {
 protected:
  // Copies of the manual under `names`, opened with the program; waits for the first page.
  void start_with(const std::vector<std::string>& names,
                  const std::vector<std::string>& refused = {}) {
    auto manual = shipped_pdf(kGnuplotManual);
    if (!manual) GTEST_SKIP() << manual.error().detail;
    std::vector<std::string> files;
    for (const auto& name : names) {
      fs::copy_file(*manual, root_ / name);
      files.push_back((root_ / name).string());
    }
    for (const auto& name : refused) files.push_back((root_ / name).string());
    ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), files));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  }

  // Plays `actions` (the input sources of a WebDriver action sequence) and lets go of them.
  void perform(const base::JsonValue& actions) {
    const std::string path = "/session/" + session_->id() + "/actions";
    WORKBENCH_ASSERT_OK(driver_->send("POST", path, {{"actions", actions}}));
    WORKBENCH_ASSERT_OK(driver_->send("DELETE", path, base::JsonValue()));
  }

  // Presses `key` on the keyboard, with Shift held when asked.
  void press(std::string_view key, bool shift = false) {
    base::JsonValue steps = base::JsonValue::array();
    if (shift) steps.push_back({{"type", "keyDown"}, {"value", std::string(kShift)}});
    steps.push_back({{"type", "keyDown"}, {"value", std::string(key)}});
    steps.push_back({{"type", "keyUp"}, {"value", std::string(key)}});
    if (shift) steps.push_back({{"type", "keyUp"}, {"value", std::string(kShift)}});
    perform(base::JsonValue::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", steps}}}));
  }

  // Rests the mouse pointer on the middle of the element `css`.
  void hover(const std::string& css) {
    auto element = page_->wait_for(css);
    WORKBENCH_ASSERT_OK(element);
    const base::JsonValue origin = {{"element-6066-11e4-a52e-4f735466cecf", *element}};
    perform(base::JsonValue::array(
        {{{"type", "pointer"},
          {"id", "mouse"},
          {"parameters", {{"pointerType", "mouse"}}},
          {"actions", base::JsonValue::array(
                          {{{"type", "pointerMove"}, {"origin", origin}, {"x", 0}, {"y", 0}}})}}}));
  }

  std::string evaluated_text(const std::string& script) {
    auto value = page_->evaluate(script);
    return value && value->is_string() ? value->get<std::string>() : "";
  }

  // What the search box of the tab shown holds.
  std::string search_text() {
    auto box = page_->wait_for(R"(input[type="search"])");
    if (!box) return "(no search box)";
    auto query = page_->property(*box, "value");
    return query && query->is_string() ? query->get<std::string>() : "";
  }

  // Searches the document shown for `query` and waits for a hit drawn on its first page.
  void search(std::string_view query) {
    WORKBENCH_ASSERT_OK(type_into(*page_, R"(input[type="search"])", query));
    click(R"(.search-panel__form button[type="submit"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for("[data-search-hit]", std::chrono::seconds(60)));
  }
};

TEST_F(WorkbenchTrips, NamesEachRefusedFileAndKeepsTheKeyboardInAnOpenDialog) {
  std::ofstream(root_ / "not a document.pdf") << "plain text, no PDF";
  std::ofstream(root_ / "cut short.pdf") << "%PDF-1.7\n1 0 obj\n";
  ASSERT_NO_FATAL_FAILURE(start_with({"gnuplot.pdf"}, {"not a document.pdf", "cut short.pdf"}));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status^="2 个文件无法打开"])"));
  const std::string status = text_of("[data-status]");
  EXPECT_NE(status.find("not a document.pdf（"), std::string::npos) << status;
  EXPECT_NE(status.find("cut short.pdf（"), std::string::npos) << status;

  // Tab and Shift+Tab go round the settings dialog's own controls, never to the toolbar or the
  // thumbnails behind it; Escape closes it and the focus is back on the button that opened it.
  click(R"([data-action="settings"])");
  // The dialog takes the focus once it is drawn, a moment after it appears.
  WORKBENCH_ASSERT_OK(page_->wait_until(
      "return document.activeElement?.closest('[data-dialog]')?.dataset.dialog === 'settings';"));
  for (int i = 0; i < 14; ++i) {
    ASSERT_NO_FATAL_FAILURE(press(kTab, i % 5 == 4));
    ASSERT_EQ(evaluated_text(kInDialog), "settings") << "after " << i + 1 << " presses";
  }
  ASSERT_NO_FATAL_FAILURE(press(kEscape));
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="settings"])"));
  EXPECT_TRUE(page_->wait_until("return document.activeElement?.dataset.action === 'settings';"))
      << "the focus is back on the button that opened the dialog";

  // A toolbar button's tooltip lies clear of every other control of the toolbar.
  ASSERT_NO_FATAL_FAILURE(hover(R"(.toolbar-button[data-action="toggle-thumbnails"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-tooltip]"));
  auto covered = page_->evaluate(R"(
    const tip = document.querySelector('[data-tooltip]').getBoundingClientRect();
    return [...document.querySelectorAll('.toolbar button, .toolbar input, .toolbar select')]
      .filter((e) => {
        const r = e.getBoundingClientRect();
        return r.width > 0 && r.left < tip.right && tip.left < r.right && r.top < tip.bottom &&
               tip.top < r.bottom;
      }).map((e) => e.dataset.action ?? e.outerHTML.slice(0, 60));)");
  WORKBENCH_ASSERT_OK(covered);
  EXPECT_EQ(*covered, base::JsonValue::array()) << covered->dump();
}

TEST_F(WorkbenchTrips, SearchHitsFollowARotatedPageAndEachTabHasItsOwnSearch) {
  ASSERT_NO_FATAL_FAILURE(start_with(
      {"the-gnuplot-manual-under-a-name-too-long-to-break-anywhere-on-a-line-gnuplot.pdf",
       "second copy.pdf"}));
  const std::string first_tab = R"([role="tab"][title$="gnuplot.pdf"])";
  click(first_tab);
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([role="tab"][aria-selected="true"][title$="gnuplot.pdf"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  ASSERT_NO_FATAL_FAILURE(search("Interactive"));
  constexpr const char* kFirstHit = R"(
    const hit = document.querySelector('[data-search-hit]');
    if (!hit) return '';
    const r = hit.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map(Math.round).join(' ');)";
  const std::string upright = evaluated_text(kFirstHit);
  ASSERT_NE(upright, "");

  // The side panel keeps its width whichever panel it shows, once that has read what it shows:
  // the search's results, the manual's bookmarks (some of whose titles are wider than the panel)
  // and the text sources of the first page (lines longer than the panel is wide) among them.
  const std::map<std::string, std::string> read_by = {
      {"outline", R"(.outline-list [role="treeitem"])"}, {"sources", ".sources-panel__item"}};
  auto panels = page_->evaluate(
      "return [...document.querySelectorAll('.sidepanel [data-panel]')].map((t) => "
      "t.dataset.panel);");
  WORKBENCH_ASSERT_OK(panels);
  ASSERT_GE(panels->size(), 5u) << panels->dump();
  for (const auto& name : *panels) {
    const std::string panel = name.get<std::string>();
    click(R"(.sidepanel [data-panel=")" + panel + R"("])");
    if (auto shown = read_by.find(panel); shown != read_by.end())
      WORKBENCH_ASSERT_OK(page_->wait_for(shown->second, std::chrono::seconds(60)));
    auto width = page_->evaluate(
        "return Math.round(document.querySelector('.sidepanel').getBoundingClientRect().width);");
    WORKBENCH_ASSERT_OK(width);
    EXPECT_EQ(*width, 300) << panel;
  }
  click(R"(.sidepanel [data-panel="search"])");
  // So does the watermark pane that takes its place, with its wide forms.
  constexpr const char* kPaneWidth = R"(
    const pane = document.querySelector('[data-watermark-pane]');
    return pane ? Math.round(pane.getBoundingClientRect().width) : 0;)";
  click(R"([data-action="watermarks"])");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-watermark-pane]"));
  for (const char* tool : {"add", "remove"}) {
    if (page_->find(std::string(R"([data-watermark-tool=")") + tool + R"("])"))
      click(std::string(R"([data-watermark-tool=")") + tool + R"("])");
    auto width = page_->evaluate(kPaneWidth);
    WORKBENCH_ASSERT_OK(width);
    EXPECT_EQ(*width, 300) << tool;
  }
  click(R"([data-action="watermarks"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-watermark-pane]"));
  // The search comes back with its panel, its query, results and hits as they were.
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-search-hit]", std::chrono::seconds(60)));
  ASSERT_EQ(evaluated_text(kFirstHit), upright);
  ASSERT_EQ(search_text(), "Interactive");

  // The rotated page's candidate shows no hit of the page as it was; once it is applied, the
  // hits are found again where the rotated page has its text.
  const std::string before = shown_revision(*page_);
  click(R"([data-action="page-rotate"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-search-hit]"));
  click(R"([data-action="page-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(wait_for_commit(*page_, before));
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-search-hit]", std::chrono::seconds(60)));
  const std::string rotated = evaluated_text(kFirstHit);
  EXPECT_NE(rotated, "");
  EXPECT_NE(rotated, upright);

  // The other tab's search box is its own: empty, with no hits.
  click(R"([role="tab"][title$="second copy.pdf"])");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([role="tab"][aria-selected="true"][title$="second copy.pdf"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  EXPECT_EQ(search_text(), "");
  EXPECT_FALSE(page_->find("[data-search-hit]"));
  EXPECT_FALSE(page_->find(".search-panel__page"));

  // Back on the first tab, its search is there again: the query, its results and its hits.
  click(first_tab);
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([role="tab"][aria-selected="true"][title$="gnuplot.pdf"])"));
  EXPECT_EQ(search_text(), "Interactive");
  WORKBENCH_ASSERT_OK(page_->wait_for(".search-panel__page"));
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-search-hit]", std::chrono::seconds(60)));
  EXPECT_EQ(evaluated_text(kFirstHit), rotated);
}

}  // namespace
}  // namespace wendle::ui::testing
