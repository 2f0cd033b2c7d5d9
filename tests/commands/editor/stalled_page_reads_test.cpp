// Short commands beside a backlog of page reads that the real stand-in engine stalls, measured
// through the dispatcher as the front end meets them: 2,500 page reads wait on the engine, and a
// health check, a text preview, its commit and a save still answer at once; every read ends at
// its deadline (counted from when it was asked) plus the dispatcher's grace, and the pool stays
// bounded throughout.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/dispatch/command_lanes.hpp"
#include "base/latch.hpp"
#include "commands/command_frame.hpp"
#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace stalled_page_reads_test {

using app::testing::answer_text;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kReads = 2500;

// What each read was answered and how long after it was asked. Shared with the responders, which
// may outlive a test that fails early.
class ReadAnswers {
 public:
  explicit ReadAnswers(int count) : codes_(count), took_(count), answers_(count, 0) {}

  static app::Responder responder(std::shared_ptr<ReadAnswers> self, int index,
                                  Clock::time_point asked) {
    return app::Responder([self = std::move(self), index, asked](app::CommandAnswer answer) {
      self->record(index, Clock::now() - asked, answer_text(answer));
    });
  }

  bool wait_for_all(Clock::duration timeout) const {
    return all_answered_.wait_for(timeout).has_value();
  }

  std::vector<std::string> codes() const {
    std::lock_guard lock(mutex_);
    return codes_;
  }
  std::vector<Clock::duration> took() const {
    std::lock_guard lock(mutex_);
    return took_;
  }
  std::vector<int> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  void record(int index, Clock::duration took, std::string code) {
    std::lock_guard lock(mutex_);
    codes_[index] = std::move(code);
    took_[index] = took;
    ++answers_[index];
    if (++answered_ == static_cast<int>(codes_.size())) all_answered_.set();
  }

  mutable std::mutex mutex_;
  std::vector<std::string> codes_;
  std::vector<Clock::duration> took_;
  std::vector<int> answers_;
  int answered_ = 0;
  base::Latch<> all_answered_;
};

class StalledPageReads : public CommandFixture {
 protected:
  // Calls `command` and checks that it succeeds within the bound.
  void expect_answered_at_once(const std::string& command, const json& payload,
                               json* answer = nullptr) {
    SCOPED_TRACE(command);
    const auto asked = Clock::now();
    const auto result = call(command, payload);
    const auto took = Clock::now() - asked;
    ASSERT_TRUE(result.answer) << answer_text(result.answer);
    // A short command does not queue behind the reads: the bound leaves room for two loaded
    // cores, not for one turn of a stalled read (15 s).
    EXPECT_LT(took, 2s) << std::chrono::duration<double>(took).count() << " s";
    if (answer) *answer = json::parse(answer_text(result.answer));
  }
};

TEST_F(StalledPageReads, ShortCommandsAnswerAtOnceAndEveryReadEndsAtItsDeadline) {
  sign_in();
  // Every page read stalls in the engine: it gets no answer until the client gives it up.
  script(R"("/kelvor.sidecar.v2.ReadingService/GetPage": [{"delayMs": 600000}])");
  const json opened = open_session(write_pdf("doc.pdf", 2));
  ASSERT_EQ(opened["sessionId"], "session-1");

  auto reads = std::make_shared<ReadAnswers>(kReads);
  const std::string page_read = json{{"sessionId", "session-1"}, {"page", 1}}.dump();
  for (int i = 0; i < kReads; ++i) {
    app::dispatch_command_once(app(), &find_command,
                               app::Invocation{"editor_page", app::testing::json_payload(page_read),
                                               ReadAnswers::responder(reads, i, Clock::now())});
  }
  // Let the engine take the reads that found a place.
  std::this_thread::sleep_for(500ms);

  expect_answered_at_once("editor_sidecar_health", json::object());
  json preview;
  expect_answered_at_once(
      "editor_text_preview",
      {{"sessionId", "session-1"},
       {"request",
        {{"operations", {{{"operation", "update"}, {"targetElementId", "e"}, {"text", "Hi"}}}}}}},
      &preview);
  ASSERT_TRUE(preview.contains("previewId")) << preview.dump();
  expect_answered_at_once(
      "editor_text_commit",
      {{"sessionId", "session-1"}, {"request", {{"previewId", preview["previewId"]}}}});
  expect_answered_at_once(
      "editor_save_pdf_as",
      {{"sessionId", "session-1"}, {"outputPath", (dir.path() / "saved.pdf").string()}});
  // The reads hold their lane's places and no more threads than those and the few of the other
  // commands.
  EXPECT_LE(app().workers().thread_count(), app::kReadPlaces + 16);

  ASSERT_TRUE(reads->wait_for_all(kGetDeadline + 10s));
  EXPECT_EQ(reads->codes(),
            std::vector<std::string>(kReads, "error:sidecar_subscription_cancelled"));
  EXPECT_EQ(reads->answers(), std::vector<int>(kReads, 1));
  // Each read ends at its deadline from when it was asked, whether it ran or waited for a place
  // all along: not before, and not a turn of the places later. The grace is the dispatcher's two
  // seconds, and one more for two loaded cores.
  int early = 0;
  int late = 0;
  for (const auto took : reads->took()) {
    early += took < kGetDeadline;
    late += took > kGetDeadline + 3s;
  }
  EXPECT_EQ(early, 0);
  EXPECT_EQ(late, 0);

  // The lanes are not wedged: the next short command answers at once.
  expect_answered_at_once("editor_sidecar_health", json::object());
}

}  // namespace stalled_page_reads_test
}  // namespace wendle::commands::test
