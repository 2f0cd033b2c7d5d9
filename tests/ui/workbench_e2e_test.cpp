// The workbench as a user meets it, in the real program's window under the test display, driven
// through WebKitWebDriver: a real PDF given on the command line (the gnuplot manual) opens and its
// first page is drawn; a text unit of it is edited through preview and commit, undone, and the
// document saved as a new file, after the QR sign-in that a signed-out save asks for first, every
// page as it was; when the page's process is killed, the workbench comes back with the document
// as it was, unsaved edits and drafts included. The program runs with private folders, the
// stand-in engine beside it and the stand-in maker API in place of the maker's.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "desktop_player.hpp"
#include "driven_program.hpp"
#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// How many calls of the stand-in engine's call log went to a method whose name ends in `method`.
int engine_calls(const fs::path& log, std::string_view method) {
  return static_cast<int>(logged_engine_calls(log, method).size());
}

class Workbench : public WorkbenchTest {};

// A real document nobody here wrote, its page tree one of subtrees: its pages as qpdf counts
// them, its first page drawn in its own Type 1 fonts.
TEST_F(Workbench, OpensTheFileGivenAtLaunchAndDrawsItsFirstPage) {
  auto manual = copy_of_shipped_pdf(kGnuplotManual, root_);
  WORKBENCH_ASSERT_OK(manual);
  auto session =
      WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(), {manual->string()});
  WORKBENCH_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);

  auto first = page.wait_for(kFirstPageDrawn, std::chrono::seconds(60));
  WORKBENCH_ASSERT_OK(first);
  auto count = page.find("[data-page-count]");
  WORKBENCH_ASSERT_OK(count);
  auto shown = page.attribute(*count, "data-page-count");
  WORKBENCH_ASSERT_OK(shown);
  EXPECT_EQ(*shown, std::to_string(workbench_page_contents(*manual).size()));

  // What the canvas drew reaches the screen some frames later, and later still on a busy machine.
  std::optional<double> ink;
  for (int attempt = 0; attempt < 20 && !(ink && *ink > 0.001); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    auto picture = page.screenshot(*first);
    WORKBENCH_ASSERT_OK(picture);
    ink = workbench_ink_share(*picture);
    ASSERT_TRUE(ink) << "the screenshot is not a PNG picture of paper";
  }
  // A drawn page is mostly paper with some text on it; a blank one has no ink at all.
  EXPECT_GT(*ink, 0.001);
  EXPECT_LT(*ink, 0.5);

  // The page loaded under its content-security policy with a clean console; a moment more lets
  // late messages (the other pages' drawing, the worker's) arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto faults = workbench_console_faults(program_output_);
  std::string listed;
  for (const auto& line : faults) listed += "\n  " + line;
  EXPECT_TRUE(faults.empty()) << "the page's console reports faults:" << listed;
}

