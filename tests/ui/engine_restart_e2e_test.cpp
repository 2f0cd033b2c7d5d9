// The engine dies under the user's unsaved work, in the real program's window under the test
// display, against the stand-in engine and maker: with a text edit and a page deleted in the
// gnuplot manual, a page turned in a second document made from it, text typed over the edit and a
// Word conversion running, the engine process is killed. Each tab comes back with its edits,
// still unsaved, the status line says what happened, the dead conversion leaves the task strip,
// and saving writes the edits, as pdftotext, pdfinfo and qpdf --check read the files. A blank
// document gets its edits back too, and one the new engine refuses is named on its tab. Edits of
// every kind (text, page, picture, note, stamp, watermark in pages cut from the manual, a layer
// display kept as the default of a document with layers) come back in both their tabs and are
// saved; and the same kinds, previewed and not applied when the engine dies, are offered as
// drafts on each document opened again and restored there.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <regex>
#include <string>
#include <thread>

#include "command_output.hpp"
#include "desktop_player.hpp"
#include "driven_program.hpp"
#include "long_pdf.hpp"
#include "shipped_pdf.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEditedText = "Restored after restart";
constexpr const char* kEditedUnit = R"([data-text-unit-id][title="Restored after restart"])";

class EngineRestart : public WindowedWorkbenchTest {
 protected:
  // A Word conversion whose task never moves on: it stays queued until its engine is gone.
  WorkbenchOptions options() override {
    const base::JsonValue methods = {{"/kelvor.sidecar.v2.ConversionService/StartConversion",
                                      {{{"task", {{"events", base::JsonValue::array()}}}}}}};
    std::ofstream(script_) << base::JsonValue{{"methods", methods}}.dump();
    return {.environment = {{"KELVOR_STANDIN_SCRIPT", script_.string()}}};
  }

  // The tab of `file`, selected.
  void select_tab(const fs::path& file) {
    const std::string tab = R"([role="tab"][title=")" + file.string() + R"("])";
    click(tab);
    WORKBENCH_ASSERT_OK(page_->wait_for(tab + R"([aria-selected="true"])"));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  }

  // A page edit of the page panel on page `number` (1-based), previewed and applied.
  void edit_page(int number, const std::string& action) {
    // The page is chosen once its thumbnail shows it selected: a document that moves to another
    // revision meanwhile (the last edit's answers still arriving) lets its selection go.
    const std::string thumbnail = R"([data-thumbnail-page=")" + std::to_string(number) + R"("])";
    bool selected = false;
    for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
      click(thumbnail);
      selected = static_cast<bool>(
          page_->wait_for(thumbnail + R"([data-selected="true"])", std::chrono::seconds(10)));
    }
    ASSERT_TRUE(selected) << "page " << number << " cannot be selected";
    click(R"([data-action=")" + action + R"("]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_for("[data-page-preview]"));
    click(R"([data-action="page-commit"])");
    WORKBENCH_ASSERT_OK(page_->wait_gone("[data-page-preview]"));
  }

  // The text editor on the unit `css`. The page's units are drawn anew for every revision the
  // document moves to, and a click on one about to be replaced opens nothing: it is clicked again.
  base::Result<std::string> open_editor_on(const std::string& css) {
    base::Result<std::string> editor = base::fail("no_unit_clicked");
    for (int attempt = 0; attempt < 3 && !editor; ++attempt) {
      auto unit = page_->wait_for(css);
      if (!unit) return unit;
      if (auto clicked = page_->click(*unit); !clicked) continue;
      editor = page_->wait_for("textarea[data-text-editor]", std::chrono::seconds(15));
    }
    return editor;
  }

