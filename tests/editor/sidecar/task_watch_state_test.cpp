// What a watch makes of a task's events without any call: the checks on every event, the running
// copy of the task, the coalesced delta events and the decision how the watch ends.
#include "editor/sidecar/task_watch_state.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "editor/codec/bridge_json.hpp"
#include "tests/editor/captured_task_events.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace v2 = protocol::v2;
using Clock = TaskWatchState::Clock;
using test_support::CapturedTaskEvents;
using test_support::kinds_of;
using test_support::offline_client;

// `name` is the schema name and has to belong to `T`. A failed decode is recorded with EXPECT,
// since ASSERT cannot be used in a function that returns a value, and a default `T` goes back to
// the caller.
template <class T>
T from_json(std::string_view name, std::string_view text) {
  auto json = base::parse_json_value(text);
  EXPECT_TRUE(json);
  auto message = codec::bridge_from_json<T>(name, *json);
  EXPECT_TRUE(message) << name << ": " << message.error().code;
  return message ? *message : T{};
}

// The conversion's own id, `conversion-1`, differs from the watched `task-1`. Its stage stays
// `queued` even in the rows where the task has completed: the decision goes by the task's state,
// not by this stage.
v2::DtoEditorAgentChatResultWordTask queued_conversion() {
  return from_json<v2::DtoEditorAgentChatResultWordTask>(
      "DtoEditorAgentChatResultWordTask",
      R"({"artifactRevisionId":"revision-1-1","exportStatus":"not_exported",)"
      R"("expiresInSeconds":600,"files":[],"format":"word","generation":"pending",)"
      R"("mode":"preserve","outputSetId":"set-1","reasonCode":null,"schemaVersion":1,)"
      R"("selectedPages":[1],"sourceSha256":"ab12","stage":"queued","taskId":"conversion-1"})");
}

v2::EditorAgentChatResultChoice agent_result() {
  return from_json<v2::EditorAgentChatResultChoice>(
      "EditorAgentChatResultChoice",
      R"({"answer":"42","kind":"answer","readPages":[],"requestId":"start-1",)"
      R"("status":"completed"})");
}

// The instance, session, revision and task id here have to agree with those in `event`, or
// `accept` refuses the event. Tests that want a refusal change one field afterwards.
v2::TaskSnapshot task_at(std::uint64_t sequence, std::int32_t state = v2::TASK_RUNNING) {
  v2::TaskSnapshot task;
  task.instance_id = "instance-1";
  task.snapshot = v2::SnapshotRef{"session-1", "revision-1-1"};
  task.task_id = "task-1";
  task.sequence = sequence;
  task.state = state;
  task.request_id = "start-1";
  return task;
}

v2::TaskEvent event(std::uint64_t sequence, v2::TaskEvent::Payload payload) {
  return v2::TaskEvent{"instance-1", v2::SnapshotRef{"session-1", "revision-1-1"}, "task-1",
                       sequence, std::move(payload)};
}

v2::TaskEvent text(std::uint64_t sequence, std::size_t bytes) {
  return event(sequence, v2::TextDelta{std::string(bytes, 'a')});
}

// Time is passed in, so tests move the clock by adding to `t0_` and need not sleep. All states of
// one test send into the same `captured_`, so their events are counted together.
class TaskWatchStateTest : public testing::Test {
 protected:
  // Starting already sends the snapshot, so it is the first event captured. Tests of a refused
  // start call `TaskWatchState::start` directly, because this helper goes on to unwrap the state.
  TaskWatchState start(v2::TaskSnapshot task, bool return_on_conversion = false) {
    auto state = TaskWatchState::start(client_, std::move(task), return_on_conversion, 100ms, t0_);
    EXPECT_TRUE(state) << state.error().code;
    return std::move(*state);
  }

  // How a watch that starts from `task` ends before reading anything.
  std::string decided(v2::TaskSnapshot task, bool return_on_conversion = false) {
    // `decide` has three answers, folded into one string for the table: no value means read on, a
    // value holding JSON is the task's result, and a value holding an error ends the watch with
    // that code.
    auto end = start(std::move(task), return_on_conversion).decide();
    if (!end) return "reads on";
    return *end ? base::write_json(**end) : (*end).error().code;
  }

  CapturedTaskEvents captured_;
  // Declared after `captured_` because it is built from that object's sink, and members are
  // initialised in the order of their declaration.
  SidecarClient client_ = offline_client(captured_.sink());
  Clock::time_point t0_ = Clock::now();
};

