// The watch_task call against the real stand-in engine playing a scripted task: events in order
// after the cursor, every identity and payload fault as written, pauses that outlast the call's
// start deadline, a read raced against a time point, cancels and the engine's stop ending a
// paused stream, and the refusal, clean end and oversize item as their statuses.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "editor/calls/status_error_code.hpp"
#include "editor/calls/stream_calls.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;
namespace rpc = protocol::v2::rpc;
using Clock = std::chrono::steady_clock;
using Events = calls::ReplyStream<v2::TaskEvent>;
using Payload = v2::TaskEvent::Payload;

constexpr std::string_view kWatchTask = "/kelvor.sidecar.v2.TaskService/WatchTask";

class StandInTaskWatch : public ConnectedSidecarTest {
 protected:
  // Starts the engine with `task` as the script of the first chat task and starts that task in a
  // fresh session.
  void start_task(const std::string& task) {
    connect(R"("/kelvor.sidecar.v2.AgentService/StartChat": [{"task": )" + task + "}]");
    const v2::SessionSummary session = open_session();
    v2::AgentChatRequest request;
    request.context = v2::OperationContext{
        "chat-1", v2::SnapshotRef{session.session_id, session.artifact_revision_id}};
    auto started =
        calls::call_unary<rpc::AgentService::StartChat>(client_->channel, prepared(request));
    ASSERT_TRUE(started) << started.error().message;
    start_ = std::move(*started);
  }

  v2::TaskRef task_ref() const { return v2::TaskRef{start_.snapshot->session_id, start_.task_id}; }

  // A watch after `after_sequence`; `in_flight` lets a test cancel it.
  Events watch(std::uint64_t after_sequence, std::chrono::nanoseconds deadline = 10s,
               std::shared_ptr<calls::InFlightWork> in_flight = {}) {
    auto call = prepared(v2::WatchTaskRequest{task_ref(), after_sequence}, deadline);
    if (in_flight) call.in_flight = std::move(in_flight);
    auto stream = calls::watch_task(client_->channel, call);
    EXPECT_TRUE(stream) << stream.error().message;
    return std::move(*stream);
  }

  // The next event; fails the test on anything else.
  static v2::TaskEvent next_event(Events& events) {
    auto read = events.next();
    EXPECT_TRUE(read && *read) << (read ? "the stream ended" : read.error().message);
    return read && *read ? **read : v2::TaskEvent{};
  }

  v2::TaskSnapshot get_task() {
    auto snapshot =
        calls::call_unary<rpc::TaskService::GetTask>(client_->channel, prepared(task_ref()));
    EXPECT_TRUE(snapshot) << snapshot.error().message;
    return snapshot ? *snapshot : v2::TaskSnapshot{};
  }

  std::vector<std::uint64_t> logged_after_sequences() const {
    std::vector<std::uint64_t> out;
    for (const auto& call : logged_calls()) {
      if (call["method"] == kWatchTask) out.push_back(call.value("afterSequence", ~0ull));
    }
    return out;
  }

  v2::TaskSnapshot start_;
};

std::string text_of(const v2::TaskEvent& event) {
  const auto* delta = std::get_if<Payload::text_delta>(&event.payload);
  return delta ? delta->text : "";
}

std::int32_t state_of(const v2::TaskEvent& event) {
  const auto* status = std::get_if<Payload::status>(&event.payload);
  return status ? status->state : -1;
}