  // The document's first text unit, given `text` through preview and commit.
  void edit_first_text(const std::string& text) {
    auto editor = open_editor_on("[data-text-unit-id]");
    WORKBENCH_ASSERT_OK(editor);
    WORKBENCH_ASSERT_OK(page_->replace_text(*editor, text));
    click(R"([data-action="text-preview"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(
        page_->wait_for(R"([data-preview-shown="true"])", std::chrono::seconds(30)));
    click(R"([data-action="text-commit"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-preview-shown="true"])"));
  }

  // After the engine was killed: the engine's health is asked, as the page asks it now and then
  // and whenever a call fails, which finds it gone (the shell then says the instance changed).
  // Asked through the bridge rather than by a user's edit: an edit could reach the next engine
  // first and take the answers its script keeps for the edits made again.
  void ask_the_engines_health() {
    auto asked = session_->execute_async(R"js(
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.wendle
        .postMessage({ command: 'editor_sidecar_health', payload: {} })
        .then(done, (error) => done(String(error.message)));)js");
    WORKBENCH_ASSERT_OK(asked);
  }

  // Saves the tab shown as `target` through the native dialog (signed in already).
  void save_as(const fs::path& target) {
    ASSERT_NO_FATAL_FAILURE(answer_dialog_of(R"([data-action="save-as"]:not([disabled]))", target));
    ASSERT_NO_FATAL_FAILURE(wait_saved(target));
  }

  // The status line confirms the save to `target`, which is then whole.
  void wait_saved(const fs::path& target) {
    const std::string saved = R"([data-status="已保存：)" + target.filename().string() + R"("])";
    WORKBENCH_ASSERT_OK(page_->wait_for(saved, std::chrono::seconds(30)));
  }

  const fs::path script_ = root_ / "engine script.json";
};

// The engine started after the kill reads its script anew: here the first page preview it is
// asked for takes its time, and the second is refused.
class RefusingEngineRestart : public EngineRestart {
 protected:
  WorkbenchOptions options() override {
    std::ofstream(script_) << R"({"methods": {}})";
    return {.environment = {{"KELVOR_STANDIN_SCRIPT", script_.string()}}};
  }

  void refuse_the_second_page_preview() {
    const base::JsonValue refusal = {
        {"code", 3},
        {"message", "refused"},
        {"errorDetail", {{"reasonCode", "editor_request_invalid"}, {"field", "command.pages"}}}};
    const base::JsonValue methods = {
        {"/kelvor.sidecar.v2.PageService/Preview",
         {{{"calls", 1}, {"delayMs", 3000}}, {{"calls", 1}, {"status", refusal}}}}};
    std::ofstream(script_) << base::JsonValue{{"methods", methods}}.dump();
  }
};

// Committed edits of every kind, in pages cut from the gnuplot manual and in a document with
// layers, on an engine that runs as it would without a script.
class EveryKindOfEditRestart : public EngineRestart {
 protected:
  WorkbenchOptions options() override { return {}; }

  void SetUp() override {
    EngineRestart::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
    const auto shipped = shipped_pdf(kGnuplotManual);
    WORKBENCH_ASSERT_OK(shipped);
    WORKBENCH_ASSERT_OK(write_long_pdf(*shipped, 4, chapter_, false));
    std::ofstream(layered_, std::ios::binary) << editor::test_pdf::make_layered_pdf(2);
    WORKBENCH_ASSERT_OK(write_plain_png(logo_, 36, 18, 0x2f6fedff));
  }

  // What qpdf --check says of `file`.
  static std::string checked(const fs::path& file) {
    return output_of("qpdf --check " + quoted(file) + " 2>&1");
  }

  const fs::path chapter_ = root_ / "chapter.pdf";
  const fs::path layered_ = root_ / "layers.pdf";
  const fs::path logo_ = root_ / "logo.png";
};

