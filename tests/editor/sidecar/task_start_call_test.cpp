// Starting long-running tasks whose reply may be lost, against the real stand-in engine's tasks
// and operation log.
#include "editor/sidecar/task_start_call.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/get_task.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;
namespace rpc = protocol::v2::rpc;
using StartConversion = rpc::ConversionService::StartConversion;

constexpr std::string_view kStartConversionPath =
    "/kelvor.sidecar.v2.ConversionService/StartConversion";
// Counts on this path are the receipt lookups. A count of 0 shows that a start was settled from
// its own outcome alone.
constexpr std::string_view kTaskLookupPath = "/kelvor.sidecar.v2.TaskService/GetOperation";
constexpr std::string_view kGetTaskPath = "/kelvor.sidecar.v2.TaskService/GetTask";

// Each test calls `start` before it sends, because the requests take their snapshot reference from
// `session_`. The script's entries for a method are used up in order, so the calls in a test have
// to follow the order of its script.
class TaskStartCall : public ConnectedSidecarTest {
 protected:
  // Connects with `methods` (the inside of the script's "methods" object) and opens a session.
  void start(const std::string& methods = {}) {
    connect(methods);
    session_ = open_session();
  }

  // Sends one start of `Method` under `request_id` and completes it with the request's reference,
  // or with none when `referenced` is false.
  template <class Method>
  base::Result<v2::TaskSnapshot> start_task(const std::string& request_id = "start-1",
                                            bool referenced = true) {
    typename Method::Request request;
    // The request id ties a repeat to the earlier start: two requests under `start-1` in one
    // session both give `task-1`.
    request.context = v2::OperationContext{
        request_id, v2::SnapshotRef{session_.session_id, session_.artifact_revision_id}};
    auto outcome = calls::call_unary<Method>(client_->channel, prepared(request));
    // The outcome goes in whole, reply or error, because the finishing step decides whether to
    // return the snapshot, look the operation up or report the failure. With `std::nullopt` there
    // is nothing to look up, so even a recoverable loss is final.
    return finish_task_start_call(*client_, std::move(outcome),
                                  referenced ? operation_ref_of(request) : std::nullopt);
  }

  // Builds the code expected when nobody can say what became of the start: `lost("unknown",
  // kUnknownOutcome, 13)` ends in `:request_id=start-1:outcome=unknown:rpc_status=13`. The request
  // id is fixed, so this fits only starts sent under the default id. Status 14 is gRPC's
  // UNAVAILABLE.
  static std::string lost(std::string_view outcome, std::string_view reason = kUnknownOutcome,
                          int code = 14) {
    return "sidecar_operation_response_lost:reason_code=" + std::string{reason} +
           ":request_id=start-1:outcome=" + std::string{outcome} +
           ":rpc_status=" + std::to_string(code);
  }

  static constexpr std::string_view kUnknownOutcome = "sidecar_transport_outcome_unknown";
  v2::SessionSummary session_;
};

TEST_F(TaskStartCall, AnAnsweredStartIsTheTaskAndARepeatedRequestStartsNoSecondTask) {
  start();
  auto first = start_task<rpc::AgentService::StartChat>();
  ASSERT_TRUE(first) << first.error().code;
  EXPECT_EQ(first->task_id, "task-1");
  EXPECT_EQ(first->request_id, "start-1");
  EXPECT_EQ(first->instance_id, client_->instance_id);
  EXPECT_EQ(first->state, v2::TASK_QUEUED);
  auto again = start_task<rpc::AgentService::StartChat>();
  ASSERT_TRUE(again) << again.error().code;
  EXPECT_EQ(*again, *first);

  auto fetched = get_task(*client_, v2::TaskRef{session_.session_id, "task-1"}, 3s);
  ASSERT_TRUE(fetched) << fetched.error().code;
  EXPECT_EQ(*fetched, *first);
  // The task id alone does not find a task: `task-1` exists, but not under `session-9`.
  auto other_session = get_task(*client_, v2::TaskRef{"session-9", "task-1"}, 3s);
  ASSERT_FALSE(other_session);
  EXPECT_EQ(other_session.error().code, "editor_task_not_found");
  EXPECT_EQ(calls_of(kTaskLookupPath), 0u);
}