TEST_F(Workbench, EditsUndoesAndSavesAsANewFileAfterSigningIn) {
  if (!find_xdotool()) GTEST_SKIP() << "xdotool is not installed: nobody can answer the dialog";
  const DisplayKeyboard keyboard;
  // A real document nobody here wrote, edited in its own fonts.
  auto manual = copy_of_shipped_pdf(kGnuplotManual, root_);
  WORKBENCH_ASSERT_OK(manual);
  const auto original = workbench_page_contents(*manual);
  auto session =
      WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(), {manual->string()});
  WORKBENCH_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));

  // Edit: select a text unit, type the new text (in letters the font's subset holds), preview
  // it, commit it.
  auto unit = page.wait_for(R"([data-text-unit-id][title*="Interactive"])");
  WORKBENCH_ASSERT_OK(unit);
  auto title = page.attribute(*unit, "title");
  WORKBENCH_ASSERT_OK(title);
  std::string edited = *title;
  edited.replace(edited.find("Interactive"), std::string_view("Interactive").size(), "Interacting");
  WORKBENCH_ASSERT_OK(page.click(*unit));
  auto editor = page.wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  // A letter no installed font has (a Yi syllable) is found missing once the typing pauses, and
  // the finding goes with the text it was made for.
  WORKBENCH_ASSERT_OK(page.replace_text(*editor, edited + "\uA000"));
  auto missing = page.wait_for(R"([data-source-check="unavailable"])");
  WORKBENCH_ASSERT_OK(missing);
  auto said = page.property(*missing, "textContent");
  WORKBENCH_ASSERT_OK(said);
  EXPECT_NE(said->dump().find("\uA000"), std::string::npos) << said->dump();
  WORKBENCH_ASSERT_OK(page.replace_text(*editor, edited));
  WORKBENCH_ASSERT_OK(page.wait_gone("[data-source-check]"));
  auto preview = page.wait_for(R"([data-action="text-preview"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(preview);
  WORKBENCH_ASSERT_OK(page.click(*preview));
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-preview-shown="true"])"));
  auto commit = page.wait_for(R"([data-action="text-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(commit);
  WORKBENCH_ASSERT_OK(page.click(*commit));
  WORKBENCH_ASSERT_OK(page.wait_gone(R"([data-preview-shown="true"])"));

  // Undo, once the commit has made it possible.
  auto undo = page.wait_for(R"([data-action="undo"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(undo);
  WORKBENCH_ASSERT_OK(page.click(*undo));
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-action="undo"][disabled])"));
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn));

  // Save as, signed out: the QR sign-in comes first, and only then the native dialog, answered
  // from outside the program; nothing is written before the maker has the ticket scanned.
  const auto program = driven_program_pid();
  ASSERT_TRUE(program) << "the program the driver started is not found";
  auto before = visible_windows(*program);
  WORKBENCH_ASSERT_OK(before);
  auto save_as = page.find(R"([data-action="save-as"])");
  WORKBENCH_ASSERT_OK(save_as);
  WORKBENCH_ASSERT_OK(page.click(*save_as));
  const fs::path saved = root_ / "out" / "saved copy.pdf";
  bool signed_in = false;
  bool named = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(signed_in && named) && std::chrono::steady_clock::now() < deadline) {
    auto windows = visible_windows(*program);
    WORKBENCH_ASSERT_OK(windows);
    const bool dialog_shown = windows->size() > before->size();
    if (!signed_in) {
      ASSERT_FALSE(dialog_shown) << "the save dialog came before the sign-in";
      if (page.find(R"([data-dialog="sign-in"] img[data-qr])")) {
        EXPECT_FALSE(fs::exists(saved)) << "the copy was written before the sign-in";
        std::optional<std::string> ticket;
        for (int i = 0; i < 200 && !(ticket = polled_ticket()); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(ticket) << "the program does not poll for a sign-in ticket";
        ASSERT_TRUE(maker_->scan(*ticket));
        WORKBENCH_ASSERT_OK(page.wait_gone(R"([data-dialog="sign-in"])"));
        signed_in = true;
      }
    } else if (!named && dialog_shown) {
      WORKBENCH_ASSERT_OK(answer_save_dialog(*program, *before, saved));
      named = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(signed_in) << "the signed-out save showed no QR sign-in";
  ASSERT_TRUE(named) << "the save showed no native dialog";
  for (int i = 0; i < 300 && !fs::exists(saved); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The copy is written beside its place and renamed into it: once there, it is whole.
  ASSERT_TRUE(fs::exists(saved)) << "no file was saved";

  // The undone edit is not in the copy: every page draws what the file drew.
  const auto contents = workbench_page_contents(saved);
  ASSERT_EQ(contents.size(), original.size());
  for (std::size_t i = 0; i < contents.size(); ++i)
    EXPECT_EQ(contents[i], original[i]) << "page " << i + 1;
}

// The page's process ends (here it is killed): the workbench is shown again with its documents, the
// queued one at its edited revision, still marked unsaved, with the draft typed over it offered
// again, and the blank one beside it. WebKit's
// automation of a page ends with the page's process, so the program is started here rather than by
// the driver, and one driver makes the edits and goes before the kill, another looks after it.
TEST_F(Workbench, ComesBackWithItsDocumentsAndUnsavedEditsWhenThePageProcessIsKilled) {
  const fs::path calls = root_ / "engine calls.log";
  auto environment = environment_;
  environment.emplace_back("KELVOR_STANDIN_CALL_LOG", calls.string());
  auto program = DrivenProgram::start(wendle::build_paths::wendle_program(), {document_.string()},
                                      environment, program_output_);
  WORKBENCH_ASSERT_OK(program);
  constexpr const char* kEditedUnit = R"([data-text-unit-id][title="Goodbye Wendle"])";
  // A session that attaches while the page is still loading leaves WebKit's automation unable to
  // take another one later: the first driver comes once the page has read its document's bytes
  // (the engine opens a launch document before the page asks, so its open says nothing here).
  for (int i = 0; i < 600 && engine_calls(calls, "ReadArtifact") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    auto driver = WebDriver::attach(**program);
    WORKBENCH_ASSERT_OK(driver);
    auto session = WebDriverSession::attach(**driver);
    WORKBENCH_ASSERT_OK(session);
    session->release();  // the program runs on when this driver goes
    WebDriverElements page(**driver, *session);
    WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));

    // A committed edit, not saved: the tab is marked.
    auto unit = page.wait_for("[data-text-unit-id]");
    WORKBENCH_ASSERT_OK(unit);
    WORKBENCH_ASSERT_OK(page.click(*unit));
    auto editor = page.wait_for("textarea[data-text-editor]");
    WORKBENCH_ASSERT_OK(editor);
    WORKBENCH_ASSERT_OK(page.replace_text(*editor, "Goodbye Wendle"));
    auto preview = page.wait_for(R"([data-action="text-preview"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(preview);
    WORKBENCH_ASSERT_OK(page.click(*preview));
    WORKBENCH_ASSERT_OK(page.wait_for(R"([data-preview-shown="true"])"));
    auto commit = page.wait_for(R"([data-action="text-commit"]:not([disabled]))");
    WORKBENCH_ASSERT_OK(commit);
    WORKBENCH_ASSERT_OK(page.click(*commit));
    WORKBENCH_ASSERT_OK(page.wait_gone(R"([data-preview-shown="true"])"));
    WORKBENCH_ASSERT_OK(page.wait_for(".tabbar-dirty"));

    // And text being typed over the edited unit: a draft.
    auto edited = page.wait_for(kEditedUnit);
    WORKBENCH_ASSERT_OK(edited);
    WORKBENCH_ASSERT_OK(page.click(*edited));
    editor = page.wait_for("textarea[data-text-editor]");
    WORKBENCH_ASSERT_OK(editor);
    WORKBENCH_ASSERT_OK(page.replace_text(*editor, "Unfinished words"));

    // And a blank document beside it, which the open queue does not hold.
    auto create = page.find(R"([data-action="create-blank"])");
    WORKBENCH_ASSERT_OK(create);
    WORKBENCH_ASSERT_OK(page.click(*create));
    WORKBENCH_ASSERT_OK(page.wait_for(R"([data-tab-key="blank-1"][aria-selected="true"])"));
    WORKBENCH_ASSERT_OK(page.wait_for(R"([data-page-count="1"])"));
  }

  // The page's process is killed; the window is served by a new one.
  const auto web_processes = web_processes_of((*program)->pid());
  ASSERT_FALSE(web_processes.empty()) << "the program's web process is not found";
  for (pid_t pid : web_processes) ASSERT_EQ(::kill(pid, SIGKILL), 0) << pid;
  bool replaced = false;
  for (int i = 0; i < 300 && !replaced; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (pid_t pid : web_processes_of((*program)->pid()))
      replaced = replaced || std::ranges::find(web_processes, pid) == web_processes.end();
  }
  ASSERT_TRUE(replaced) << "no new web process serves the page";

  auto driver = WebDriver::attach(**program);
  WORKBENCH_ASSERT_OK(driver);
  auto session = WebDriverSession::attach(**driver);
  WORKBENCH_ASSERT_OK(session);
  session->release();  // the program is asked to end as the test ends
  WebDriverElements page(**driver, *session);
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(page.wait_for(kEditedUnit));
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-page-count="3"])"));
  EXPECT_TRUE(page.find(R"([data-tab-key^="request:"] .tabbar-dirty)"))
      << "the unsaved edit is no longer marked";

  // The draft is offered and taken back into the editor.
  auto restore = page.wait_for(R"([data-dialog="draft-restore"] [data-action="confirm-ok"])");
  WORKBENCH_ASSERT_OK(restore);
  WORKBENCH_ASSERT_OK(page.click(*restore));
  auto editor = page.wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  auto typed = page.property(*editor, "value");
  WORKBENCH_ASSERT_OK(typed);
  EXPECT_EQ(*typed, "Unfinished words");

  // The blank document is there too, in a tab of its own, and shows again.
  auto blank = page.wait_for(R"([data-tab-key="blank-1"])");
  WORKBENCH_ASSERT_OK(blank);
  WORKBENCH_ASSERT_OK(page.click(*blank));
  WORKBENCH_ASSERT_OK(page.wait_for(R"([data-page-count="1"])"));
  EXPECT_FALSE(page.find("[data-tab-key] ~ [data-tab-key] ~ [data-tab-key]"))
      << "each document shows in one tab";
  // The page took the session the shell held for the document: the file was not opened again.
  EXPECT_EQ(engine_calls(calls, "OpenSession"), 1);
}

}  // namespace
}  // namespace wendle::ui::testing