TEST_F(EveryKindOfEditRestart, EditsOfEveryKindInTwoTabsComeBackAfterTheEngineIsKilledAndAreSaved) {
  const DisplayKeyboard keyboard;
  const auto links = workbench_page_annotations(chapter_, 1);
  ASSERT_NO_FATAL_FAILURE(
      start(wendle::build_paths::wendle_program(), {chapter_.string(), layered_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([role="tab"] ~ [role="tab"])", std::chrono::seconds(60)));

  // The document with layers: its Notes layer switched on and kept as the document's default.
  ASSERT_NO_FATAL_FAILURE(select_tab(layered_));
  WORKBENCH_ASSERT_OK(preview_layer_default(*page_, "layer-2"));
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));

  // The chapter: a text edited, a page turned, a picture placed, a note and a stamp added and a
  // watermark put on every page.
  ASSERT_NO_FATAL_FAILURE(select_tab(chapter_));
  ASSERT_NO_FATAL_FAILURE(edit_first_text(kEditedText));
  WORKBENCH_ASSERT_OK(page_->wait_for(kEditedUnit));
  ASSERT_NO_FATAL_FAILURE(edit_page(3, "page-rotate"));
  WORKBENCH_ASSERT_OK(preview_imported_image(*page_, program_, logo_, 0));
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));
  WORKBENCH_ASSERT_OK(preview_annotation(*page_, "Square", "请核对这一段", 1));
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));
  WORKBENCH_ASSERT_OK(preview_new_stamp(*page_, "审核", "已审核", 1));
  WORKBENCH_ASSERT_OK(commit_candidate(*page_));
  WORKBENCH_ASSERT_OK(preview_watermark(*page_, "EVERYKIND"));
  WORKBENCH_ASSERT_OK(apply_watermark(*page_));

  // The engine dies; the next health check finds it gone.
  const auto engine = engine_process_of(program_);
  ASSERT_TRUE(engine) << "the program's engine is not found";
  ASSERT_EQ(::kill(*engine, SIGKILL), 0);
  ASSERT_NO_FATAL_FAILURE(ask_the_engines_health());

  // Every edit of both tabs is made again, and both tabs are still unsaved.
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-status="PDF 引擎已重新启动，已恢复 7 处未保存的修改。"])",
                      std::chrono::seconds(60)));
  // The edited text is on the first page; the view may stand where the user last turned a page.
  click(R"([data-thumbnail-page="1"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(kEditedUnit, std::chrono::seconds(30)));
  auto dirty = page_->evaluate("return document.querySelectorAll('.tabbar-dirty').length;");
  WORKBENCH_ASSERT_OK(dirty);
  EXPECT_EQ(*dirty, 2) << "a tab whose edits came back is no longer marked unsaved";
  EXPECT_FALSE(page_->find("[data-document-notice]")) << text_of("[data-document-notice]");

  // Saved, each file holds its edits.
  const fs::path saved_chapter = root_ / "out" / "chapter saved.pdf";
  auto before = visible_windows(program_);
  WORKBENCH_ASSERT_OK(before);
  click(R"([data-action="save-as"]:not([disabled]))");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *before, saved_chapter));
  ASSERT_NO_FATAL_FAILURE(wait_saved(saved_chapter));
  ASSERT_NO_FATAL_FAILURE(select_tab(layered_));
  const fs::path saved_layers = root_ / "out" / "layers saved.pdf";
  ASSERT_NO_FATAL_FAILURE(save_as(saved_layers));

  for (const auto& file : {saved_chapter, saved_layers})
    EXPECT_NE(checked(file).find("No syntax or stream"), std::string::npos) << checked(file);
  EXPECT_NE(output_of("pdftotext -q -f 1 -l 1 " + quoted(saved_chapter) + " -").find(kEditedText),
            std::string::npos);
  const auto contents = workbench_page_contents(saved_chapter);
  ASSERT_EQ(contents.size(), 4u);
  for (const auto& content : contents) EXPECT_NE(content.find("(EVERYKIND)"), std::string::npos);
  EXPECT_EQ(workbench_image_widths(saved_chapter, 0), std::vector<long long>{36});
  auto annotations = links;
  annotations.insert(annotations.end(), {{"/Square", "请核对这一段"}, {"/Stamp", "已审核"}});
  EXPECT_EQ(workbench_page_annotations(saved_chapter, 1), annotations);
  const std::string turned = output_of("pdfinfo -f 1 -l 4 " + quoted(saved_chapter));
  EXPECT_TRUE(std::regex_search(turned, std::regex(R"(Page +3 rot: +90\n)"))) << turned;
  EXPECT_TRUE(std::regex_search(turned, std::regex(R"(Page +2 rot: +0\n)"))) << turned;

  QPDF layers;
  layers.processFile(saved_layers.c_str());
  auto defaults = layers.getRoot().getKey("/OCProperties").getKey("/D");
  EXPECT_EQ(defaults.getKey("/OFF").getArrayNItems(), 0) << defaults.unparse();
  EXPECT_EQ(defaults.getKey("/ON").getArrayNItems(), 2) << defaults.unparse();
}