// Every start method, each losing its reply another recoverable way: the receipt names the task
// the start made, and GetTask's snapshot takes the place of the lost reply.
TEST_F(TaskStartCall, ALostStartReplyContinuesFromTheTaskItStarted) {
  struct Row {
    const char* method;
    const char* lose;
    std::function<base::Result<v2::TaskSnapshot>()> send;
  };
  // The request ids differ so that each row starts a task of its own, `task-1` to `task-5`; a
  // shared id would bring back the first one. The sends are wrapped in functions because the rows
  // are built before `start` has opened the session they read.
  const std::vector<Row> rows{
      {"AgentService/StartChat", "cancelled",
       [this] { return start_task<rpc::AgentService::StartChat>("chat"); }},
      {"AgentService/StartAnalysis", "unknown",
       [this] { return start_task<rpc::AgentService::StartAnalysis>("analysis"); }},
      {"ConversionService/StartConversion", "deadline-exceeded",
       [this] { return start_task<StartConversion>("conversion"); }},
      {"WatermarkService/StartAnalyze", "internal",
       [this] { return start_task<rpc::WatermarkService::StartAnalyze>("analyze"); }},
      {"WatermarkService/StartFindSimilar", "unavailable",
       [this] { return start_task<rpc::WatermarkService::StartFindSimilar>("similar"); }},
  };
  std::string methods;
  for (const auto& row : rows) {
    methods += std::string{methods.empty() ? "" : ","} + R"("/kelvor.sidecar.v2.)" + row.method +
               R"(": [{"calls": 1, "loseReply": ")" + row.lose + R"("}])";
  }
  start(methods);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].method);
    auto snapshot = rows[i].send();
    ASSERT_TRUE(snapshot) << snapshot.error().code;
    EXPECT_EQ(snapshot->task_id, "task-" + std::to_string(i + 1));
    EXPECT_EQ(snapshot->instance_id, client_->instance_id);
    EXPECT_EQ(calls_of("/kelvor.sidecar.v2." + std::string{rows[i].method}), 1u);
    // These counts run on over all rows, so after row `i` they stand at `i + 1`: one lookup and
    // one GetTask for each lost reply. The start methods have a path each, so theirs stays at 1.
    EXPECT_EQ(calls_of(kTaskLookupPath), i + 1);
    EXPECT_EQ(calls_of(kGetTaskPath), i + 1);
  }
}

TEST_F(TaskStartCall, ARunningReceiptWithoutATaskIdReportsTheLostAnswer) {
  start(
      R"("/kelvor.sidecar.v2.ConversionService/StartConversion": [{"calls": 1, "loseReply": "unavailable"}],)"
      R"("/kelvor.sidecar.v2.TaskService/GetOperation": [{"calls": 2, "reply": {"requestId": "start-1", "state": "OPERATION_RUNNING"}}])");
  // The receipt says the operation runs but gives no task id, so GetTask cannot be asked. The
  // lookup is made a second time, gets the same answer, and the report then carries the receipt's
  // `running` with the start's own status 14.
  auto result = start_task<StartConversion>();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code,
            "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:"
            "request_id=start-1:outcome=running:rpc_status=14");
  EXPECT_EQ(calls_of(kStartConversionPath), 1u);
  EXPECT_EQ(calls_of(kTaskLookupPath), 2u);
  EXPECT_EQ(calls_of(kGetTaskPath), 0u);
}

