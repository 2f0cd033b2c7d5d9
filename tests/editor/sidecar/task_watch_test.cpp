// Following tasks of the real stand-in engine to their end: its WatchTask streams play each task's
// scripted history, and the events the watch sends reach a capturing sink.
#include "editor/sidecar/task_watch.hpp"

#include <gtest/gtest.h>

#include "tests/editor/scripted_task_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::kCompletedEvent;
using test_support::kConversionEvent;
using test_support::kinds_of;
using test_support::text_event;
namespace v2 = protocol::v2;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kEnd = R"({"end": true})";
constexpr std::string_view kProgressEvent = R"({"event": {"progress": {"stage": "parsing"}}})";

class TaskWatch : public test_support::ScriptedTaskTest {
 protected:
  base::Result<base::JsonValue> watch(v2::TaskSnapshot start, TaskWatchTimings timings = {}) {
    return watch_task_until_done(*client_, std::move(start), false, timings);
  }
};

// A stream window that runs out is the normal end of a quiet stream: the watch reopens at once
// from the same sequence, for as many windows as the task stays silent.
TEST_F(TaskWatch, ATaskSilentForSeveralWindowsCompletes) {
  auto start = start_task({R"({"pauseMs": 1500})", kConversionEvent, kCompletedEvent}, 41);
  TaskWatchTimings timings;
  timings.window = 300ms;
  auto result = watch(start, timings);
  ASSERT_TRUE(result) << result.error().code;
  EXPECT_EQ((*result)["taskId"], "conversion-1");
  EXPECT_EQ((*result)["stage"], "writing");

  const auto calls = watch_calls();
  EXPECT_GE(calls.size(), 4u);
  EXPECT_EQ(calls, std::vector<std::uint64_t>(calls.size(), 41));
  auto events = captured_.events();
  ASSERT_EQ(kinds_of(events), (std::vector<std::string>{"snapshot", "delta", "delta"}));
  EXPECT_EQ(events[1]["afterSequence"], 41);
  EXPECT_EQ(events[1]["sequence"], 42);
  EXPECT_EQ(events[2]["state"], 4);
}

// Streams that end without a final state count as failures, with waits of 100 and 200 ms.
TEST_F(TaskWatch, ThreeStreamsEndingWithoutAFinalStateFailIncomplete) {
  auto start = start_task({kEnd, kEnd, kEnd, kCompletedEvent});
  const auto began = Clock::now();
  auto result = watch(start);
  const auto took = Clock::now() - began;
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "sidecar_task_stream_incomplete");
  EXPECT_EQ(watch_calls(), (std::vector<std::uint64_t>{0, 0, 0}));
  EXPECT_GE(took, 300ms);
}

TEST_F(TaskWatch, AnAcceptedEventSetsTheCountOfFailuresBack) {
  auto start =
      start_task({kEnd, kEnd, kProgressEvent, kEnd, kEnd, kConversionEvent, kCompletedEvent});
  const auto began = Clock::now();
  auto result = watch(start);
  const auto took = Clock::now() - began;
  ASSERT_TRUE(result) << result.error().code;
  EXPECT_EQ(watch_calls(), (std::vector<std::uint64_t>{0, 0, 0, 1, 1}));
  EXPECT_GE(took, 600ms);  // 100 + 200, then 100 + 200 again
}

// Reads that fail DEADLINE_EXCEEDED end a stream the normal way; other failed reads count, and
// the third in a row ends the watch with its error.
TEST_F(TaskWatch, StreamFailuresOtherThanTheDeadlineCount) {
  constexpr std::string_view kDeadline = R"({"status": {"code": 4}})";
  constexpr std::string_view kBusy =
      R"({"status": {"code": 14, "errorDetail": {"reasonCode": "editor_engine_busy"}}})";
  auto start = start_task({kDeadline, kDeadline, kDeadline, kDeadline, kBusy, kBusy, kProgressEvent,
                           kBusy, kBusy, kBusy, kCompletedEvent});
  auto result = watch(start);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "editor_engine_busy");
  EXPECT_EQ(watch_calls(), (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 0, 0, 1, 1}));
}

// Events that do not follow the watched task, or say nothing, end the watch; a state the enum
// does not know is read on and refused by the next decision.
TEST_F(TaskWatch, EventsTheWatchCannotTakeEndIt) {
  struct Row {
    const char* what;
    std::vector<std::string_view> items;
    std::string error;
  };
  const std::vector<Row> rows{
      {"a payload kind the schema does not know",
       {R"({"unknownPayload": true})"},
       "sidecar_task_event_invalid"},
      {"a gap",
       {R"({"event": {"progress": {"stage": "parsing"}}, "sequence": 2})"},
       "sidecar_task_sequence_invalid"},
      {"another revision",
       {R"({"event": {"progress": {"stage": "parsing"}}, "snapshot": {"sessionId": "session-1",)"
        R"( "artifactRevisionId": "revision-1-9"}})"},
       "sidecar_task_sequence_invalid"},
      {"state 9", {R"({"event": {"status": {"state": 9}}})", kEnd}, "sidecar_task_state_invalid"},
  };
  std::vector<std::vector<std::string_view>> scripts;
  for (const auto& row : rows) scripts.push_back(row.items);
  const auto started = start_tasks(scripts);
  ASSERT_EQ(started.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    auto result = watch(started[i]);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, rows[i].error);
  }
}

