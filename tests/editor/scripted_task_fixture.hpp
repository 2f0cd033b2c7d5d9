// Tests that follow a task of the real stand-in engine: a Word conversion is started whose task
// plays a scripted history on its WatchTask streams, and the client's task events go to a
// capturing sink.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "captured_task_events.hpp"
#include "connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar::test_support {

inline constexpr std::string_view kWatchTaskPath = "/kelvor.sidecar.v2.TaskService/WatchTask";

// Script items: a Word conversion's state, the task's completion, and text of `bytes` bytes.
inline constexpr std::string_view kConversionEvent =
    R"({"event": {"conversion": {"schemaVersion": 1, "taskId": "conversion-1",
        "outputSetId": "set-1", "format": "word", "mode": "preserve",
        "artifactRevisionId": "revision-1-1", "sourceSha256": "ab12",
        "selectedPages": {"items": [1]}, "stage": "writing", "generation": "pending",
        "exportStatus": "not_exported", "files": {}, "expiresInSeconds": 600,
        "reasonCode": {"case1": {}}}}})";
inline constexpr std::string_view kCompletedEvent =
    R"({"event": {"status": {"state": "TASK_COMPLETED"}}})";
inline std::string text_event(std::size_t bytes, char fill = 'a') {
  return R"({"event": {"textDelta": {"text": ")" + std::string(bytes, fill) + R"("}}})";
}

class ScriptedTaskTest : public ConnectedSidecarTest {
 protected:
  // Connects with a Word conversion whose task plays `items` after its start snapshot at
  // `start_sequence` (and with `other_methods`, more of the script's "methods" object), opens a
  // session and starts the conversion: its start snapshot.
  protocol::v2::TaskSnapshot start_task(const std::vector<std::string_view>& items,
                                        std::uint64_t start_sequence = 0,
                                        const std::string& other_methods = {}) {
    auto started = start_tasks({items}, start_sequence, other_methods);
    return started.empty() ? v2::TaskSnapshot{} : started.front();
  }

  // The same for several conversions, one task each, in order.
  std::vector<protocol::v2::TaskSnapshot> start_tasks(
      const std::vector<std::vector<std::string_view>>& scripts, std::uint64_t start_sequence = 0,
      const std::string& other_methods = {}) {
    std::string entries;
    for (const auto& items : scripts) {
      std::string list;
      for (auto item : items) list += std::string{list.empty() ? "" : ","} + std::string{item};
      entries += std::string{entries.empty() ? "" : ","} + R"({"calls": 1, "task": {)" +
                 R"("startSequence": )" + std::to_string(start_sequence) + R"(, "events": [)" +
                 list + "]}}";
    }
    connect(R"("/kelvor.sidecar.v2.ConversionService/StartConversion": [)" + entries + "]" +
            (other_methods.empty() ? "" : ", " + other_methods));
    client_->task_event_sink = captured_.sink();
    const v2::SessionSummary session = open_session();
    std::vector<protocol::v2::TaskSnapshot> started;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      v2::StartConversionRequest request;
      request.context =
          v2::OperationContext{"start-" + std::to_string(i + 1),
                               v2::SnapshotRef{session.session_id, session.artifact_revision_id}};
      auto start = calls::call_unary<rpc::ConversionService::StartConversion>(client_->channel,
                                                                              prepared(request));
      EXPECT_TRUE(start) << (start ? "" : start.error().message);
      started.push_back(start ? *start : v2::TaskSnapshot{});
    }
    return started;
  }

  // The sequence each WatchTask call resumed after, in order.
  std::vector<std::uint64_t> watch_calls() const {
    std::vector<std::uint64_t> after;
    for (const auto& call : logged_calls()) {
      if (call["method"] == kWatchTaskPath) after.push_back(call["afterSequence"]);
    }
    return after;
  }

  CapturedTaskEvents captured_;
};

}  // namespace wendle::editor::sidecar::test_support
