// Answers that come late or never, in the real program's window under the test display: the
// stand-in engine answers every page read 12 s after it is asked, past the ten idle seconds after
// which the web view lets go of the JavaScript context that handed the shell the calls. Three
// batches of reads of the gnuplot manual, one after the other, are all answered, the program lives
// on and a text edit of the manual still goes through. (The shell that built its answers in those
// contexts ended on the third batch.)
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
// As many as the page reads' lane runs at once, so that every read is answered late, none cut off.
constexpr int kReadsPerBatch = 100;
constexpr int kBatches = 3;

// The page's script of a test: `body` after `post(command, payload)`, which calls a command through
// the page's bridge and resolves with the shell's envelope, whichever way the call settled (the
// envelope comes as JSON text, the message of the post's rejection).
std::string page_script(std::string_view body) {
  std::string script = R"js(
const post = (command, payload) =>
  window.webkit.messageHandlers.wendle.postMessage({ command, payload }).catch((error) => {
    try {
      return JSON.parse(error.message);
    } catch {
      return { failed: String(error) };
    }
  });
)js";
  script += body;
  return script;
}

// Posts `count` page reads at once through the page's bridge and answers how they ended: how many
// were answered with a page, the first other reply, and how long the last took. The reads ask for
// the first few pages only, whose models the engine holds already: what is tested is the lateness
// of the answers, and building a hundred page models in the three seconds between the engine's
// delay and the reads' deadline is more than a loaded machine does.
const std::string kReadPagesAtOnce = page_script(R"js(
const [count] = arguments;
const done = arguments[arguments.length - 1];
const session = document.querySelector('.workspace-document').dataset.session;
const pages = Math.min(4, Number(document.querySelector('.toolbar-pages').dataset.pageCount));
const read = (page) => post('editor_page', { sessionId: session, page });
const started = performance.now();
Promise.all(Array.from({ length: count }, (_, i) => read(i % pages))).then((replies) => {
  const other = replies.filter((reply) => !reply || !('json' in reply));
  done({ pages: replies.length - other.length, firstOther: JSON.stringify(other[0] ?? null),
         ms: performance.now() - started });
});
)js");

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

TEST_F(LateAnswers, ReadsAnsweredLateBatchAfterBatchLeaveTheProgramWorking) {
  auto manual = shipped_pdf(kGnuplotManual);
  WORKBENCH_ASSERT_OK(manual);
  start(wendle::build_paths::wendle_program(), {manual->string()});
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  // The driver's default of 30 s leaves a batch too little room on a loaded machine.
  WORKBENCH_ASSERT_OK(
      driver_->send("POST", "/session/" + session_->id() + "/timeouts", {{"script", 120'000}}));

  for (int batch = 0; batch < kBatches; ++batch) {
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

// 2,500 reads of the document's bytes posted at once while the engine stalls every byte stream
// after its response head; meanwhile the health of the engine and a page's text model are asked
// every half second. Answers which reads ended how, how long the slowest took, and how long each
// health check and page model took.
const std::string kStallReadsAndCheck = page_script(R"js(
const [count] = arguments;
const done = arguments[arguments.length - 1];
const root = document.querySelector('.workspace-document');
const timed = async (command, payload) => {
  const asked = performance.now();
  const reply = await post(command, payload);
  return { ms: performance.now() - asked, reply };
};
const reads = Array.from({ length: count }, (_, i) =>
  timed('editor_pdf_range', { sessionId: root.dataset.session,
                             artifactRevisionId: root.dataset.revision, start: i, end: i }));
let ended = false;
Promise.all(reads).then(() => { ended = true; });
(async () => {
  const checks = [];
  const started = performance.now();
  while (!ended && performance.now() - started < 60000) {
    const health = await timed('editor_sidecar_health', {});
    const model = await timed('editor_page', { sessionId: root.dataset.session, page: 1 });
    checks.push({ health: health.ms, healthy: 'json' in health.reply, model: model.ms,
                  modelRead: 'json' in model.reply });
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  const outcomes = await Promise.all(reads);
  const codes = {};
  for (const { reply } of outcomes) {
    const code = 'error' in reply ? reply.error.split(':')[0] : 'bytes' in reply ? 'bytes' : 'other';
    codes[code] = (codes[code] ?? 0) + 1;
  }
  done({ reads: outcomes.length, codes, slowestRead: Math.max(...outcomes.map((o) => o.ms)),
         checks });
})();
)js");

// The first reads (the page's own, of the whole file) are served; every later one stalls.
class StalledReads : public WindowedWorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    const fs::path script = root_ / "stalled reads.json";
    std::ofstream(script) << R"({"methods": {"/kelvor.sidecar.v2.ArtifactService/ReadArtifact": [)"
                          << R"({"calls": 2}, {"stream": {"stallAfterHead": true}}]}})";
    WorkbenchOptions options;
    options.environment.emplace_back("KELVOR_STANDIN_SCRIPT", script.string());
    return options;
  }
};

TEST_F(StalledReads, AStalledBacklogNeverHoldsBackAHealthCheckAndEveryReadEndsAtItsDeadline) {
  constexpr int kReads = 2'500;
  // A byte read's deadline, and the grace after which the shell answers a read in its place.
  constexpr double kDeadlineMs = 15'000;
  constexpr double kGraceMs = 2'000;
  auto manual = shipped_pdf(kGnuplotManual);
  WORKBENCH_ASSERT_OK(manual);
  start(wendle::build_paths::wendle_program(), {manual->string()});
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  WORKBENCH_ASSERT_OK(
      driver_->send("POST", "/session/" + session_->id() + "/timeouts", {{"script", 120'000}}));

  auto outcome = session_->execute_async(kStallReadsAndCheck, base::JsonValue::array({kReads}));
  WORKBENCH_ASSERT_OK(outcome);
  EXPECT_EQ((*outcome)["reads"], kReads);
  EXPECT_FALSE((*outcome)["codes"].contains("bytes")) << outcome->dump();
  // Every read ends by its deadline and the grace, with a second to spare for a loaded machine.
  EXPECT_LE((*outcome)["slowestRead"].get<double>(), kDeadlineMs + kGraceMs + 1'000);
  const auto& checks = (*outcome)["checks"];
  EXPECT_GE(checks.size(), 10u) << outcome->dump();
  for (const auto& check : checks) {
    EXPECT_TRUE(check["healthy"].get<bool>()) << check.dump();
    EXPECT_LT(check["health"].get<double>(), 2'000) << check.dump();
    EXPECT_TRUE(check["modelRead"].get<bool>()) << check.dump();
    EXPECT_LT(check["model"].get<double>(), 2'000) << check.dump();
  }
  // And the program goes on answering once the backlog is gone.
  auto after = session_->execute_async(kReadPagesAtOnce, base::JsonValue::array({1}));
  WORKBENCH_ASSERT_OK(after);
  EXPECT_EQ((*after)["pages"], 1);
}

}  // namespace
}  // namespace wendle::ui::testing
