// Lost replies of the stand-in engine's changing call and the operation receipts that tell what
// became of the operation.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;

class StandInRecovery : public test_support::StandInClientTest {
 protected:
  // Starts the engine with `commit_script` as the entries of EditingService/Commit, opens one
  // session and previews the text edit its commits take.
  void start_with_commit_script(const std::string& commit_script) {
    start_engine(R"({"methods": {"/kelvor.sidecar.v2.EditingService/Commit": )" + commit_script +
                 "}}");
    std::ofstream(dir_.path() / "doc.pdf", std::ios::binary) << test_pdf::make_test_pdf(1);
    pb::OpenSessionRequest request;
    request.set_request_id("open-1");
    request.set_authorized_pdf_path((dir_.path() / "doc.pdf").string());
    ASSERT_TRUE(call<pb::SessionService>("OpenSession", context().get(), request, &session_).ok());
    preview_id_ = preview_text_edit(session_);
  }

  pb::TextCommitRequest commit_request(const std::string& request_id) const {
    pb::TextCommitRequest request;
    request.mutable_context()->set_request_id(request_id);
    *request.mutable_context()->mutable_snapshot()->mutable_session_id() = session_.session_id();
    *request.mutable_context()->mutable_snapshot()->mutable_artifact_revision_id() =
        session_.artifact_revision_id();
    request.mutable_command()->set_preview_id(preview_id_);
    return request;
  }

  grpc::Status commit(const pb::TextCommitRequest& request, pb::DtoEditorTextCommitResult& result,
                      std::chrono::milliseconds deadline = 10s) {
    return call<pb::EditingService>("Commit", context(deadline).get(), request, &result);
  }

  pb::OperationReceipt receipt(const std::string& request_id, const std::string& method = {},
                               std::optional<std::string> session_id = {}) {
    pb::OperationRef ref;
    ref.set_session_id(session_id.value_or(session_.session_id()));
    ref.set_method(method);
    ref.set_request_id(request_id);
    pb::OperationReceipt out;
    auto status = call<pb::TaskService>("GetOperation", context(3s).get(), ref, &out);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return out;
  }

  std::uint64_t model_revision() {
    pb::GetSessionRequest request;
    request.set_session_id(session_.session_id());
    pb::SessionSummary summary;
    EXPECT_TRUE(call<pb::SessionService>("GetSession", context().get(), request, &summary).ok());
    return summary.model_revision();
  }

  pb::SessionSummary session_;
  std::string preview_id_;
};

