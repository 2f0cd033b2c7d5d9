// Drafts of every kind of pending edit in the real program's window under the test display,
// driven through WebKitWebDriver, on pages of a real PDF (the gnuplot manual, package
// gnuplot-doc): a text typed in a chosen font with an undo history, a page rotation, a library
// image placed, an annotation and a watermark, each previewed and none applied; the page's process
// is killed, and the page loaded anew offers every one of them and restores each with what it was
// made with, the image (gone from the library meanwhile) only once its own file is picked again.
// What the restored drafts committed is read back from the committed revision itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/sha256.hpp"
#include "desktop_player.hpp"
#include "driven_program.hpp"
#include "long_pdf.hpp"
#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// The images of the program's image library (one folder per running program) under `data`.
std::vector<fs::path> library_images(const fs::path& data) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(data, ignored)) {
    const auto& path = entry.path();
    if (path.parent_path().parent_path().filename() == "images" && path.extension() == ".png")
      found.push_back(path);
  }
  return found;
}

// Ctrl with `key` (and Shift when `shift`) pressed in the text editor, as the page hears a key.
std::string press_in_editor(std::string_view key, bool shift) {
  return R"(document.querySelector('textarea[data-text-editor]').dispatchEvent(
      new KeyboardEvent('keydown', { key: ')" +
         std::string(key) + "', ctrlKey: true, shiftKey: " + (shift ? "true" : "false") +
         R"(, bubbles: true, cancelable: true }));
    return null;)";
}

// The text pdftotext reads on the first page of `pdf`.
std::string first_page_text(const fs::path& pdf) {
  const fs::path out = pdf.string() + ".txt";
  const std::string command =
      "pdftotext -q -f 1 -l 1 '" + pdf.string() + "' '" + out.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The first three pages of the gnuplot manual, written to `file`.
void cut_manual(const fs::path& file) {
  auto manual = shipped_pdf(kGnuplotManual);
  WORKBENCH_ASSERT_OK(manual);
  WORKBENCH_ASSERT_OK(write_long_pdf(*manual, 3, file, false));
}

// An undo back to a revision that holds a draft offers it, each time.
class DraftOffers : public WindowedWorkbenchTest {
 protected:
  void SetUp() override {
    WindowedWorkbenchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(cut_manual(manual_));
  }

  bool offered() { return static_cast<bool>(page_->find(R"([data-dialog="draft-restore"])")); }

  // Undoes (or redoes) the last edit and waits until the document stands at another revision.
  void step(const std::string& action) {
    const std::string before = revision();
    click(R"([data-action=")" + action + R"("]:not([disabled]))");
    for (int i = 0; i < 300 && revision() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  std::string revision() {
    auto value =
        page_->evaluate("return document.querySelector('.workspace-document').dataset.revision;");
    return value && value->is_string() ? value->get<std::string>() : std::string();
  }

  const fs::path manual_ = root_ / "gnuplot manual.pdf";
};

TEST_F(DraftOffers, ADraftIsOfferedEachTimeAnUndoLeadsBackToItsRevision) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  // A text typed and left, then a page rotated and applied: the draft stays with the revision
  // it was typed on.
  click("[data-text-unit-id]");
  auto editor = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(page_->replace_text(*editor, "Typed, not applied"));
  const std::string typed_on = revision();
  click(R"([data-action="page-rotate"]:not([disabled]))");
  click(R"([data-action="page-commit"]:not([disabled]))");
  for (int i = 0; i < 300 && revision() == typed_on; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(revision(), typed_on);
  EXPECT_FALSE(offered()) << "the revision arrived at holds no draft";

  // Back at the revision of the draft: offered; kept for later with Escape.
  ASSERT_NO_FATAL_FAILURE(step("undo"));
  ASSERT_EQ(revision(), typed_on);
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="draft-restore"] [data-draft-kind="text"])"));
  WORKBENCH_ASSERT_OK(
      page_->evaluate("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));"
                      "return null;"));
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="draft-restore"])"));

  // Forward and back again: offered again, and restored.
  ASSERT_NO_FATAL_FAILURE(step("redo"));
  EXPECT_FALSE(offered());
  ASSERT_NO_FATAL_FAILURE(step("undo"));
  click(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  editor = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  auto restored = page_->property(*editor, "value");
  WORKBENCH_ASSERT_OK(restored);
  EXPECT_EQ(*restored, "Typed, not applied");
}

// Drafts another part of the page carries to the revision shown (as the replay after an engine
// restart does, through a draft store of its own) are offered there at once.
TEST_F(DraftOffers, DraftsCarriedToTheRevisionShownAreOfferedThere) {
  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {manual_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(page_->wait_for("[data-text-unit-id]"));
  EXPECT_FALSE(offered());
  // A file's drafts are kept under its path and the content it was opened with. The names are
  // given as JSON, which is how script reads them.
  std::ifstream in(manual_, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string key = "file:" + manual_.string() + "#sha256:" + base::sha256_hex(bytes);
  const std::string place = "const docKey = " + base::JsonValue(key).dump() +
                            "; const revisionId = " + base::JsonValue(revision()).dump() + ";";
  auto carried = page_->evaluate(place + R"(
    const unitId = document.querySelector('[data-text-unit-id]').dataset.textUnitId;
    const draft = { kind: 'text', id: 'text:' + unitId, pageIndex: 0, label: '第 1 页的文字',
      updatedAt: Date.now(), images: [], unitId, text: 'Carried over', fontAssetId: null,
      fontSize: null, earlier: [], later: [] };
    localStorage.setItem('wendle.drafts.v2:' + encodeURIComponent(docKey) + ':' +
      encodeURIComponent(revisionId), JSON.stringify([draft]));
    window.dispatchEvent(new CustomEvent('wendle-drafts-moved', { detail: { docKey, revisionId } }));
    return null;)");
  WORKBENCH_ASSERT_OK(carried);
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="draft-restore"] [data-draft-kind="text"])"));
  click(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  auto editor = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  auto restored = page_->property(*editor, "value");
  WORKBENCH_ASSERT_OK(restored);
  EXPECT_EQ(*restored, "Carried over");
}

class DraftsWorkbench : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
    ASSERT_NO_FATAL_FAILURE(cut_manual(manual_));
    if (IsSkipped()) return;
    WORKBENCH_ASSERT_OK(write_plain_png(logo_, 36, 18, 0x2f6fedff));
    WORKBENCH_ASSERT_OK(write_plain_png(other_, 20, 20, 0xc03030ff));
  }

  void click(WebDriverElements& page, const std::string& css) {
    WORKBENCH_ASSERT_OK(click_element(page, css));
  }

  void type(WebDriverElements& page, const std::string& css, const std::string& text) {
    WORKBENCH_ASSERT_OK(type_into(page, css, text));
  }

  std::string evaluate_text(WebDriverElements& page, const std::string& script) {
    auto value = page.evaluate(script);
    return value && value->is_string() ? value->get<std::string>() : std::string();
  }

  std::string editor_text(WebDriverElements& page) {
    return evaluate_text(
        page, "return document.querySelector('textarea[data-text-editor]')?.value ?? '';");
  }

  // Clicks `css`, which opens the native open dialog, and answers it with `file`.
  void pick_file(WebDriverElements& page, const std::string& css, const fs::path& file) {
    auto before = visible_windows(program_->pid());
    WORKBENCH_ASSERT_OK(before);
    click(page, css);
    WORKBENCH_ASSERT_OK(answer_open_dialog(program_->pid(), *before, file));
  }

  // Makes the pending edits, one of each kind, in the window of a first driver that goes before
  // the kill. The font imported for the text is answered.
  void make_pending_edits(std::string& font);

  const fs::path manual_ = root_ / "gnuplot manual.pdf";
  const fs::path logo_ = root_ / "logo.png";
  const fs::path other_ = root_ / "other.png";
  std::unique_ptr<DrivenProgram> program_;
};