// The sidecar no longer holds the events after the watch's sequence: the whole snapshot replaces
// the watch's copy, the text pending so far is dropped unsent, and the next stream resumes from
// the snapshot's sequence.
TEST_F(TaskWatch, AnExpiredCursorResynchronisesFromTheWholeSnapshot) {
  auto start = start_task({text_event(6, 'h'), R"({"cursorExpired": true})", text_event(5, 'w'),
                           kConversionEvent, kCompletedEvent});
  TaskWatchTimings timings;
  timings.flush_interval = 10s;  // no text goes out by time
  auto result = watch(start, timings);
  ASSERT_TRUE(result) << result.error().code;

  auto events = captured_.events();
  ASSERT_EQ(kinds_of(events), (std::vector<std::string>{"snapshot", "snapshot", "delta", "delta"}));
  EXPECT_EQ(events[1]["text"], "hhhhhh");
  EXPECT_EQ(events[1]["sequence"], 1);
  EXPECT_EQ(events[2]["afterSequence"], 1);
  EXPECT_EQ(events[2]["sequence"], 3);
  EXPECT_EQ(events[2]["textDelta"], "wwwww");
  EXPECT_EQ(events[3]["state"], 4);
  EXPECT_EQ(watch_calls(), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(calls_of("/kelvor.sidecar.v2.TaskService/GetTask"), 1u);
}

// The snapshot a resync fetches must be the watched task's: one of another task that has
// finished ends the watch, and its result is never taken for the watched task's.
TEST_F(TaskWatch, AResyncSnapshotOfAnotherTaskEndsTheWatch) {
  auto other = nlohmann::json::parse(kConversionEvent)["event"];
  other.update({{"instanceId", "engine-1"},
                {"taskId", "task-9"},
                {"snapshot", {{"sessionId", "session-1"}, {"artifactRevisionId", "revision-1-1"}}},
                {"sequence", 7},
                {"state", "TASK_COMPLETED"}});
  auto start = start_task(
      {R"({"cursorExpired": true})", kCompletedEvent}, 0,
      R"("/kelvor.sidecar.v2.TaskService/GetTask": [{"calls": 1, "reply": )" + other.dump() + "}]");
  // The watch compares instance ids with the client's own text: one fixed here lets the
  // script's snapshot carry it, so that only the task tells the snapshot apart.
  client_->instance_id = "engine-1";
  start.instance_id = "engine-1";
  auto result = watch(start);
  ASSERT_FALSE(result) << result->dump();
  EXPECT_EQ(result.error().code, "sidecar_task_identity_invalid");
  EXPECT_EQ(calls_of("/kelvor.sidecar.v2.TaskService/GetTask"), 1u);
  EXPECT_EQ(kinds_of(captured_.events()), std::vector<std::string>{"snapshot"});
}

// Text goes out once 4096 bytes gather, at once with any other event, and by time when the task
// pauses with text pending.
TEST_F(TaskWatch, TextIsCoalescedIntoFewDeltaEvents) {
  auto start = start_task({text_event(3000), text_event(3000), kProgressEvent, text_event(5, 'b'),
                           R"({"pauseMs": 1000})", kConversionEvent, kCompletedEvent});
  TaskWatchTimings timings;
  timings.flush_interval = 300ms;  // room for a slow start before the first two texts arrive
  auto result = watch(start, timings);
  ASSERT_TRUE(result) << result.error().code;

  struct Delta {
    std::uint64_t after, sequence;
    std::size_t text;
    bool stage, conversion;
    bool operator==(const Delta&) const = default;
  };
  std::vector<Delta> deltas;
  for (const auto& event : captured_.events()) {
    if (event["kind"] != "delta") continue;
    deltas.push_back({event["afterSequence"], event["sequence"],
                      event["textDelta"].get<std::string>().size(), !event["stage"].is_null(),
                      !event["conversion"].is_null()});
  }
  EXPECT_EQ(deltas, (std::vector<Delta>{{0, 2, 6000, false, false},
                                        {2, 3, 0, true, false},
                                        {3, 4, 5, true, false},
                                        {4, 5, 0, true, true},
                                        {5, 6, 0, true, true}}));
}

}  // namespace
}  // namespace wendle::editor::sidecar
