// The "sidecar-task" payloads, as the front end reads them: every key of a kind present, in
// ascending byte order, null where the snapshot lacks the source.
#include "editor/sidecar/task_events.hpp"

#include <gtest/gtest.h>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "editor/codec/bridge_json.hpp"
#include "tests/editor/captured_task_events.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;
using test_support::CapturedTaskEvents;
using test_support::offline_client;

// Serves as input and as expected output, so its keys stand in ascending order with no blanks,
// just as the writer puts them out. A key added out of order would break the comparisons.
constexpr std::string_view kConversionJson =
    R"({"artifactRevisionId":"revision-1-1","expiresInSeconds":600,"exportStatus":"not_exported",)"
    R"("files":[],"format":"word","generation":"pending","mode":"preserve","outputSetId":"set-1",)"
    R"("reasonCode":null,"schemaVersion":1,"selectedPages":[1,2],"sourceSha256":"ab12",)"
    R"("stage":"parsing","taskId":"conversion-1"})";

v2::DtoEditorAgentChatResultWordTask conversion() {
  auto json = base::parse_json_value(kConversionJson);
  EXPECT_TRUE(json);
  auto message = codec::bridge_from_json<v2::DtoEditorAgentChatResultWordTask>(
      "DtoEditorAgentChatResultWordTask", *json);
  // ASSERT macros return without a value and cannot be used in a function that returns one. A
  // failed conversion is therefore recorded, and an empty message lets the test run on.
  EXPECT_TRUE(message) << message.error().code;
  return message ? *message : v2::DtoEditorAgentChatResultWordTask{};
}

// Fills every source an event draws on. The stage in the payload comes from the progress, whose
// fraction of 0.5 does not appear there, and TASK_RUNNING appears as the number 2.
v2::TaskSnapshot running_task() {
  v2::TaskSnapshot task;
  task.instance_id = "instance-1";
  task.snapshot = v2::SnapshotRef{"session-1", "revision-1-1"};
  task.task_id = "task-1";
  task.sequence = 9;
  task.state = v2::TASK_RUNNING;
  task.text = "Hello";
  task.progress = v2::TaskProgress{"parsing", 0.5};
  task.conversion = conversion();
  task.request_id = "start-1";
  return task;
}

class TaskEvents : public testing::Test {
 protected:
  // The one event sent, as text.
  std::string sent_text() {
    // Insists on exactly one event, so a test that sends more has to read captured_ itself.
    auto events = captured_.events();
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? "" : base::write_json(events.front());
  }

  // Declared before the client, because members are built in this order and the client takes its
  // sink from here.
  CapturedTaskEvents captured_;
  SidecarClient client_ = offline_client(captured_.sink());
};

TEST_F(TaskEvents, ASnapshotCarriesItsElevenKeysWithTheConversionRenderedByTheCodec) {
  send_task_snapshot_event(client_, running_task());
  EXPECT_EQ(sent_text(),
            R"({"artifactRevisionId":"revision-1-1","conversion":)" + std::string{kConversionJson} +
                R"(,"instanceId":"instance-1","kind":"snapshot","requestId":"start-1",)"
                R"("sequence":9,"sessionId":"session-1","stage":"parsing","state":2,)"
                R"("taskId":"task-1","text":"Hello"})");
}

TEST_F(TaskEvents, ADeltaNamesThePreviousEventsSequenceAndCarriesOnlyTheAddedText) {
  // The previous sequence is passed in and not worked out from the task: 7 goes out beside the
  // task's own 9, so the two need not be neighbours. The task's full text "Hello" is left out.
  send_task_delta_event(client_, running_task(), 7, " world");
  EXPECT_EQ(sent_text(), R"({"afterSequence":7,"artifactRevisionId":"revision-1-1","conversion":)" +
                             std::string{kConversionJson} +
                             R"(,"instanceId":"instance-1","kind":"delta","requestId":"start-1",)"
                             R"("sequence":9,"sessionId":"session-1","stage":"parsing","state":2,)"
                             R"("taskId":"task-1","textDelta":" world"})");
}

// Without a reference, progress or conversion every key is still there, as null; a state is the
// number as received, also outside the enum; a conversion the codec cannot render is null and the
// event still goes out.
TEST_F(TaskEvents, MissingSourcesAreNullAndStatesAreNumbersAsReceived) {
  v2::TaskSnapshot bare;
  bare.instance_id = "instance-1";
  bare.task_id = "task-1";
  // No enum value is meant here; the number has to reach the payload unchanged.
  bare.state = -3;
  send_task_snapshot_event(client_, bare);
  bare.state = v2::TASK_FAILED;
  bare.conversion = v2::DtoEditorAgentChatResultWordTask{};
  // One member is set so that the conversion is present but incomplete. The expected null thus
  // comes from a failed rendering, unlike in the first event, where there is no conversion at all.
  bare.conversion->task_id = "conversion-1";  // the other required members are missing
  send_task_delta_event(client_, bare, 0, "");

  auto events = captured_.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(base::write_json(events[0]),
            R"({"artifactRevisionId":null,"conversion":null,"instanceId":"instance-1",)"
            R"("kind":"snapshot","requestId":"","sequence":0,"sessionId":null,"stage":null,)"
            R"("state":-3,"taskId":"task-1","text":""})");
  // TASK_FAILED goes out as 5, and an empty added text stays an empty string and does not become
  // null.
  EXPECT_EQ(base::write_json(events[1]),
            R"({"afterSequence":0,"artifactRevisionId":null,"conversion":null,)"
            R"("instanceId":"instance-1","kind":"delta","requestId":"","sequence":0,)"
            R"("sessionId":null,"stage":null,"state":5,"taskId":"task-1","textDelta":""})");
}

TEST_F(TaskEvents, AWatchErrorCarriesItsTenKeysAndOnlyWhileTheClientIsCurrent) {
  // The conversion's task id is an argument of its own and does not come from the task. The
  // payload has neither a stage nor the conversion itself.
  send_task_watch_error_event(client_, running_task(), "conversion-1", "sidecar_task_cancelled");
  EXPECT_EQ(sent_text(),
            R"({"artifactRevisionId":"revision-1-1","conversionTaskId":"conversion-1",)"
            R"("error":"sidecar_task_cancelled","instanceId":"instance-1","kind":"watch-error",)"
            R"("requestId":"start-1","sequence":9,"sessionId":"session-1","state":2,)"
            R"("taskId":"task-1"})");

  // Raising the shared counter means that a newer instance has taken over, so this client is no
  // longer current. The same call as before then sends nothing, and the count stays at one.
  client_.instance_counter->fetch_add(1);
  send_task_watch_error_event(client_, running_task(), "conversion-1", "sidecar_task_cancelled");
  EXPECT_EQ(captured_.events().size(), 1u);
}

}  // namespace
}  // namespace wendle::editor::sidecar
