// Completion of changing calls whose reply was lost, against the real stand-in engine's commit.
#include <gtest/gtest.h>

#include "editor/sidecar/finish_call.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;
using Commit = v2::rpc::EditingService::Commit;

// Used to count how often each method was called, which is how the tests tell a re-send or a
// lookup from a single attempt.
constexpr std::string_view kCommitPath = "/kelvor.sidecar.v2.EditingService/Commit";
constexpr std::string_view kLookupPath = "/kelvor.sidecar.v2.TaskService/GetOperation";

class LostResponseRecovery : public ConnectedSidecarTest {
 protected:
  // Connects with these script entries for Commit (and, when given, for GetOperation), opens a
  // session to commit to and previews the text edit its commits take.
  void start(const std::string& commit_entries, const std::string& lookup_entries = {}) {
    std::string methods = R"("/kelvor.sidecar.v2.EditingService/Commit": [)" + commit_entries + "]";
    if (!lookup_entries.empty())
      methods += R"(, "/kelvor.sidecar.v2.TaskService/GetOperation": [)" + lookup_entries + "]";
    // The order matters: the session needs the connection, and the preview needs the session. The
    // commits then refer to both.
    connect(methods);
    session_ = open_session();
    preview_id_ = preview_text_edit(session_);
  }

  // Built from the stored session and preview, so two calls with the same id give the same
  // request, and a reference taken from one fits a call made with another.
  v2::TextCommitRequest commit_request(const std::string& request_id = "commit-1") const {
    v2::TextCommitRequest request;
    request.context = v2::OperationContext{
        request_id, v2::SnapshotRef{session_.session_id, session_.artifact_revision_id}};
    request.command = v2::DtoEditorTextCommitRequest{.preview_id = preview_id_};
    return request;
  }

  base::Result<Commit::Reply> commit(const std::string& request_id = "commit-1") {
    return send_unary_call<Commit>(*client_, commit_request(request_id), 10s);
  }

  // The session as the sidecar holds it now.
  v2::SessionSummary current_session() {
    // Goes straight to the channel without send_unary_call, so no recovery takes part in reading
    // the state.
    auto summary = calls::call_unary<v2::rpc::SessionService::GetSession>(
        client_->channel, prepared(v2::GetSessionRequest{session_.session_id}));
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and an empty summary is returned.
    EXPECT_TRUE(summary) << (summary ? "" : summary.error().message);
    return summary ? *summary : v2::SessionSummary{};
  }

  // Fits only commits sent with the default id "commit-1". For example, the outcome "completed"
  // with code 4 ends in ":outcome=completed:rpc_status=4".
  std::string lost(std::string_view reason, std::string_view outcome, int code) const {
    return "sidecar_operation_response_lost:reason_code=" + std::string{reason} +
           ":request_id=commit-1:outcome=" + std::string{outcome} +
           ":rpc_status=" + std::to_string(code);
  }

  v2::SessionSummary session_;
  std::string preview_id_;
};