void DraftsWorkbench::make_pending_edits(std::string& font) {
  auto driver = WebDriver::attach(*program_);
  WORKBENCH_ASSERT_OK(driver);
  auto session = WebDriverSession::attach(**driver);
  WORKBENCH_ASSERT_OK(session);
  session->release();  // the program runs on when this driver goes
  WebDriverElements page(**driver, *session);
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));

  // A font of this machine imported into the library, to write the text in.
  click(page, R"([data-panel="fonts"])");
  WORKBENCH_ASSERT_OK(page.wait_for("[data-system-font]"));
  type(page, ".fonts-panel__search", "DejaVuSans");
  click(page, R"([data-system-font-name="DejaVuSans"] [data-action="font-import-system"])");
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-font-asset^="font-local-"])"));
  font = evaluate_text(
      page,
      R"(return document.querySelector('[data-font-asset^="font-local-"]').dataset.fontAsset;)");
  ASSERT_FALSE(font.empty());

  // A text typed in two runs, a pause between them, in that font: a draft with its history.
  click(page, "[data-text-unit-id]");
  WORKBENCH_ASSERT_OK(page.wait_for("textarea[data-text-editor]"));
  WORKBENCH_ASSERT_OK(page.wait_for(R"(.editbar-font select option[value=")" + font + R"("])"));
  click(page, R"(.editbar-font select option[value=")" + font + R"("])");
  type(page, "textarea[data-text-editor]", "Drafted once");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the typing's pause
  type(page, "textarea[data-text-editor]", "Drafted twice");

  // The first page rotated.
  click(page, R"([data-action="page-rotate"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page.wait_for("[data-page-preview]"));

  // An image imported into the library and placed on the first page.
  WORKBENCH_ASSERT_OK(preview_imported_image(page, program_->pid(), logo_, 0));

  // A rectangle with a note's text on the first page.
  WORKBENCH_ASSERT_OK(preview_annotation(page, "Square", "请核对草稿", 0));

  // A watermark on every page.
  WORKBENCH_ASSERT_OK(preview_watermark(page, "DRAFTMARK"));
}