// Edits previewed and not applied when the engine dies: in the chapter a text typed in its
// editor, a page turned, a note placed and a watermark previewed, in the document with layers
// its display previewed as the default. Each tab offers its drafts on the document opened again,
// and each draft is made again and applied there.
TEST_F(EveryKindOfEditRestart, PendingEditsOfEveryKindAreOfferedAndRestoredAfterTheEngineIsKilled) {
  ASSERT_NO_FATAL_FAILURE(
      start(wendle::build_paths::wendle_program(), {chapter_.string(), layered_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([role="tab"] ~ [role="tab"])", std::chrono::seconds(60)));
  ASSERT_NO_FATAL_FAILURE(select_tab(layered_));
  WORKBENCH_ASSERT_OK(preview_layer_default(*page_, "layer-2"));
  ASSERT_NO_FATAL_FAILURE(select_tab(chapter_));
  auto editor = open_editor_on("[data-text-unit-id]");
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(page_->replace_text(*editor, "Typed before the engine died"));
  click(R"([data-action="page-rotate"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-page-preview]"));
  WORKBENCH_ASSERT_OK(preview_annotation(*page_, "Square", "请核对草稿", 0));
  WORKBENCH_ASSERT_OK(preview_watermark(*page_, "PENDINGMARK"));

  // The engine dies; the next health check finds it gone.
  const auto engine = engine_process_of(program_);
  ASSERT_TRUE(engine) << "the program's engine is not found";
  ASSERT_EQ(::kill(*engine, SIGKILL), 0);
  ASSERT_NO_FATAL_FAILURE(ask_the_engines_health());

  // The chapter, opened again, offers its four drafts, oldest first, and restores each.
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="draft-restore"] [data-draft-offer="4"])",
                                      std::chrono::seconds(60)));
  auto kinds = page_->evaluate(
      "return [...document.querySelectorAll('[data-draft-kind]')].map(e => e.dataset.draftKind);");
  WORKBENCH_ASSERT_OK(kinds);
  EXPECT_EQ(*kinds, base::JsonValue::parse(R"(["text","page","annotation","watermark"])"));
  click(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(draft_restore_bar("text", "editing")));
  auto restored_editor = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(restored_editor);
  auto typed = page_->property(*restored_editor, "value");
  WORKBENCH_ASSERT_OK(typed);
  EXPECT_EQ(*typed, "Typed before the engine died");
  click(R"([data-action="text-preview"]:not([disabled]))");
  click(R"([data-action="text-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(apply_restored_draft(*page_, "page", 1));
  WORKBENCH_ASSERT_OK(apply_restored_draft(*page_, "annotation", 2));
  WORKBENCH_ASSERT_OK(apply_restored_draft(*page_, "watermark", 3));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status="草稿恢复完毕：已应用 4 处，共 4 处。"])"));

  const fs::path chapter = root_ / "chapter restored.pdf";
  WORKBENCH_ASSERT_OK(write_committed_pdf(*session_, chapter));
  EXPECT_NE(output_of("pdftotext -q -f 1 -l 1 " + quoted(chapter) + " -")
                .find("Typed before the engine died"),
            std::string::npos);
  const auto contents = workbench_page_contents(chapter);
  ASSERT_EQ(contents.size(), 4u);
  for (const auto& content : contents) EXPECT_NE(content.find("(PENDINGMARK)"), std::string::npos);
  const auto annotations = workbench_page_annotations(chapter, 0);
  ASSERT_FALSE(annotations.empty());
  EXPECT_EQ(annotations.back(), std::make_pair(std::string("/Square"), std::string("请核对草稿")));
  const std::string turned = output_of("pdfinfo -f 1 -l 2 " + quoted(chapter));
  EXPECT_TRUE(std::regex_search(turned, std::regex(R"(Page +1 rot: +90\n)"))) << turned;

  // The document with layers offers its draft once it is shown.
  ASSERT_NO_FATAL_FAILURE(select_tab(layered_));
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-dialog="draft-restore"] [data-draft-kind="layer"])"));
  click(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  WORKBENCH_ASSERT_OK(apply_restored_draft(*page_, "layer", 0));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status="草稿恢复完毕：已应用 1 处，共 1 处。"])"));
  const fs::path layers = root_ / "layers restored.pdf";
  WORKBENCH_ASSERT_OK(write_committed_pdf(*session_, layers));
  QPDF read;
  read.processFile(layers.c_str());
  auto defaults = read.getRoot().getKey("/OCProperties").getKey("/D");
  EXPECT_EQ(defaults.getKey("/OFF").getArrayNItems(), 0) << defaults.unparse();

  auto left = page_->evaluate(
      "return Object.keys(localStorage).filter(k => k.startsWith('wendle.drafts')).length;");
  WORKBENCH_ASSERT_OK(left);
  EXPECT_EQ(*left, 0);
}