// Each way of losing the reply of a commit that was carried out: the receipt says completed, the
// identical request goes once more and its answer is the result, and the document has moved on by
// exactly the one commit.
TEST_F(LostResponseRecovery, ALostReplyOfACompletedCommitIsSentOnceMore) {
  for (const char* way : {"cancelled", "unknown", "deadline-exceeded", "internal", "unavailable",
                          "close-connection"}) {
    SCOPED_TRACE(way);
    // The call counts below are for one way of losing the reply, so each way begins anew.
    start_over();
    // The entry applies to one call only, so the first commit loses its reply and the second is
    // answered normally.
    start(std::string{R"({"calls": 1, "loseReply": ")"} + way + R"("})");
    auto result = commit();
    ASSERT_TRUE(result) << result.error().code;
    EXPECT_EQ(calls_of(kCommitPath), 2u);
    EXPECT_EQ(calls_of(kLookupPath), 1u);

    const v2::SessionSummary now = current_session();
    // Two sends but one step of the revision: the second send was answered for the same operation
    // and not carried out again.
    EXPECT_EQ(now.model_revision, session_.model_revision + 1) << "the commit was made once";
    EXPECT_NE(now.artifact_revision_id, session_.artifact_revision_id);
    EXPECT_EQ(result->artifact_revision_id, now.artifact_revision_id);
    EXPECT_EQ(result->model_revision, now.model_revision);
  }
}

TEST_F(LostResponseRecovery, ARunningOperationIsSentAgainAndTheSecondSendWaitsForIt) {
  // The work takes 300 ms, so the operation can still be running when its reply is lost. A running
  // state allows a re-send just as a completed one does.
  start(R"({"calls": 1, "loseReply": "unavailable", "performMs": 300})");
  auto result = commit();
  ASSERT_TRUE(result) << result.error().code;
  EXPECT_EQ(calls_of(kCommitPath), 2u);
}

TEST_F(LostResponseRecovery, AResendThatTimesOutIsReportedLostWithItsOwnCode) {
  // One entry for each send, so the re-send loses its reply as well, in a different way.
  start(
      R"({"calls": 1, "loseReply": "unavailable"}, {"calls": 1, "loseReply": "deadline-exceeded"})");
  auto result = commit();
  ASSERT_FALSE(result);
  // Code 4 is the gRPC status for an exceeded deadline and belongs to the second send; the first
  // failed with 14, unavailable.
  EXPECT_EQ(result.error().code, lost("sidecar_response_timeout", "completed", 4));
  // There is no third send, although the operation is known to be completed.
  EXPECT_EQ(calls_of(kCommitPath), 2u);
  // Each lost reply is followed by its own lookup, and the second one supplies the outcome in the
  // error text.
  EXPECT_EQ(calls_of(kLookupPath), 2u);
}

TEST_F(LostResponseRecovery, FailedLookupsLeaveAnUnknownOutcomeAndNoResend) {
  // Both lookups fail with 14, unavailable, so nothing is learned about the commit.
  start(R"({"calls": 1, "loseReply": "unknown"})", R"({"calls": 2, "status": {"code": 14}})");
  auto result = commit();
  ASSERT_FALSE(result);
  // The status stays 2, from the commit's own failure, and is not replaced by the 14 of the
  // lookups.
  EXPECT_EQ(result.error().code, lost("sidecar_transport_outcome_unknown", "unknown", 2));
  EXPECT_EQ(calls_of(kCommitPath), 1u);
  // A failed lookup is tried a second time before the outcome is given up as unknown.
  EXPECT_EQ(calls_of(kLookupPath), 2u);
}

// Receipts that forbid a re-send: a failed operation gives its own error when it formats, and
// the lost-response text otherwise; unknown and unspecified states never re-send.
TEST_F(LostResponseRecovery, ReceiptsThatForbidAResend) {
  // Pairs of a receipt and the error text it must lead to. In the first, the expected revision is
  // appended to the reason code. A reason code with a capital letter or an empty one does not
  // format, so those failed operations are reported like an unknown outcome.
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"reply": {"requestId": "commit-1", "state": "OPERATION_FAILED", "error": {"reasonCode": "editor_revision_conflict", "expectedRevision": "a1"}}})",
       "editor_revision_conflict:expected_revision=a1"},
      {R"({"reply": {"requestId": "commit-1", "state": "OPERATION_FAILED", "error": {"reasonCode": "Editor_conflict"}}})",
       "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:request_id="
       "commit-1:outcome=unknown:rpc_status=14"},
      {R"({"reply": {"requestId": "commit-1", "state": "OPERATION_FAILED", "error": {"reasonCode": ""}}})",
       "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:request_id="
       "commit-1:outcome=unknown:rpc_status=14"},
      {R"({"reply": {"requestId": "commit-1", "state": "OPERATION_UNKNOWN"}})",
       "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:request_id="
       "commit-1:outcome=unknown:rpc_status=14"},
      {R"({"reply": {"requestId": "commit-1", "state": 0}})",
       "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:request_id="
       "commit-1:outcome=unknown:rpc_status=14"},
      {R"({"reply": {"requestId": "commit-1", "state": 9}})",
       "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:request_id="
       "commit-1:outcome=unknown:rpc_status=14"},
  };
  for (const auto& [receipt, text] : cases) {
    SCOPED_TRACE(receipt);
    start_over();
    // Only the first commit loses its reply, so a mistaken re-send would be answered and the
    // ASSERT_FALSE below would catch it.
    start(R"({"calls": 1, "loseReply": "unavailable"})", receipt);
    auto result = commit();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, text);
    EXPECT_EQ(calls_of(kCommitPath), 1u);
  }
}