TEST_F(StandInTaskWatch, EventsArriveInOrderAfterTheCursorAndTheSnapshotFollowsThem) {
  start_task(R"({"startSequence": 41, "events": [
      {"event": {"progress": {"stage": "parsing"}}},
      {"event": {"textDelta": {"text": "Hello "}}},
      {"event": {"textDelta": {"text": "world"}}},
      {"event": {"status": {"state": "TASK_COMPLETED"}}}]})");
  EXPECT_EQ(start_.sequence, 41u);

  auto events = watch(41);
  for (std::uint64_t sequence = 42; sequence <= 45; ++sequence) {
    v2::TaskEvent event = next_event(events);
    EXPECT_EQ(event.sequence, sequence);
    EXPECT_EQ(event.instance_id, client_->instance_id);
    EXPECT_EQ(event.task_id, start_.task_id);
    EXPECT_EQ(event.snapshot, start_.snapshot);
    EXPECT_EQ(event.payload.index(),
              std::vector<std::size_t>({Payload::progress, Payload::text_delta, Payload::text_delta,
                                        Payload::status})[sequence - 42]);
  }
  auto end = events.next();
  ASSERT_TRUE(end) << end.error().message;
  EXPECT_FALSE(*end) << "a finished task's stream ends cleanly after its last event";

  auto resumed = watch(43);
  EXPECT_EQ(text_of(next_event(resumed)), "world");
  EXPECT_EQ(state_of(next_event(resumed)), v2::TASK_COMPLETED);

  const v2::TaskSnapshot snapshot = get_task();
  EXPECT_EQ(snapshot.sequence, 45u);
  EXPECT_EQ(snapshot.state, v2::TASK_COMPLETED);
  EXPECT_EQ(snapshot.text, "Hello world");
  ASSERT_TRUE(snapshot.progress);
  EXPECT_EQ(snapshot.progress->stage, "parsing");
  EXPECT_EQ(logged_after_sequences(), std::vector<std::uint64_t>({41, 43}));
}

// One stream carries every fault the client must refuse, each as the script wrote it.
TEST_F(StandInTaskWatch, EveryScriptedFaultArrivesAsWritten) {
  struct Case {
    const char* item;
    std::function<bool(const v2::TaskEvent&)> holds;
  };
  const std::vector<Case> cases{
      {R"({"sequence": 7, "event": {"textDelta": {"text": "x"}}})",
       [](const auto& e) { return e.sequence == 7 && text_of(e) == "x"; }},
      {R"({"instanceId": "another-instance"})",
       [](const auto& e) { return e.instance_id == "another-instance"; }},
      {R"({"taskId": "task-9"})", [](const auto& e) { return e.task_id == "task-9"; }},
      {R"({"snapshot": {"sessionId": "session-1", "artifactRevisionId": "revision-1-7"}})",
       [](const auto& e) { return e.snapshot->artifact_revision_id == "revision-1-7"; }},
      {R"({"noSnapshot": true})", [](const auto& e) { return !e.snapshot; }},
      {R"({})", [](const auto& e) { return e.payload.index() == 0; }},
      {R"({"unknownPayload": true})", [](const auto& e) { return e.payload.index() == 0; }},
      {R"({"event": {"status": {"state": 9}}})", [](const auto& e) { return state_of(e) == 9; }},
  };
  std::string items;
  for (const auto& c : cases) items += (items.empty() ? "" : ",") + std::string(c.item);
  start_task(R"({"events": [)" + items + "]}");

  auto events = watch(0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    v2::TaskEvent event = next_event(events);
    EXPECT_TRUE(cases[i].holds(event)) << cases[i].item;
    if (i != 0) {
      EXPECT_EQ(event.sequence, i + 1) << "a fault keeps the event's place";
    }
  }
  EXPECT_FALSE(events.next_until(Clock::now() + 300ms))
      << "an unfinished task's stream stays open after its last event";
}

// The engine leaves a stream running past its deadline (the client's own bound, a grace after
// the deadline, is longer than the pause here).
TEST_F(StandInTaskWatch, APauseLongerThanTheStartDeadlineDoesNotCutTheStream) {
  start_task(R"({"events": [{"pauseMs": 600}, {"event": {"status": {"state": 4}}}]})");
  const auto started = Clock::now();
  auto events = watch(0, 200ms);
  EXPECT_EQ(state_of(next_event(events)), v2::TASK_COMPLETED);
  // The engine times its pause from its own start of it, which a busy machine may put a little
  // before `started`: the point is only that the event came well after the 200 ms deadline.
  EXPECT_GE(Clock::now() - started, 500ms);
}