TEST_F(EngineRestart, EditsOfTwoTabsComeBackUnsavedAfterTheEngineIsKilledAndAreSaved) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const auto shipped = shipped_pdf(kGnuplotManual);
  WORKBENCH_ASSERT_OK(shipped);
  const DisplayKeyboard keyboard;
  const fs::path manual = root_ / "gnuplot.pdf";
  const fs::path chapters = root_ / "chapters.pdf";
  fs::copy_file(*shipped, manual);
  WORKBENCH_ASSERT_OK(write_long_pdf(*shipped, 12, chapters, false));
  ASSERT_NO_FATAL_FAILURE(
      start(wendle::build_paths::wendle_program(), {manual.string(), chapters.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([role="tab"] ~ [role="tab"])", std::chrono::seconds(60)));

  // The second document: its first page turned.
  ASSERT_NO_FATAL_FAILURE(select_tab(chapters));
  ASSERT_NO_FATAL_FAILURE(edit_page(1, "page-rotate"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([aria-selected="true"] .tabbar-dirty)"));

  // The manual: its first text edited and its second page deleted, then more text typed.
  ASSERT_NO_FATAL_FAILURE(select_tab(manual));
  ASSERT_NO_FATAL_FAILURE(edit_first_text(kEditedText));
  WORKBENCH_ASSERT_OK(page_->wait_for(kEditedUnit));
  ASSERT_NO_FATAL_FAILURE(edit_page(2, "page-delete"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-page-count="310"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([aria-selected="true"] .tabbar-dirty)"));
  auto editor = open_editor_on(kEditedUnit);
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(page_->replace_text(*editor, "Words still being typed"));

  // A conversion runs when the engine dies.
  click(R"([data-action="export-word"]:not([disabled]))");
  click(R"([data-action="word-start"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-task-id]", std::chrono::seconds(30)));
  const auto engine = engine_process_of(program_);
  ASSERT_TRUE(engine) << "the program's engine is not found";
  ASSERT_EQ(::kill(*engine, SIGKILL), 0);

  // The task ends with its engine, says so a moment, and goes.
  WORKBENCH_ASSERT_OK(page_->wait_for(".taskstrip-task.interrupted", std::chrono::seconds(30)));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "engine-restart-task-interrupted"));
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-task-id]", std::chrono::seconds(15)));
  // The Word dialog goes with the conversion, while the tab is opened again.
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="word-export"])", std::chrono::seconds(30)));

  // Each tab has its edits again, still unsaved, and the status line says so.
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-status="PDF 引擎已重新启动，已恢复 3 处未保存的修改。"])",
                      std::chrono::seconds(60)));
  // The tab shown when the engine died is still the one shown.
  WORKBENCH_ASSERT_OK(
      page_->find(R"([role="tab"][aria-selected="true"][title=")" + manual.string() + R"("])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(kEditedUnit, std::chrono::seconds(30)));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-page-count="310"])"));
  auto dirty = page_->evaluate("return document.querySelectorAll('.tabbar-dirty').length;");
  WORKBENCH_ASSERT_OK(dirty);
  EXPECT_EQ(*dirty, 2) << "a tab whose edits came back is no longer marked unsaved";
  EXPECT_FALSE(page_->find("[data-document-notice]")) << text_of("[data-document-notice]");
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "engine-restart-restored"));

  // The text typed on the lost revision is offered on the one that took its place.
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="draft-restore"] [data-draft-kind="text"])",
                                      std::chrono::seconds(30)));
  click(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  auto restored_editor = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(restored_editor);
  auto typed = page_->property(*restored_editor, "value");
  WORKBENCH_ASSERT_OK(typed);
  EXPECT_EQ(*typed, "Words still being typed");
  click(R"([data-action="text-cancel"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone("textarea[data-text-editor]"));

  // Saved, the files hold the edits made again; the first save asks for the sign-in.
  const fs::path saved_manual = root_ / "out" / "manual saved.pdf";
  auto before = visible_windows(program_);
  WORKBENCH_ASSERT_OK(before);
  click(R"([data-action="save-as"]:not([disabled]))");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *before, saved_manual));
  ASSERT_NO_FATAL_FAILURE(wait_saved(saved_manual));
  ASSERT_NO_FATAL_FAILURE(select_tab(chapters));
  const fs::path saved_chapters = root_ / "out" / "chapters saved.pdf";
  ASSERT_NO_FATAL_FAILURE(save_as(saved_chapters));

  EXPECT_NE(output_of("pdftotext -q -f 1 -l 1 " + quoted(saved_manual) + " -").find(kEditedText),
            std::string::npos);
  EXPECT_NE(output_of("pdfinfo " + quoted(saved_manual)).find("Pages:           310"),
            std::string::npos);
  const std::string turned = output_of("pdfinfo -f 1 -l 2 " + quoted(saved_chapters));
  EXPECT_TRUE(std::regex_search(turned, std::regex(R"(Page +1 rot: +90\n)"))) << turned;
  EXPECT_TRUE(std::regex_search(turned, std::regex(R"(Page +2 rot: +0\n)"))) << turned;
  for (const auto& file : {saved_manual, saved_chapters})
    EXPECT_NE(output_of("qpdf --check " + quoted(file) + " 2>&1").find("No syntax or stream"),
              std::string::npos)
        << output_of("qpdf --check " + quoted(file) + " 2>&1");
}