// Failures that are final without any lookup: a usable detail, a code outside the recoverable
// five, a request without an operation context.
TEST_F(LostResponseRecovery, FinalFailuresAreNeverLookedUp) {
  // The three entries are used up in order, one by each of the three commits below. A re-send
  // would take the entry meant for the next one.
  start(
      R"({"calls": 1, "status": {"code": 14, "errorDetail": {"reasonCode": "editor_source_locked"}}},)"
      R"({"calls": 1, "loseReply": "unavailable"}, {"calls": 1, "status": {"code": 8}})");
  auto detailed = commit();
  ASSERT_FALSE(detailed);
  // Status 14 alone would lead to a lookup; the detail that came with it already settles the
  // result.
  EXPECT_EQ(detailed.error().code, "editor_source_locked");

  v2::TextCommitRequest without_context = commit_request("commit-2");
  // The context is still present, but without a request id there is nothing to look up, so it
  // counts as missing.
  without_context.context->request_id.clear();
  auto unreferenced = send_unary_call<Commit>(*client_, without_context, 10s);
  ASSERT_FALSE(unreferenced);
  // The plain code, without the lost-response text, which would need a request id.
  EXPECT_EQ(unreferenced.error().code, "sidecar_transport_outcome_unknown");

  auto exhausted = commit("commit-3");
  ASSERT_FALSE(exhausted);
  // Status 8 is resource exhausted in gRPC, which is not one of the recoverable codes.
  EXPECT_EQ(exhausted.error().code, "sidecar_resource_exhausted");
  // One count at the end covers all three failures.
  EXPECT_EQ(calls_of(kLookupPath), 0u);
}

TEST_F(LostResponseRecovery, AReadOnlyCallThatFailsIsNeverLookedUp) {
  // No session is opened, since listing fonts does not need one.
  connect(R"("/kelvor.sidecar.v2.ResourceService/ListFonts": [{"loseReply": "unavailable"}])");
  auto fonts = send_unary_call<v2::rpc::ResourceService::ListFonts>(
      *client_, v2::EmptyResourceRequest{}, 10s);
  ASSERT_FALSE(fonts);
  EXPECT_EQ(fonts.error().code, "sidecar_transport_outcome_unknown");
  EXPECT_EQ(calls_of(kLookupPath), 0u);
}

// Replies and lookups are handed on only while the client's sidecar is current.
TEST_F(LostResponseRecovery, AnInstanceChangeWinsOverReplyAndLookup) {
  start(R"({"calls": 1, "delayMs": 300}, {"calls": 1, "loseReply": "unavailable"})");
  // The call is prepared, sent and finished in separate steps, so that the instance counter can
  // change between the reply and finish_call.
  auto prepared_call = prepare_sidecar_call(*client_, commit_request(), 10s);
  ASSERT_TRUE(prepared_call);
  auto reply = calls::call_unary<Commit>(client_->channel, *prepared_call);
  ASSERT_TRUE(reply);
  // Makes the client's sidecar out of date after a good reply has already arrived; that reply must
  // then be withheld.
  client_->instance_counter->fetch_add(1);
  auto late = finish_call(std::move(reply), operation_ref_of(commit_request()), *client_);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().code, "sidecar_instance_changed");

  // A failure whose lookup cannot be prepared any more.
  client_->instance_counter->fetch_sub(1);
  auto second = prepare_sidecar_call(*client_, commit_request("commit-2"), 10s);
  ASSERT_TRUE(second);
  auto failed = calls::call_unary<Commit>(client_->channel, *second);
  ASSERT_FALSE(failed);
  // Changed after the failure and before finish_call, so the lookup that would normally follow is
  // no longer possible.
  client_->instance_counter->fetch_add(1);
  auto lookup =
      finish_call(std::move(failed), operation_ref_of(commit_request("commit-2")), *client_);
  ASSERT_FALSE(lookup);
  // The instance change is reported in place of the lost-response text.
  EXPECT_EQ(lookup.error().code, "sidecar_instance_changed");
  client_->instance_counter->fetch_sub(1);
}

}  // namespace
}  // namespace wendle::editor::sidecar