TEST_F(StandInTaskWatch, AReadRacedAgainstATimePointStaysInFlightAndGetsTheEvent) {
  // The pause is long against the time point so that a busy machine cannot blur the two.
  start_task(R"({"events": [{"pauseMs": 2000}, {"event": {"textDelta": {"text": "late"}}}]})");
  // Taken before the call: the pause starts when the stream reaches it.
  const auto started = Clock::now();
  auto events = watch(0);
  EXPECT_FALSE(events.next_until(started + 150ms));
  EXPECT_GE(Clock::now() - started, 150ms);
  EXPECT_LT(Clock::now() - started, 1500ms) << "returned at the time point, not with the event";

  auto read = events.next_until(started + 10s);
  ASSERT_TRUE(read && *read && **read) << "the pending read gives the event";
  EXPECT_EQ(text_of(***read), "late");
  EXPECT_GE(Clock::now() - started, 2000ms);
}

// A stream whose client cancels it ends at once; one left paused does not hold the engine when it
// stops: the engine exits by itself, with status 0, rather than waiting for the pause to end. The
// pause is long enough that a stream holding either would be unmistakable however busy the machine
// is, and the test waits on the ends themselves, not on the clock.
TEST_F(StandInTaskWatch, ACancelOrTheEnginesStopEndsAPausedStreamAtOnce) {
  start_task(R"({"events": [{"pauseMs": 600000}, {"event": {"status": {"state": 4}}}]})");
  auto cancels = std::make_shared<calls::InFlightWork>();
  auto cancelled = watch(0, 10s, cancels);
  auto left_paused = watch(0);
  auto reading = std::async(std::launch::async, [&] { return cancelled.next(); });
  wait_for_call_of(kWatchTask, 2);
  cancels->cancel_all();
  ASSERT_EQ(reading.wait_for(120s), std::future_status::ready) << "the cancel did not end the read";
  auto read = reading.get();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, grpc::StatusCode::CANCELLED);

  // The engine's stop as a Shutdown call gives it: the same end as its standard input closing,
  // but the test, not the shell's kill after half a second, decides how long to wait for the exit.
  auto accepted = calls::call_unary<rpc::LifecycleService::Shutdown>(
      client_->channel, prepared(v2::ShutdownRequest{}));
  ASSERT_TRUE(accepted) << accepted.error().message;
  auto [slot, poisoned] = state_->process_slot.lock();
  ASSERT_TRUE(slot->has_value());
  auto exited = (*slot)->process.child().wait_until(Clock::now() + 120s);
  ASSERT_TRUE(exited && *exited) << "the paused stream held the engine";
  EXPECT_TRUE((*exited)->exited_normally() && (*exited)->exit_code() == 0)
      << "the engine was ended from outside";
  EXPECT_FALSE(left_paused.next()) << "the engine's stop ended the paused stream";
}

TEST_F(StandInTaskWatch, AnEndTheRefusalAndTheOversizeItemGiveTheirStatuses) {
  start_task(R"({"events": [
      {"end": true},
      {"event": {"textDelta": {"text": "a"}}},
      {"cursorExpired": true},
      {"event": {"textDelta": {"text": "b"}}, "bytes": 4194305},
      {"event": {"status": {"state": "TASK_COMPLETED"}}}]})");
  auto ended = watch(0);
  auto end = ended.next();
  ASSERT_TRUE(end) << end.error().message;
  EXPECT_FALSE(*end) << "a clean end, with no event";

  auto refused = watch(0);
  EXPECT_EQ(text_of(next_event(refused)), "a") << "the end is used up: the next stream goes on";
  auto refusal = refused.next();
  ASSERT_FALSE(refusal);
  EXPECT_EQ(refusal.error().code, grpc::StatusCode::OUT_OF_RANGE);
  EXPECT_EQ(calls::status_error_code(refusal.error()), "event_cursor_expired");
  const v2::TaskSnapshot resync = get_task();
  EXPECT_EQ(resync.sequence, 1u);
  EXPECT_EQ(resync.text, "a");

  for (int attempt = 0; attempt < 2; ++attempt) {
    auto oversize = watch(resync.sequence);
    auto read = oversize.next();
    ASSERT_FALSE(read) << "attempt " << attempt;
    EXPECT_EQ(read.error().code, grpc::StatusCode::OUT_OF_RANGE) << read.error().message;
    EXPECT_EQ(calls::status_error_code(read.error()),
              "sidecar_reply_too_large:detail_limit_bytes=4194304");
  }
  EXPECT_EQ(logged_after_sequences(), std::vector<std::uint64_t>({0, 0, 1, 1}));
}

}  // namespace
}  // namespace wendle::editor::sidecar