// What the lookups answer decides between the task, GetTask's failure, the receipt's own error and
// the lost-answer report; never more than two lookups after the one start.
TEST_F(TaskStartCall, ReceiptsDecideBetweenTheTaskAndTheReport) {
  struct Row {
    const char* what;
    std::string start_entry;
    std::string lookup_entries;  // none: the engine's own receipts
    std::string get_task_entries;
    std::string result;  // a task id, or the error code
    std::size_t lookups;
    std::size_t get_tasks;
  };
  const std::string lose = R"({"calls": 1, "loseReply": "unavailable"})";
  // A receipt with a task id ends the lookups whatever its state, so a failed one naming `task-1`
  // costs one lookup and one GetTask; an id that is present but empty counts too. Without an id
  // there is a second lookup before the receipt's error or the report is used. GetTask's answer
  // must match both the task id and the session.
  const std::vector<Row> rows{
      {"both lookups fail", lose, R"({"calls": 2, "status": {"code": 14}})", "", lost("unknown"), 2,
       0},
      {"a failed receipt naming the task", lose,
       R"({"calls": 1, "reply": {"requestId": "start-1", "state": "OPERATION_FAILED", "taskId": "task-1"}})",
       "", "task-1", 1, 1},
      {"an empty task id still asks GetTask", lose,
       R"({"calls": 1, "reply": {"requestId": "start-1", "state": "OPERATION_COMPLETED", "taskId": ""}})",
       "", "editor_task_not_found", 1, 1},
      {"GetTask fails with its own code", lose, "", R"({"calls": 1, "status": {"code": 4}})",
       "sidecar_response_timeout", 1, 1},
      {"GetTask answers with another task", lose, "",
       R"({"calls": 1, "reply": {"taskId": "task-9", "snapshot": {"sessionId": "session-1", "artifactRevisionId": "revision-1-1"}, "state": "TASK_COMPLETED"}})",
       "sidecar_task_identity_invalid", 1, 1},
      {"GetTask answers with the task id of another session", lose, "",
       R"({"calls": 1, "reply": {"taskId": "task-1", "snapshot": {"sessionId": "session-9", "artifactRevisionId": "revision-9-1"}, "state": "TASK_COMPLETED"}})",
       "sidecar_task_identity_invalid", 1, 1},
      {"a failed receipt without a task gives its error", lose,
       R"({"calls": 2, "reply": {"requestId": "start-1", "state": "OPERATION_FAILED", "error": {"reasonCode": "editor_conversion_failed"}}})",
       "", "editor_conversion_failed", 2, 0},
      {"a failed receipt whose error does not format", lose,
       R"({"calls": 2, "reply": {"requestId": "start-1", "state": "OPERATION_FAILED", "error": {"reasonCode": "Failed"}}})",
       "", lost("unknown"), 2, 0},
      {"a detail with an unusable reason code counts as none",
       R"({"calls": 1, "status": {"code": 13, "errorDetail": {"reasonCode": "Bad"}}})", "", "",
       lost("unknown", kUnknownOutcome, 13), 2, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row expects its first task to be `task-1` and its counts to begin at zero, so nothing
    // may carry over from the row before.
    start_over();
    std::string methods =
        R"("/kelvor.sidecar.v2.ConversionService/StartConversion": [)" + row.start_entry + "]";
    if (!row.lookup_entries.empty())
      methods += R"(, "/kelvor.sidecar.v2.TaskService/GetOperation": [)" + row.lookup_entries + "]";
    // When GetTask is left out of the script, the engine answers with the task it really started,
    // which is how the failed receipt naming `task-1` still ends in a task.
    if (!row.get_task_entries.empty())
      methods += R"(, "/kelvor.sidecar.v2.TaskService/GetTask": [)" + row.get_task_entries + "]";
    start(methods);
    auto result = start_task<StartConversion>();
    EXPECT_EQ(result ? result->task_id : result.error().code, row.result);
    EXPECT_EQ(calls_of(kStartConversionPath), 1u);
    EXPECT_EQ(calls_of(kTaskLookupPath), row.lookups);
    EXPECT_EQ(calls_of(kGetTaskPath), row.get_tasks);
  }
}

// No lookup for a failure that is final: another code, a usable detail, no operation reference.
TEST_F(TaskStartCall, FinalFailuresAreNeverLookedUp) {
  start(
      R"("/kelvor.sidecar.v2.ConversionService/StartConversion": [)"
      R"({"calls": 1, "status": {"code": 8}}, {"calls": 1, "status": {"code": 3}},)"
      R"({"calls": 1, "status": {"code": 14, "errorDetail": {"reasonCode": "editor_conversion_busy"}}},)"
      R"({"calls": 1, "loseReply": "deadline-exceeded"}])");
  // The codes stand in the order of the script's entries. Status 3 gives the bare reason, without
  // the `sidecar_operation_response_lost` wrapper. Status 14 alone would be looked up, but its
  // usable detail settles the matter and its reason code is returned as it is.
  for (const char* code : {"sidecar_resource_exhausted", "sidecar_transport_outcome_unknown",
                           "editor_conversion_busy"}) {
    auto result = start_task<StartConversion>();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, code);
  }
  // A start that ends with deadline-exceeded is recovered elsewhere in these tests; here only the
  // reference is withheld, so the timeout itself is the result.
  auto unreferenced = start_task<StartConversion>("start-1", /*referenced=*/false);
  ASSERT_FALSE(unreferenced);
  EXPECT_EQ(unreferenced.error().code, "sidecar_response_timeout");
  EXPECT_EQ(calls_of(kTaskLookupPath), 0u);
}

// A sidecar that stopped being current wins over the reply and over a lookup under way.
TEST_F(TaskStartCall, AnInstanceChangeWinsOverReplyAndLookup) {
  start(
      R"("/kelvor.sidecar.v2.ConversionService/StartConversion": [{"calls": 1}, {"calls": 1, "loseReply": "unavailable"}],)"
      R"("/kelvor.sidecar.v2.TaskService/GetOperation": [{"delayMs": 500}])");
  v2::StartConversionRequest request;
  request.context = v2::OperationContext{"start-0", v2::SnapshotRef{session_.session_id, {}}};
  auto answered = calls::call_unary<StartConversion>(client_->channel, prepared(request));
  ASSERT_TRUE(answered);
  // The counter moves after the reply has arrived and before it is finished, so a good reply
  // already in hand is still refused.
  client_->instance_counter->fetch_add(1);
  auto late = finish_task_start_call(*client_, std::move(answered), operation_ref_of(request));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().code, "sidecar_instance_changed");
  // The client has to be current again, or the second half would fail without showing anything
  // about a change during a lookup.
  client_->instance_counter->fetch_sub(1);

  // The change comes 150 ms after this thread starts, inside the lookup's 500 ms delay as long as
  // the lost start has returned by then.
  std::thread replaced{[&] {
    std::this_thread::sleep_for(150ms);
    client_->instance_counter->fetch_add(1);
  }};
  auto looked_up = start_task<StartConversion>();
  // The join comes before the assertions: a failed ASSERT leaves the test at once, and destroying
  // a thread that is still joinable terminates the program.
  replaced.join();
  ASSERT_FALSE(looked_up);
  EXPECT_EQ(looked_up.error().code, "sidecar_instance_changed");
  EXPECT_EQ(calls_of(kTaskLookupPath), 1u);
  client_->instance_counter->fetch_sub(1);
}

}  // namespace
}  // namespace wendle::editor::sidecar