// Each way of losing the reply of a commit that was carried out: the client sees the transport
// failure alone (no detail), the receipt says completed, and the same request sent again answers
// the commit's result without committing twice.
TEST_F(StandInRecovery, ALostReplyLeavesACompletedReceiptAndTheResendGetsTheResult) {
  struct Case {
    const char* entry;
    std::vector<grpc::StatusCode> codes;
    std::chrono::milliseconds deadline = 10s;
  };
  const std::vector<Case> cases{
      {R"({"calls": 1, "loseReply": "cancelled"})", {grpc::StatusCode::CANCELLED}},
      {R"({"calls": 1, "loseReply": "unknown"})", {grpc::StatusCode::UNKNOWN}},
      {R"({"calls": 1, "loseReply": "deadline-exceeded"})", {grpc::StatusCode::DEADLINE_EXCEEDED}},
      {R"({"calls": 1, "loseReply": "internal"})", {grpc::StatusCode::INTERNAL}},
      {R"({"calls": 1, "loseReply": "unavailable"})", {grpc::StatusCode::UNAVAILABLE}},
      // A cut connection: grpc++ reports it as one of the transport failures.
      {R"({"calls": 1, "loseReply": "close-connection"})",
       {grpc::StatusCode::UNAVAILABLE, grpc::StatusCode::UNKNOWN, grpc::StatusCode::INTERNAL}},
      // A reply later than the client waits: the client gives up by its own deadline.
      {R"({"calls": 1, "delayMs": 3000})", {grpc::StatusCode::DEADLINE_EXCEEDED}, 300ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    start_with_commit_script(std::string("[") + c.entry + "]");
    auto request = commit_request("commit-1");
    pb::DtoEditorTextCommitResult lost;
    auto status = commit(request, lost, c.deadline);
    EXPECT_NE(std::ranges::find(c.codes, status.error_code()), c.codes.end())
        << "code " << status.error_code() << " " << status.error_message();
    EXPECT_TRUE(status.error_details().empty());
    if (std::string_view(c.entry).find("close-connection") != std::string_view::npos) {
      // The engine's own lost-reply statuses have no text; this one comes from the transport.
      EXPECT_NE(status.error_message(), "") << "the connection was not cut";
    }

    auto looked_up = receipt("commit-1");
    EXPECT_EQ(looked_up.state(), pb::OPERATION_COMPLETED);
    EXPECT_EQ(looked_up.request_id(), "commit-1");
    EXPECT_EQ(looked_up.artifact_revision_id(), "revision-1-2");
    EXPECT_FALSE(looked_up.has_error());

    pb::DtoEditorTextCommitResult result;
    ASSERT_TRUE(commit(request, result).ok());
    EXPECT_EQ(result.artifact_revision_id(), "revision-1-2");
    EXPECT_EQ(result.model_revision(), 2u);
    EXPECT_EQ(model_revision(), 2u) << "the commit was carried out once";
    stop_engine();
  }
}

TEST_F(StandInRecovery, AReplyLostWhileTheOperationRunsLeavesARunningReceipt) {
  start_with_commit_script(
      R"([{"calls": 1, "performMs": 1500, "loseReply": "deadline-exceeded"}])");
  auto request = commit_request("commit-1");
  pb::DtoEditorTextCommitResult lost;
  auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(commit(request, lost).error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1000ms) << "the reply is lost at once";
  EXPECT_EQ(receipt("commit-1").state(), pb::OPERATION_RUNNING);

  // Sent again while it runs, the request waits for the operation and gets its answer.
  pb::DtoEditorTextCommitResult result;
  ASSERT_TRUE(commit(request, result).ok());
  EXPECT_EQ(result.model_revision(), 2u);
  EXPECT_EQ(receipt("commit-1").state(), pb::OPERATION_COMPLETED);
  EXPECT_EQ(model_revision(), 2u);
}

TEST_F(StandInRecovery, AFailedOperationKeepsItsDetailInTheReceipt) {
  start_with_commit_script(R"([{"calls": 1, "loseReply": "unavailable",
      "status": {"code": 9, "message": "refused",
                 "errorDetail": {"reasonCode": "editor_text_invalid", "field": "command"}}}])");
  auto request = commit_request("commit-1");
  pb::DtoEditorTextCommitResult result;
  auto lost = commit(request, result);
  EXPECT_EQ(lost.error_code(), grpc::StatusCode::UNAVAILABLE);
  EXPECT_FALSE(test_support::detail_of(lost)) << "the lost reply carries no detail";

  auto looked_up = receipt("commit-1");
  EXPECT_EQ(looked_up.state(), pb::OPERATION_FAILED);
  ASSERT_TRUE(looked_up.has_error());
  EXPECT_EQ(looked_up.error().reason_code(), "editor_text_invalid");
  EXPECT_EQ(looked_up.error().field(), "command");
  EXPECT_FALSE(looked_up.has_artifact_revision_id());
  EXPECT_EQ(model_revision(), 1u);

  // The failure is final: the same request gets it again, now with its detail.
  auto again = commit(request, result);
  EXPECT_EQ(again.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
  ASSERT_TRUE(test_support::detail_of(again));
  EXPECT_EQ(test_support::detail_of(again)->reason_code(), "editor_text_invalid");
  EXPECT_EQ(model_revision(), 1u);
}

TEST_F(StandInRecovery, AnOperationItCannotPlaceIsUnknown) {
  start_with_commit_script("[]");
  pb::DtoEditorTextCommitResult result;
  ASSERT_TRUE(commit(commit_request("commit-1"), result).ok());

  EXPECT_EQ(receipt("commit-1").state(), pb::OPERATION_COMPLETED);
  EXPECT_EQ(receipt("commit-1", "EditingService.Commit").state(), pb::OPERATION_COMPLETED);
  EXPECT_EQ(receipt("never-sent").state(), pb::OPERATION_UNKNOWN);
  EXPECT_EQ(receipt("commit-1", "PageService.Commit").state(), pb::OPERATION_UNKNOWN);
  EXPECT_EQ(receipt("commit-1", "", "session-9").state(), pb::OPERATION_UNKNOWN);

  // A request id is bound to its input.
  auto other_input = commit_request("commit-1");
  other_input.mutable_command()->set_preview_id("preview-other");
  auto refused = commit(other_input, result);
  EXPECT_EQ(refused.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
  ASSERT_TRUE(test_support::detail_of(refused));
  EXPECT_EQ(test_support::detail_of(refused)->reason_code(), "editor_request_id_reused");
}

}  // namespace
}  // namespace wendle::editor::sidecar
