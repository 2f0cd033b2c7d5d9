// The real program's window under the test display, driven through WebKitWebDriver, for the
// end-to-end tests of the workbench: private folders (no hand-over to an instance the user runs,
// nothing written to the home, no keyring), the stand-in engine beside the program and the
// stand-in maker API in place of the maker's, and what the tests read back (the program's
// output, the saved PDFs, pictures of the window).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maker_standin.hpp"
#include "tests/support/child_processes.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"

namespace wendle::ui::testing {

// Evaluates `expression` (a Result) once and fails the test with its error.
#define WORKBENCH_ASSERT_OK(expression)                                    \
  do {                                                                     \
    const auto& workbench_result = (expression);                           \
    ASSERT_TRUE(workbench_result) << workbench_result.error().code << ": " \
                                  << workbench_result.error().detail;      \
  } while (false)

inline constexpr const char* kFirstPageDrawn =
    R"(canvas[data-page-number="1"][data-rendered="true"])";

// How much of the paper in a PNG picture of a page is ink: the share of its pixels clearly darker
// than paper, counted on the rows that show some paper (the driver paints the part of an element
// outside the window black). None when the bytes are not a picture or show no paper.
std::optional<double> workbench_ink_share(const std::string& png);

// The lines of a driven program's output that report a fault in the page: a console message of
// error level (uncaught exceptions among them) or a load the content-security policy refused.
std::vector<std::string> workbench_console_faults(const std::filesystem::path& output);

// Writes the committed revision of the document the window shows to `file`, read through the
// page's own bridge as the page view reads it.
base::Result<> write_committed_pdf(WebDriverSession& session, const std::filesystem::path& file);

// Every page's content streams as one text per page, as qpdf reads the file.
std::vector<std::string> workbench_page_contents(const std::filesystem::path& file);

// The lines of the stand-in engine's call log (KELVOR_STANDIN_CALL_LOG) that record a call of a
// method whose full name ends in "/`method`" ("ReadArtifact", "kelvor.sidecar.v2.AgentService/
// StartChat"), one JSON line each.
std::vector<std::string> logged_engine_calls(const std::filesystem::path& log,
                                             std::string_view method);

// A browser in place of the desktop's: writes `folder`/xdg-open, which adds each link it is asked
// to open as a line of `record`, and answers the PATH that finds it first.
std::string path_with_link_recorder(const std::filesystem::path& folder,
                                    const std::filesystem::path& record);

// The screen sizes the tests look at the window in: the smallest the window may be.
inline constexpr int kSmallestWindowWidth = 960;
inline constexpr int kSmallestWindowHeight = 680;

// The controls of the window (buttons, fields, tabs) that stick out of the window or out of a box
// that cuts them off, or that lie over one another, each described in a line; controls in a list
// that scrolls are left out (scrolling shows them). Empty when the layout is sound.
base::Result<std::vector<std::string>> workbench_layout_faults(WebDriverElements& page);

// Takes the picture of the window and keeps it as screenshots/<name>.png in the build folder, for
// a person to look at; fails when the layout has faults (listed).
base::Result<> keep_window_picture(WebDriverElements& page, const std::string& name);

// What a user does on the editing screens, played on the page of whichever window a test drives
// (its own, or one a driver attached to later). Each waits for the state it leads to and fails
// with what did not come.

// Clicks the element `css`, found again should the page draw it anew between finding it and the
// click (React replaces an element whose key changed), as a person's next look would.
[[nodiscard]] base::Result<> click_element(WebDriverElements& page, const std::string& css);

// Types `text` over what the field `css` holds.
[[nodiscard]] base::Result<> type_into(WebDriverElements& page, const std::string& css,
                                       std::string_view text);

// The revision the document shown stands at; empty while none is shown.
std::string shown_revision(WebDriverElements& page);

// Waits until the document shown stands at a revision other than `before`, its candidate gone.
[[nodiscard]] base::Result<> wait_for_commit(WebDriverElements& page, const std::string& before);

// Applies the candidate a panel shows (the commit of its candidate bar), and waits for the
// document to move on.
[[nodiscard]] base::Result<> commit_candidate(WebDriverElements& page);

// In the annotations panel: the shape `tool` ("Square") with the note `text`, placed by a click on
// page `page_index` (0-based), shown as a candidate.
[[nodiscard]] base::Result<> preview_annotation(WebDriverElements& page, const std::string& tool,
                                                std::string_view text, int page_index);

// In the annotations panel: a text stamp `text` saved to the library as `name`, then placed on
// page `page_index` (0-based), shown as a candidate.
[[nodiscard]] base::Result<> preview_new_stamp(WebDriverElements& page, std::string_view name,
                                               std::string_view text, int page_index);

// In the objects panel: the picture `file` imported into the image library through `program`'s
// native open dialog (the test holds the DisplayKeyboard), then placed on page `page_index`
// (0-based), shown as a candidate.
[[nodiscard]] base::Result<> preview_imported_image(WebDriverElements& page, pid_t program,
                                                    const std::filesystem::path& file,
                                                    int page_index);

// In the watermark pane, opened for it: the text watermark `text` on every page, previewed; the
// pane stays open with its preview shown.
[[nodiscard]] base::Result<> preview_watermark(WebDriverElements& page, std::string_view text);

// Applies the watermark pane's preview; the pane closes and the document moves on.
[[nodiscard]] base::Result<> apply_watermark(WebDriverElements& page);

// In the layers panel: the layer `layer` ("layer-2") switched on or off in the view, and that
// display previewed as the document's default, shown as a candidate.
[[nodiscard]] base::Result<> preview_layer_default(WebDriverElements& page,
                                                   const std::string& layer);

// The bar of the draft restore on the draft of `kind` ("page") at `step` ("shown").
std::string draft_restore_bar(const std::string& kind, const std::string& step);

// Applies the candidate the draft restore made again of the draft of `kind`, the `index`-th
// (0-based) of those offered, and waits for the restore to go on past it.
[[nodiscard]] base::Result<> apply_restored_draft(WebDriverElements& page, const std::string& kind,
                                                  int index);

// What the tests read back from a PDF with libqpdf, independently of the engine.

// The annotations of page `page` (0-based) of `pdf`: subtype and the stamp's text or contents.
std::vector<std::pair<std::string, std::string>> workbench_page_annotations(
    const std::filesystem::path& pdf, std::size_t page);

// The widths in pixels of the image XObjects page `page` (0-based) of `pdf` draws.
std::vector<long long> workbench_image_widths(const std::filesystem::path& pdf, std::size_t page);

// A PNG picture of `width` x `height` pixels of one colour (0xRRGGBBAA), written to `file`.
[[nodiscard]] base::Result<> write_plain_png(const std::filesystem::path& file, int width,
                                             int height, unsigned colour);

struct WorkbenchOptions {
  test::MakerStandinOptions maker;
  // Added to the program's environment (after the private folders, which it may not replace).
  WebDriver::Environment environment;
};

class WorkbenchTest : public ::testing::Test {
 protected:
  // What this suite's program runs with; called once by SetUp.
  virtual WorkbenchOptions options() { return {}; }