TEST_F(TaskWatchStateTest, AStartWithoutASnapshotReferenceFailsBeforeAnyEvent) {
  v2::TaskSnapshot task = task_at(0);
  task.snapshot.reset();
  auto state = TaskWatchState::start(client_, task, false, 100ms, t0_);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().code, "sidecar_task_identity_invalid");

  // This task is complete; only the counter has moved, so the client is no longer current. The
  // empty event list below covers both refusals: neither sent its snapshot.
  client_.instance_counter->fetch_add(1);
  auto stale = TaskWatchState::start(client_, task_at(0), false, 100ms, t0_);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().code, "sidecar_instance_changed");
  EXPECT_TRUE(captured_.events().empty());
}

// Every start sends its snapshot first; a final state then decides at once.
TEST_F(TaskWatchStateTest, TheDecisionFollowsTheTasksStateAndResultPriority) {
  auto with = [](std::int32_t state, std::function<void(v2::TaskSnapshot&)> change) {
    v2::TaskSnapshot task = task_at(3, state);
    change(task);
    return task;
  };
  auto nothing = [](v2::TaskSnapshot&) {};
  const std::string conversion_json = base::write_json(
      *codec::bridge_to_json("DtoEditorAgentChatResultWordTask", queued_conversion()));
  const std::string agent_json =
      base::write_json(*codec::bridge_to_json("EditorAgentChatResultChoice", agent_result()));
  struct Row {
    const char* what;
    v2::TaskSnapshot task;
    bool return_on_conversion;
    std::string end;
  };
  // With `return_on_conversion` a conversion ends the watch whatever the state, even TASK_FAILED.
  // Otherwise queued and running read on, completed prefers the agent result to the conversion,
  // and failed or cancelled gives the detail's reason code. `Bad Code` is not a usable one, so
  // that row falls back to `sidecar_task_cancelled`, the same code a failed task without a detail
  // gets.
  const std::vector<Row> rows{
      {"running", with(v2::TASK_RUNNING, nothing), false, "reads on"},
      {"queued with a conversion",
       with(v2::TASK_QUEUED, [&](auto& t) { t.conversion = queued_conversion(); }), false,
       "reads on"},
      {"conversion seen, even when failed",
       with(v2::TASK_FAILED, [&](auto& t) { t.conversion = queued_conversion(); }), true,
       conversion_json},
      {"agent result before conversion",
       with(v2::TASK_COMPLETED,
            [&](auto& t) {
              t.conversion = queued_conversion();
              t.agent_result = agent_result();
            }),
       false, agent_json},
      {"completed with the conversion alone",
       with(v2::TASK_COMPLETED, [&](auto& t) { t.conversion = queued_conversion(); }), false,
       conversion_json},
      {"completed without a result", with(v2::TASK_COMPLETED, nothing), false,
       "sidecar_task_result_missing"},
      {"failed without a detail", with(v2::TASK_FAILED, nothing), false, "sidecar_task_cancelled"},
      {"cancelled with a detail that gives no text",
       with(v2::TASK_CANCELLED, [](auto& t) { t.error = v2::ErrorDetail{"Bad Code"}; }), false,
       "sidecar_task_cancelled"},
      {"failed with a detail",
       with(v2::TASK_FAILED,
            [](auto& t) { t.error = v2::ErrorDetail{"editor_conversion_failed"}; }),
       false, "editor_conversion_failed"},
      {"a state outside the enum", with(9, nothing), false, "sidecar_task_state_invalid"},
      {"another sidecar instance's task",
       with(v2::TASK_COMPLETED, [](auto& t) { t.instance_id = "instance-0"; }), false,
       "sidecar_task_identity_invalid"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(decided(row.task, row.return_on_conversion), row.end);
  }
  // One snapshot for each row, including state 9 and the foreign instance: `start` lets those two
  // through and `decide` refuses them.
  EXPECT_EQ(kinds_of(captured_.events()), std::vector<std::string>(rows.size(), "snapshot"));
}

TEST_F(TaskWatchStateTest, EveryEventMustNameThisTaskAndTheNextSequence) {
  struct Row {
    const char* what;
    std::function<void(v2::TaskEvent&)> change;
    std::string error;
  };
  // The watch stands at 41, so only 42 may follow: 41 is a repeat and 43 leaves a gap. Wrong
  // identity and wrong sequence share one code, while an event that fits but carries nothing has
  // its own.
  const std::vector<Row> rows{
      {"a repeat", [](auto& e) { e.sequence = 41; }, "sidecar_task_sequence_invalid"},
      {"a gap", [](auto& e) { e.sequence = 43; }, "sidecar_task_sequence_invalid"},
      {"another instance", [](auto& e) { e.instance_id = "instance-2"; },
       "sidecar_task_sequence_invalid"},
      {"another task", [](auto& e) { e.task_id = "task-2"; }, "sidecar_task_sequence_invalid"},
      {"another revision", [](auto& e) { e.snapshot->artifact_revision_id = "revision-1-2"; },
       "sidecar_task_sequence_invalid"},
      {"no reference", [](auto& e) { e.snapshot.reset(); }, "sidecar_task_sequence_invalid"},
      {"no payload", [](auto& e) { e.payload = {}; }, "sidecar_task_event_invalid"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TaskWatchState state = start(task_at(41));
    v2::TaskEvent next = event(42, v2::TaskProgress{"parsing", {}});
    row.change(next);
    auto accepted = state.accept(next, t0_);
    ASSERT_FALSE(accepted);
    EXPECT_EQ(accepted.error().code, row.error);
  }
  // Without a reference on either side (a resync may bring a snapshot without one) the event
  // belongs to the task.
  TaskWatchState state = start(task_at(41));
  // `start` refuses a task without a reference, so a resync is the way into this state. In the "no
  // reference" row only the event lacked one, which is a mismatch; here both sides lack it and
  // agree.
  v2::TaskSnapshot unbound = task_at(41);
  unbound.snapshot.reset();
  state.resync(unbound);
  v2::TaskEvent next = event(42, v2::TaskProgress{"parsing", {}});
  next.snapshot.reset();
  EXPECT_TRUE(state.accept(next, t0_));
}

// Text deltas gather until 4096 bytes are pending, another kind of event arrives, or the flush
// time passes; the first delta names the start snapshot's sequence.
TEST_F(TaskWatchStateTest, TextDeltasAreCoalescedUntilEnoughGathersOrAnotherEventComes) {
  TaskWatchState state = start(task_at(7));
  std::uint64_t sequence = 7;
  // Sequences 8 to 47 bring 4000 bytes, 96 short of the threshold. The `false` compared here is
  // the value of an accepted event and means that the stream is read on.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(state.accept(text(++sequence, 100), t0_), false);
  EXPECT_EQ(captured_.events().size(), 1u);  // the start snapshot only
  EXPECT_EQ(state.flush_due(), t0_ + 100ms);

  ASSERT_TRUE(state.accept(text(++sequence, 100), t0_ + 10ms));  // 4100 bytes pending
  ASSERT_TRUE(state.accept(text(++sequence, 30), t0_ + 20ms));
  ASSERT_TRUE(state.accept(event(++sequence, v2::TaskProgress{"writing", 0.5}), t0_ + 30ms));
  EXPECT_FALSE(state.flush_due());
  ASSERT_TRUE(state.accept(text(++sequence, 5), t0_ + 40ms));
  // The flush time counts from the last send, not from the arrival of the pending text: the
  // progress event went out at 30 ms, so text that came at 40 ms is due at 130 ms, not at 140 ms.
  EXPECT_EQ(state.flush_due(), t0_ + 130ms);
  state.flush(t0_ + 130ms);

  auto events = captured_.events();
  ASSERT_EQ(kinds_of(events), (std::vector<std::string>{"snapshot", "delta", "delta", "delta"}));
  // The deltas join without a gap: the first covers 8 to 48, the second 49 and 50, and each
  // `afterSequence` is the `sequence` of the event sent before it.
  EXPECT_EQ(events[1]["afterSequence"], 7);
  EXPECT_EQ(events[1]["sequence"], 48);
  EXPECT_EQ(events[1]["textDelta"].get<std::string>().size(), 4100u);
  EXPECT_EQ(events[1]["stage"], nullptr);
  // The progress event goes out at once, with the text pending so far and its stage.
  EXPECT_EQ(events[2]["afterSequence"], 48);
  EXPECT_EQ(events[2]["sequence"], 50);
  EXPECT_EQ(events[2]["textDelta"], std::string(30, 'a'));
  EXPECT_EQ(events[2]["stage"], "writing");
  EXPECT_EQ(events[3]["afterSequence"], 50);
  EXPECT_EQ(events[3]["textDelta"], "aaaaa");
  // The running copy takes in text as it is accepted, and sending does not clear it: 4000 + 100 +
  // 30 + 5 = 4135.
  EXPECT_EQ(state.latest().text.size(), 4135u);
}

TEST_F(TaskWatchStateTest, AStatusEventGoesOutAtOnceAndAFinalStateLeavesTheStream) {
  TaskWatchState state = start(task_at(1));
  auto running = state.accept(event(2, v2::TaskStatus{v2::TASK_RUNNING, {}}), t0_);
  ASSERT_TRUE(running);
  // The result's own truth says that the event was accepted; the value inside says whether to
  // leave the stream.
  EXPECT_FALSE(*running);
  // A state outside the enum reads on; the decision after the stream reports it.
  auto odd = state.accept(event(3, v2::TaskStatus{9, {}}), t0_);
  ASSERT_TRUE(odd);
  EXPECT_FALSE(*odd);
  auto failed = state.accept(
      event(4, v2::TaskStatus{v2::TASK_FAILED, v2::ErrorDetail{"editor_conversion_failed"}}), t0_);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(*failed);
  auto events = captured_.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1]["textDelta"], "");
  // The state goes out as its plain number: 2 for running, 5 for failed, and the unknown 9
  // unchanged.
  EXPECT_EQ(events[1]["state"], 2);
  EXPECT_EQ(events[2]["state"], 9);
  EXPECT_EQ(events[3]["state"], 5);
  auto end = state.decide();
  ASSERT_TRUE(end && !*end);
  EXPECT_EQ((*end).error().code, "editor_conversion_failed");
}

