// Answers that come late, in the real program's window under the test display: the stand-in
// engine answers every page read 12 s after it is asked, and with the pool's places taken some
// reads wait longer still, far past the ten idle seconds after which the web view lets go of the
// JavaScript context that handed the shell their calls. Two batches of reads of the gnuplot
// manual are all answered, the program lives on and a text edit of the manual still goes through.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLateByMs = 12'000;
// More than the worker pool runs at once, so that the last of them are answered a round later.
constexpr int kReadsPerBatch = 200;

// Posts `count` page reads at once through the page's bridge and answers how they ended: how many
// were answered with a page, the first other reply, and how long the last took.
constexpr std::string_view kReadPagesAtOnce = R"js(
const [count] = arguments;
const done = arguments[arguments.length - 1];
const session = document.querySelector('.workspace-document').dataset.session;
const pages = Number(document.querySelector('.toolbar-pages').dataset.pageCount);
// The reply's envelope comes as JSON text, the message of the post's rejection.
const read = (page) =>
  window.webkit.messageHandlers.wendle
    .postMessage({ command: 'editor_page', payload: { sessionId: session, page } })
    .catch((error) => {
      try {
        return JSON.parse(error.message);
      } catch {
        return { failed: String(error) };
      }
    });
const started = performance.now();
Promise.all(Array.from({ length: count }, (_, i) => read(i % pages))).then((replies) => {
  const other = replies.filter((reply) => !reply || !('json' in reply));
  done({ pages: replies.length - other.length, firstOther: JSON.stringify(other[0] ?? null),
         ms: performance.now() - started });
});
)js";

class LateAnswers : public WindowedWorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    const fs::path script = root_ / "late page reads.json";
    std::ofstream(script) << R"({"methods": {"/kelvor.sidecar.v2.ReadingService/GetPage": [)"
                          << R"({"delayMs": )" << kLateByMs << "}]}}";
    WorkbenchOptions options;
    options.environment.emplace_back("KELVOR_STANDIN_SCRIPT", script.string());
    return options;
  }
};

TEST_F(LateAnswers, ReadsAnsweredLateInTwoBatchesLeaveTheProgramWorking) {
  auto manual = shipped_pdf(kGnuplotManual);
  WORKBENCH_ASSERT_OK(manual);
  start(wendle::build_paths::wendle_program(), {manual->string()});
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  // A batch takes two rounds of late answers; the driver's default of 30 s is too short for one.
  WORKBENCH_ASSERT_OK(
      driver_->send("POST", "/session/" + session_->id() + "/timeouts", {{"script", 120'000}}));

  for (int batch = 0; batch < 2; ++batch) {
    auto outcome =
        session_->execute_async(kReadPagesAtOnce, base::JsonValue::array({kReadsPerBatch}));
    WORKBENCH_ASSERT_OK(outcome);
    EXPECT_EQ((*outcome)["pages"], kReadsPerBatch) << outcome->dump();
    EXPECT_GE((*outcome)["ms"].get<double>(), kLateByMs) << "the answers were not late";
  }

  // The program is alive and its page answers: a text unit of the manual edited and committed.
  auto unit = page_->wait_for("[data-text-unit-id]");
  WORKBENCH_ASSERT_OK(unit);
  WORKBENCH_ASSERT_OK(page_->click(*unit));
  auto editor = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  WORKBENCH_ASSERT_OK(page_->replace_text(*editor, "gnuplot"));
  click(R"([data-action="text-preview"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-preview-shown="true"])"));
  click(R"([data-action="text-commit"]:not([disabled]))");
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-preview-shown="true"])"));
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-action="undo"]:not([disabled]))"));
}

}  // namespace
}  // namespace wendle::ui::testing