  void SetUp() override;
  // The program's output goes to a file the test folder takes with it: shown when a test failed.
  void TearDown() override;

  // The ticket of the QR sign-in the program is waiting on: the one it polls for.
  std::optional<std::string> polled_ticket();

  test::TempDir folder_;
  const std::filesystem::path root_ = folder_.path();
  const std::filesystem::path document_ = root_ / "three pages.pdf";
  // The driver's output and so the program's, with the page's console messages.
  const std::filesystem::path program_output_ = root_ / "program output.log";
  std::unique_ptr<test::MakerStandin> maker_;
  // The program's environment: the private folders, the maker's API and the suite's additions.
  WebDriver::Environment environment_;
  std::unique_ptr<WebDriver> driver_;  // ends before the folder goes
};

// A workbench test that drives the program's window at its smallest size: starts the program,
// clicks, reads texts, answers the native dialogs and the QR sign-in as a user does.
class WindowedWorkbenchTest : public WorkbenchTest {
 protected:
  // After a failure, also what the window showed then (its status line, tabs, notices and
  // dialogs): a run on another machine leaves only its output to read.
  void TearDown() override;

  // Starts `program` (the product's, or the one built with the build switches on) with `files`
  // to open and sizes its window as small as it may be.
  void start(const std::filesystem::path& program, const std::vector<std::string>& files);

  void click(const std::string& css);
  std::string text_of(const std::string& css);

  // Has the maker accept the QR sign-in the program shows and polls for.
  void scan_the_sign_in_code();

  // Ends the program with SIGKILL, as a crash, an out-of-memory kill or a power loss would, and
  // waits until it is gone; the driver's session and page go with it, for a start() again.
  void kill_the_program();

  // Clicks `css`, which opens a native save (or open) dialog, and answers it with `path`.
  void answer_dialog_of(const std::string& css, const std::filesystem::path& path,
                        bool open = false);

  std::optional<WebDriverSession> session_;
  std::optional<WebDriverElements> page_;
  pid_t program_ = 0;
};

}  // namespace wendle::ui::testing
