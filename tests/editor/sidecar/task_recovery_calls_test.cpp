// The task service's GetTask against the real stand-in engine: a reply that closes with status OK
// and no message is a failed call, never an empty snapshot, and a silent sidecar ends the call at
// its caller's deadline.
#include <gtest/gtest.h>

#include "editor/calls/call_runner.hpp"
#include "editor/calls/status_error_code.hpp"
#include "editor/sidecar/get_task.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;
using GetTask = v2::rpc::TaskService::GetTask;

constexpr const char* kGetTask = R"("/kelvor.sidecar.v2.TaskService/GetTask")";

class TaskRecoveryCalls : public ConnectedSidecarTest {
 protected:
  // Starts a conversion on a fresh session and names its task; GetTask answers as
  // `get_task_entries`.
  v2::TaskRef started_task(const std::string& get_task_entries) {
    connect(
        R"("/kelvor.sidecar.v2.ConversionService/StartConversion": [{"task": {"events": []}}],)" +
        std::string{kGetTask} + ": [" + get_task_entries + "]");
    const v2::SessionSummary session = open_session();
    v2::StartConversionRequest request;
    request.context = v2::OperationContext{
        "start-1", v2::SnapshotRef{session.session_id, session.artifact_revision_id}};
    auto start = calls::call_unary<v2::rpc::ConversionService::StartConversion>(client_->channel,
                                                                                prepared(request));
    EXPECT_TRUE(start) << (start ? "" : start.error().message);
    v2::TaskRef task;
    task.session_id = session.session_id;
    if (start) task.task_id = start->task_id;
    return task;
  }
};

TEST_F(TaskRecoveryCalls, AGetTaskAnsweredWithoutAMessageFails) {
  const v2::TaskRef task = started_task(R"({"calls": 2, "noReply": true})");
  auto raw = calls::call_unary<GetTask>(client_->channel, prepared(task, 3s));
  ASSERT_FALSE(raw);
  EXPECT_EQ(raw.error().code, grpc::StatusCode::INTERNAL);
  EXPECT_EQ(raw.error().message, "Missing response message.");

  auto snapshot = get_task(*client_, task, 3s);
  ASSERT_FALSE(snapshot);
  EXPECT_EQ(snapshot.error().code, calls::status_error_code(raw.error()));
  EXPECT_TRUE(get_task(*client_, task, 3s)) << "the task itself is still there";
}

TEST_F(TaskRecoveryCalls, ASilentSidecarEndsTheCallAtItsDeadline) {
  const v2::TaskRef task = started_task(R"({"calls": 1, "delayMs": 30000})");
  const auto began = std::chrono::steady_clock::now();
  auto raw = calls::call_unary<GetTask>(client_->channel, prepared(task, 1s));
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_FALSE(raw);
  EXPECT_EQ(raw.error().message, "Timeout expired");
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 2500ms) << "the call does not wait for the sidecar past its deadline";
}

}  // namespace
}  // namespace wendle::editor::sidecar