TEST_F(TaskWatchStateTest, AConversionEndsTheRoutesWatchButNotTheBackgroundOne) {
  // Both states get the same event at the same sequence, so the flag alone makes the difference.
  // The background watch keeps the conversion but has no decision yet, because its task is still
  // running.
  TaskWatchState route = start(task_at(1), /*return_on_conversion=*/true);
  auto seen = route.accept(event(2, queued_conversion()), t0_);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(*seen);
  TaskWatchState background = start(task_at(1));
  auto follows = background.accept(event(2, queued_conversion()), t0_);
  ASSERT_TRUE(follows);
  EXPECT_FALSE(*follows);
  EXPECT_FALSE(background.decide());
}

TEST_F(TaskWatchStateTest, TheTextMayReachItsLimitButNotPassIt) {
  v2::TaskSnapshot task = task_at(1);
  // Text the task already holds at the start counts towards the limit: 10 more bytes reach it
  // exactly and are taken, and the single byte after them is refused.
  task.text = std::string(kTaskTextLimit - 10, 'b');
  TaskWatchState state = start(task);
  ASSERT_TRUE(state.accept(text(2, 10), t0_));
  auto over = state.accept(text(3, 1), t0_);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "sidecar_task_resource_exhausted");
  // The refused byte was not added to the copy.
  EXPECT_EQ(state.latest().text.size(), kTaskTextLimit);
}

// A resync drops the pending text unsent and sends the whole snapshot; the next delta follows it.
TEST_F(TaskWatchStateTest, AResyncReplacesTheTaskAndDropsPendingText) {
  TaskWatchState state = start(task_at(1));
  ASSERT_TRUE(state.accept(text(2, 10), t0_));
  // A resync may jump from 2 to 20, which an event may not. From then on 21 is the only sequence
  // that can follow.
  v2::TaskSnapshot fetched = task_at(20);
  fetched.text = "whole text";
  state.resync(fetched);
  EXPECT_FALSE(state.flush_due());
  ASSERT_TRUE(state.accept(event(21, v2::TaskProgress{"writing", {}}), t0_));

  auto events = captured_.events();
  ASSERT_EQ(kinds_of(events), (std::vector<std::string>{"snapshot", "snapshot", "delta"}));
  EXPECT_EQ(events[1]["text"], "whole text");
  EXPECT_EQ(events[1]["sequence"], 20);
  EXPECT_EQ(events[2]["afterSequence"], 20);
  // The 10 bytes accepted at sequence 2 would show up here if they had outlived the resync.
  EXPECT_EQ(events[2]["textDelta"], "");
}

}  // namespace
}  // namespace wendle::editor::sidecar