TEST_F(DraftsWorkbench, EveryKindOfPendingEditIsOfferedAndRestoredAfterThePageProcessIsKilled) {
  const DisplayKeyboard keyboard;
  const fs::path calls = root_ / "engine calls.log";
  auto environment = environment_;
  environment.emplace_back("KELVOR_STANDIN_CALL_LOG", calls.string());
  auto program = DrivenProgram::start(wendle::build_paths::wendle_program(), {manual_.string()},
                                      environment, program_output_);
  WORKBENCH_ASSERT_OK(program);
  program_ = std::move(*program);
  // A driver that attaches while the page still loads cannot take another session later: the
  // first comes once the page has read its document's bytes.
  for (int i = 0; i < 600 && logged_engine_calls(calls, "ReadArtifact").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string font;
  ASSERT_NO_FATAL_FAILURE(make_pending_edits(font));

  // The page's process is killed; the window is served by a new one.
  const auto web_processes = web_processes_of(program_->pid());
  ASSERT_FALSE(web_processes.empty()) << "the program's web process is not found";
  for (pid_t pid : web_processes) ASSERT_EQ(::kill(pid, SIGKILL), 0) << pid;
  bool replaced = false;
  for (int i = 0; i < 300 && !replaced; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (pid_t pid : web_processes_of(program_->pid()))
      replaced = replaced || std::ranges::find(web_processes, pid) == web_processes.end();
  }
  ASSERT_TRUE(replaced) << "no new web process serves the page";
  // And the image goes from the library, as after a restart of the program.
  const auto images = library_images(root_ / "data");
  ASSERT_EQ(images.size(), 1u);
  fs::remove(images.front());

  auto driver = WebDriver::attach(*program_);
  WORKBENCH_ASSERT_OK(driver);
  auto session = WebDriverSession::attach(**driver);
  WORKBENCH_ASSERT_OK(session);
  WebDriverElements page(**driver, *session);
  // The program is asked to end as the test ends; the session is let go then, having read the
  // committed revision.
  struct Release {
    WebDriverSession& session;
    ~Release() { session.release(); }
  } release{*session};
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  // The restore is looked at in the smallest window.
  const base::JsonValue smallest = {kSmallestWindowWidth, kSmallestWindowHeight};
  bool sized = false;
  for (int attempt = 0; attempt < 30 && !sized; ++attempt) {
    if (attempt % 10 == 0)
      WORKBENCH_ASSERT_OK(page.set_window_size(kSmallestWindowWidth, kSmallestWindowHeight));
    auto size = page.evaluate("return [innerWidth, innerHeight];");
    sized = size && *size == smallest;
    if (!sized) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(sized) << "the window does not take the size " << smallest.dump();

  // Every draft is offered, oldest first.
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-dialog="draft-restore"] [data-draft-offer="5"])"));
  auto kinds = page.evaluate(
      "return [...document.querySelectorAll('[data-draft-kind]')].map(e => e.dataset.draftKind);");
  WORKBENCH_ASSERT_OK(kinds);
  EXPECT_EQ(*kinds, base::JsonValue::parse(R"(["text","page","image","annotation","watermark"])"));
  WORKBENCH_ASSERT_OK(keep_window_picture(page, "drafts-offered"));
  click(page, R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");

  // The text comes back in its editor with its font and its undo history, and is applied there.
  WORKBENCH_ASSERT_OK(page.wait_for(draft_restore_bar("text", "editing")));
  WORKBENCH_ASSERT_OK(page.wait_for("textarea[data-text-editor]"));
  EXPECT_EQ(editor_text(page), "Drafted twice");
  EXPECT_EQ(evaluate_text(page, "return document.querySelector('.editbar-font select').value;"),
            font);
  WORKBENCH_ASSERT_OK(keep_window_picture(page, "draft-text-restored"));
  WORKBENCH_ASSERT_OK(page.evaluate(press_in_editor("z", false)));
  EXPECT_EQ(editor_text(page), "Drafted once");
  WORKBENCH_ASSERT_OK(page.evaluate(press_in_editor("z", true)));
  EXPECT_EQ(editor_text(page), "Drafted twice");
  click(page, R"([data-action="text-preview"]:not([disabled]))");
  click(page, R"([data-action="text-commit"]:not([disabled]))");

  // The rotation is made again and applied.
  WORKBENCH_ASSERT_OK(apply_restored_draft(page, "page", 1));

  // The image is gone from the library: it is named, and taken back only from its own file.
  WORKBENCH_ASSERT_OK(page.wait_for(draft_restore_bar("image", "images-missing")));
  EXPECT_NE(evaluate_text(page, "return document.querySelector('[data-draft-note]').textContent;")
                .find("logo.png"),
            std::string::npos);
  WORKBENCH_ASSERT_OK(keep_window_picture(page, "draft-image-missing"));
  ASSERT_NO_FATAL_FAILURE(pick_file(page, R"([data-action="draft-reattach"])", other_));
  for (int i = 0; i < 100; ++i) {
    if (evaluate_text(page, "return document.querySelector('[data-draft-note]').textContent;")
            .find("other.png") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(evaluate_text(page, "return document.querySelector('[data-draft-note]').textContent;")
                .find("不是草稿中的图片"),
            std::string::npos);
  ASSERT_NO_FATAL_FAILURE(pick_file(page, R"([data-action="draft-reattach"])", logo_));
  WORKBENCH_ASSERT_OK(apply_restored_draft(page, "image", 2));

  WORKBENCH_ASSERT_OK(apply_restored_draft(page, "annotation", 3));
  WORKBENCH_ASSERT_OK(page.wait_for(draft_restore_bar("watermark", "shown")));
  WORKBENCH_ASSERT_OK(keep_window_picture(page, "draft-watermark-restored"));
  WORKBENCH_ASSERT_OK(apply_restored_draft(page, "watermark", 4));
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-status="草稿恢复完毕：已应用 5 处，共 5 处。"])"));

  // Every restored edit is in the committed revision, and no draft is left.
  const fs::path pdf = root_ / "restored.pdf";
  WORKBENCH_ASSERT_OK(write_committed_pdf(*session, pdf));
  const auto contents = workbench_page_contents(pdf);
  ASSERT_EQ(contents.size(), 3u);
  EXPECT_NE(first_page_text(pdf).find("Drafted twice"), std::string::npos);
  for (const auto& content : contents) EXPECT_NE(content.find("(DRAFTMARK)"), std::string::npos);
  EXPECT_EQ(workbench_image_widths(pdf, 0), std::vector<long long>{36});
  QPDF read;
  read.processFile(pdf.c_str());
  auto first = read.getAllPages().front();
  EXPECT_EQ(first.getKey("/Rotate").getIntValue(), 90);
  auto annotations = first.getKey("/Annots");
  ASSERT_TRUE(annotations.isArray());
  ASSERT_EQ(annotations.getArrayNItems(), 1);
  EXPECT_TRUE(annotations.getArrayItem(0).getKey("/Subtype").isNameAndEquals("/Square"));
  EXPECT_EQ(annotations.getArrayItem(0).getKey("/Contents").getUTF8Value(), "请核对草稿");
  auto left = page.evaluate(
      "return Object.keys(localStorage).filter(k => k.startsWith('wendle.drafts')).length;");
  WORKBENCH_ASSERT_OK(left);
  EXPECT_EQ(*left, 0);
}

}  // namespace
}  // namespace wendle::ui::testing