TEST_F(RefusingEngineRestart, ABlankDocumentGetsItsEditsBackAndNamesTheOneRefused) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {}));
  click(R"([data-action="create-blank"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  ASSERT_NO_FATAL_FAILURE(edit_page(1, "page-insert-blank"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-page-count="2"])"));
  ASSERT_NO_FATAL_FAILURE(edit_page(1, "page-rotate"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="undo"]:not([disabled]))"));

  // The engine dies; the next health check finds it gone.
  refuse_the_second_page_preview();
  const auto engine = engine_process_of(program_);
  ASSERT_TRUE(engine) << "the program's engine is not found";
  ASSERT_EQ(::kill(*engine, SIGKILL), 0);
  ASSERT_NO_FATAL_FAILURE(ask_the_engines_health());

  // While its edits are made again the tab says so and offers no document to edit.
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-restoring]", std::chrono::seconds(30)));
  EXPECT_FALSE(page_->find("[data-thumbnail-page]"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "engine-restart-restoring"));

  // The page added is back; the turn the new engine refused is named, and the tab unsaved.
  auto notice = page_->wait_for("[data-document-notice]", std::chrono::seconds(30));
  WORKBENCH_ASSERT_OK(notice);
  EXPECT_EQ(text_of("[data-document-notice]"),
            "引擎重启后，以下修改未能恢复：旋转 1 页（请求参数有误，操作未执行）。");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-page-count="2"])"));
  WORKBENCH_ASSERT_OK(page_->find(R"([aria-selected="true"] .tabbar-dirty)"));
  WORKBENCH_ASSERT_OK(page_->wait_for(
      R"([data-status="PDF 引擎已重新启动，未命名.pdf 的修改未能全部恢复，请查看标签页中的说明。"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "engine-restart-refused"));
  click(R"([data-action="notice-dismiss"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-document-notice]"));
}

// The whole program dies under the user's unsaved work, as a crash, an out-of-memory kill or a
// power loss would end it, and is started again with the same file.
class ProgramKilled : public EveryKindOfEditRestart {
 protected:
  // The first text edited, a note added to the first page and the third page turned.
  void edit_three_kinds() {
    ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {chapter_.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
    ASSERT_NO_FATAL_FAILURE(edit_first_text(kEditedText));
    WORKBENCH_ASSERT_OK(page_->wait_for(kEditedUnit));
    WORKBENCH_ASSERT_OK(preview_annotation(*page_, "Square", "请核对这一段", 0));
    WORKBENCH_ASSERT_OK(commit_candidate(*page_));
    ASSERT_NO_FATAL_FAILURE(edit_page(3, "page-rotate"));
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([aria-selected="true"] .tabbar-dirty)"));
  }

  // SIGKILL, then the program started again with the chapter once the killed one is gone.
  void kill_the_program_and_start_again() {
    ASSERT_NO_FATAL_FAILURE(kill_the_program());
    ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {chapter_.string()}));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  }

  static std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static constexpr const char* kOffer =
      R"([data-journal-offer="recovered"][data-file-changed="false"])";
};

TEST_F(ProgramKilled, CommittedEditsAreOfferedWhenTheFileIsOpenedAgainAndRestoredAndSaved) {
  const DisplayKeyboard keyboard;
  const auto links = workbench_page_annotations(chapter_, 0);
  ASSERT_NO_FATAL_FAILURE(edit_three_kinds());
  ASSERT_NO_FATAL_FAILURE(kill_the_program_and_start_again());

  // The file as it is, unsaved edits offered over it; restored, they are back and unsaved.
  WORKBENCH_ASSERT_OK(page_->wait_for(kOffer, std::chrono::seconds(30)));
  EXPECT_FALSE(page_->find(".tabbar-dirty")) << "the file as opened is marked unsaved";
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "program-killed-offer"));
  click(R"([data-action="journal-restore"])");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-status="已恢复 3 处未保存的修改。"])", std::chrono::seconds(60)));
  click(R"([data-thumbnail-page="1"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(kEditedUnit, std::chrono::seconds(30)));
  WORKBENCH_ASSERT_OK(page_->find(R"([aria-selected="true"] .tabbar-dirty)"));
  EXPECT_FALSE(page_->find("[data-journal-offer]"));
  EXPECT_FALSE(page_->find("[data-document-notice]")) << text_of("[data-document-notice]");

  // Saved, the file holds the three edits.
  const fs::path saved = root_ / "out" / "chapter recovered.pdf";
  auto before = visible_windows(program_);
  WORKBENCH_ASSERT_OK(before);
  click(R"([data-action="save-as"]:not([disabled]))");
  ASSERT_NO_FATAL_FAILURE(scan_the_sign_in_code());
  WORKBENCH_ASSERT_OK(answer_save_dialog(program_, *before, saved));
  ASSERT_NO_FATAL_FAILURE(wait_saved(saved));
  EXPECT_NE(checked(saved).find("No syntax or stream"), std::string::npos) << checked(saved);
  EXPECT_NE(output_of("pdftotext -q -f 1 -l 1 " + quoted(saved) + " -").find(kEditedText),
            std::string::npos);
  const std::string turned = output_of("pdfinfo -f 1 -l 4 " + quoted(saved));
  EXPECT_TRUE(std::regex_search(turned, std::regex(R"(Page +3 rot: +90\n)"))) << turned;
  auto annotations = links;
  annotations.emplace_back("/Square", "请核对这一段");
  EXPECT_EQ(workbench_page_annotations(saved, 0), annotations);
}

TEST_F(ProgramKilled, CommittedEditsLetGoLeaveTheFileAsItWasAndAreNotOfferedAgain) {
  const std::string original = file_bytes(chapter_);
  ASSERT_NO_FATAL_FAILURE(edit_three_kinds());
  ASSERT_NO_FATAL_FAILURE(kill_the_program_and_start_again());

  WORKBENCH_ASSERT_OK(page_->wait_for(kOffer, std::chrono::seconds(30)));
  click(R"([data-action="journal-discard"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone("[data-journal-offer]"));
  EXPECT_FALSE(page_->find(".tabbar-dirty"));
  EXPECT_FALSE(page_->find(kEditedUnit)) << "an edit let go is on the page";
  auto kept = page_->evaluate(
      "return Object.keys(localStorage).filter(k => k.startsWith('wendle.recovery')).length;");
  WORKBENCH_ASSERT_OK(kept);
  EXPECT_EQ(*kept, 0);
  EXPECT_EQ(file_bytes(chapter_), original);

  // Killed once more with nothing unsaved, the next run offers nothing.
  ASSERT_NO_FATAL_FAILURE(kill_the_program_and_start_again());
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-text-unit-id]", std::chrono::seconds(30)));
  EXPECT_FALSE(page_->find("[data-journal-offer]"));
}

// The engine killed twice in a row under a document: after each restart the page on screen has
// its text again, ready to be clicked, asked of the engine that now runs.
TEST_F(EveryKindOfEditRestart, TheTextOfThePageShownComesBackAfterEachOfTwoRestartsInARow) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {chapter_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-text-unit-id]", std::chrono::seconds(30)));
  for (int restart = 1; restart <= 2; ++restart) {
    const auto engine = engine_process_of(program_);
    ASSERT_TRUE(engine) << "the program's engine is not found";
    ASSERT_EQ(::kill(*engine, SIGKILL), 0);
    ASSERT_NO_FATAL_FAILURE(ask_the_engines_health());
    WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-status="PDF 引擎已重新启动，文档已重新打开。"])",
                                        std::chrono::seconds(60)));
    WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(30)));
    SCOPED_TRACE("restart " + std::to_string(restart));
    WORKBENCH_ASSERT_OK(page_->wait_for("[data-text-unit-id]", std::chrono::seconds(10)));
    // The text is the new engine's: a click on it opens the editor.
    auto editor = open_editor_on("[data-text-unit-id]");
    WORKBENCH_ASSERT_OK(editor);
    click(R"([data-action="text-cancel"])");
    WORKBENCH_ASSERT_OK(page_->wait_gone("textarea[data-text-editor]"));
  }
}

// The file is written anew on disk under a page turned in it, at the same size and with other
// bytes, and then the engine dies: the turn is not laid onto the new content unasked. The tab
// shows the file as it is now and asks; told to, it makes the turn again there.
TEST_F(EveryKindOfEditRestart, EditsOnAFileRewrittenAtTheSameSizeWaitForTheUsersWordAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {chapter_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  ASSERT_NO_FATAL_FAILURE(edit_page(3, "page-rotate"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([aria-selected="true"] .tabbar-dirty)"));

  // Another program writes the file again: one digit of its identifier differs.
  std::string bytes;
  {
    std::ifstream in(chapter_, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto id = bytes.find("/ID [<");
  ASSERT_NE(id, std::string::npos) << "the chapter has no identifier to change";
  char& digit = bytes[id + 6];
  digit = digit == '0' ? '1' : '0';
  std::ofstream(chapter_, std::ios::binary | std::ios::trunc) << bytes;

  const auto engine = engine_process_of(program_);
  ASSERT_TRUE(engine) << "the program's engine is not found";
  ASSERT_EQ(::kill(*engine, SIGKILL), 0);
  ASSERT_NO_FATAL_FAILURE(ask_the_engines_health());

  const char* offer = R"([data-journal-offer="changed"][data-file-changed="true"])";
  WORKBENCH_ASSERT_OK(page_->wait_for(offer, std::chrono::seconds(60)));
  EXPECT_FALSE(page_->find(".tabbar-dirty")) << "the file as it is now is marked unsaved";
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "engine-restart-file-changed"));
  click(R"([data-action="journal-restore"])");
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-status="已恢复 1 处未保存的修改。"])", std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(page_->find(R"([aria-selected="true"] .tabbar-dirty)"));

  const fs::path turned = root_ / "turned.pdf";
  WORKBENCH_ASSERT_OK(write_committed_pdf(*session_, turned));
  const std::string pages = output_of("pdfinfo -f 1 -l 4 " + quoted(turned));
  EXPECT_TRUE(std::regex_search(pages, std::regex(R"(Page +3 rot: +90\n)"))) << pages;
}

// A note placed and then a text typed, neither applied, when the engine dies: restored in that
// order, the text draft opens its editor on the unit after the note's commit named every unit of
// the page anew.
TEST_F(EveryKindOfEditRestart, ATextDraftRestoredAfterAnotherKindsCommitFindsItsText) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {chapter_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(preview_annotation(*page_, "Square", "先于文字的草稿", 0));
  auto editor = open_editor_on("[data-text-unit-id]");
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(page_->replace_text(*editor, "Typed after a note"));

  const auto engine = engine_process_of(program_);
  ASSERT_TRUE(engine) << "the program's engine is not found";
  ASSERT_EQ(::kill(*engine, SIGKILL), 0);
  ASSERT_NO_FATAL_FAILURE(ask_the_engines_health());

  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="draft-restore"] [data-draft-offer="2"])",
                                      std::chrono::seconds(60)));
  auto kinds = page_->evaluate(
      "return [...document.querySelectorAll('[data-draft-kind]')].map(e => e.dataset.draftKind);");
  WORKBENCH_ASSERT_OK(kinds);
  ASSERT_EQ(*kinds, base::JsonValue::parse(R"(["annotation","text"])"));
  click(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  WORKBENCH_ASSERT_OK(apply_restored_draft(*page_, "annotation", 0));
  WORKBENCH_ASSERT_OK(page_->wait_for(draft_restore_bar("text", "editing")));
  auto restored = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(restored);
  auto typed = page_->property(*restored, "value");
  WORKBENCH_ASSERT_OK(typed);
  EXPECT_EQ(*typed, "Typed after a note");
}

// A blank document's edits, the program killed under them: the next start offers them on a blank
// document of its own, and restores them there.
TEST_F(ProgramKilled, ABlankDocumentsEditsAreOfferedAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {}));
  click(R"([data-action="create-blank"])");
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  ASSERT_NO_FATAL_FAILURE(edit_page(1, "page-insert-blank"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-page-count="2"])"));

  ASSERT_NO_FATAL_FAILURE(kill_the_program());
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {}));

  WORKBENCH_ASSERT_OK(page_->wait_for(kOffer, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(page_->find(R"([data-page-count="1"])"));
  // Clicked once the page is drawn and the window stands still, as a person clicks what they see:
  // a click at the button's place while the bar still moves can land on its neighbour, which lets
  // the edits go.
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(keep_window_picture(*page_, "program-killed-blank-offer"));
  click(R"([data-action="journal-restore"])");
  WORKBENCH_ASSERT_OK(page_->wait_gone(kOffer));
  WORKBENCH_ASSERT_OK(
      page_->wait_for(R"([data-status="已恢复 1 处未保存的修改。"])", std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-page-count="2"])"));
  WORKBENCH_ASSERT_OK(page_->find(R"([aria-selected="true"] .tabbar-dirty)"));
}

}  // namespace
}  // namespace wendle::ui::testing
