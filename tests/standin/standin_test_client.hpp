// Talking to the real stand-in engine with libprotobuf's generated classes, in grpc++'s calls: the
// engine is started with a script and a call log, and every call carries the secret and the
// instance id.
#pragma once

#include <google/protobuf/util/json_util.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvor/sidecar/v2/common.pb.h"
#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/pages.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/editor/sidecar_test_support.hpp"
#include "tests/standin/method_calls.hpp"

namespace wendle::editor::sidecar::test_support {

class StandInClientTest : public StandInTest {
 protected:
  // Starts the engine; `script` is the text of KELVOR_STANDIN_SCRIPT (none when empty).
  void start_engine(const std::string& script = {}) {
    SidecarStartOptions options;
    options.handshake_timeout = std::chrono::seconds(10);
    options.diagnostics = diagnostics_.sink();
    options.trace_enabled = [] { return false; };
    options.extra_environment = {{"KELVOR_STANDIN_CALL_LOG", call_log_path().string()}};
    if (!script.empty()) {
      std::ofstream(dir_.path() / "script.json") << script;
      options.extra_environment.emplace_back("KELVOR_STANDIN_SCRIPT",
                                             (dir_.path() / "script.json").string());
    }
    auto started = spawn_sidecar_process(kelvor_service(), dir_.path() / "fonts",
                                         dir_.path() / "images", std::move(options));
    ASSERT_TRUE(started) << started.error().code;
    process_.emplace(std::move(*started));
    channel_ = grpc::CreateChannel("127.0.0.1:" + std::to_string(process_->handshake().port),
                                   grpc::InsecureChannelCredentials());
  }

  // A context with the two identity entries and a deadline.
  std::unique_ptr<grpc::ClientContext> context(
      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto out = std::make_unique<grpc::ClientContext>();
    out->AddMetadata("authorization", "Bearer " + process_->secret());
    out->AddMetadata("x-sidecar-instance", process_->handshake().instance_id);
    out->set_deadline(std::chrono::system_clock::now() + deadline);
    return out;
  }

  // One call of a unary method of Service (see method_calls.hpp).
  template <class Service, class Request, class Reply>
  grpc::Status call(std::string_view method, grpc::ClientContext* context, const Request& request,
                    Reply* reply) {
    return call_method<Service>(*channel_, method, context, request, reply);
  }

  // One call of a server-streaming method of Service, answering Reply messages.
  template <class Service, class Reply, class Request>
  MethodStream<Reply> stream(std::string_view method, grpc::ClientContext* context,
                             const Request& request) {
    return MethodStream<Reply>::template open<Service>(*channel_, method, context, request);
  }

  // The whole artifact of `session` at its revision, as ReadArtifact streams it.
  std::string read_artifact(const kelvor::sidecar::v2::SessionSummary& session) {
    kelvor::sidecar::v2::ReadArtifactRequest request;
    request.mutable_snapshot()->set_session_id(session.session_id());
    request.mutable_snapshot()->set_artifact_revision_id(session.artifact_revision_id());
    auto client = context(std::chrono::seconds(30));
    auto reader = stream<kelvor::sidecar::v2::ArtifactService, kelvor::sidecar::v2::ArtifactChunk>(
        "ReadArtifact", client.get(), request);
    std::string bytes;
    kelvor::sidecar::v2::ArtifactChunk chunk;
    while (reader->Read(&chunk)) {
      if (chunk.has_data()) bytes += chunk.data().content();
    }
    auto status = reader->Finish();
    EXPECT_TRUE(status.ok()) << status.error_message();
    return bytes;
  }

  // The preview id of a text candidate made on `session`'s revision: the engine commits only a
  // candidate it made. Previewing the same revision again answers the same candidate.
  std::string preview_text_edit(const kelvor::sidecar::v2::SessionSummary& session) {
    kelvor::sidecar::v2::TextPreviewRequest request;
    request.mutable_context()->set_request_id("preview-" + session.artifact_revision_id());
    request.mutable_context()->mutable_snapshot()->set_session_id(session.session_id());
    request.mutable_context()->mutable_snapshot()->set_artifact_revision_id(
        session.artifact_revision_id());
    auto& operation =
        *request.mutable_command()->mutable_operations()->add_items()->mutable_case_15();
    operation.set_operation("delete");
    operation.set_target_element_id("element-1");
    kelvor::sidecar::v2::DtoEditorTextPreviewResult result;
    auto status =
        call<kelvor::sidecar::v2::EditingService>("Preview", context().get(), request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return result.preview_id();
  }

  void stop_engine() {
    channel_.reset();
    process_.reset();
  }

  // The engine is stopped before the base fixture looks for children left behind.
  void TearDown() override {
    stop_engine();
    StandInTest::TearDown();
  }

  std::optional<SidecarProcess> process_;
  std::shared_ptr<grpc::Channel> channel_;
};

// The ErrorDetail that a failed status carries in its details, as the shell finds it: the first
// Any of the RpcStatus whose type URL ends in "/kelvor.sidecar.v2.ErrorDetail".
inline std::optional<kelvor::sidecar::v2::ErrorDetail> detail_of(const grpc::Status& status) {
  kelvor::sidecar::v2::RpcStatus rpc_status;
  if (!rpc_status.ParseFromString(status.error_details())) return std::nullopt;
  for (const auto& any : rpc_status.details()) {
    if (!any.type_url().ends_with("/kelvor.sidecar.v2.ErrorDetail")) continue;
    kelvor::sidecar::v2::ErrorDetail detail;
    if (detail.ParseFromString(any.value())) return detail;
  }
  return std::nullopt;
}

// The snapshot of a session's current revision, as read requests carry it.
inline kelvor::sidecar::v2::SnapshotRef snapshot_of(
    const kelvor::sidecar::v2::SessionSummary& session) {
  kelvor::sidecar::v2::SnapshotRef out;
  out.set_session_id(session.session_id());
  out.set_artifact_revision_id(session.artifact_revision_id());
  return out;
}

// A test of one session of the engine: its summary as the engine last answered it.
class StandInSessionTest : public StandInClientTest {
 protected:
  // Reads the session's summary again.
  void refresh() {
    kelvor::sidecar::v2::GetSessionRequest request;
    request.set_session_id(session_.session_id());
    auto status = call<kelvor::sidecar::v2::SessionService>("GetSession", context().get(), request,
                                                            &session_);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }

  // Undoes the session's current step, then reads its summary again.
  void undo(const std::string& request_id) {
    kelvor::sidecar::v2::PageHistoryRequest request;
    request.mutable_context()->set_request_id(request_id);
    *request.mutable_context()->mutable_snapshot() = snapshot_of(session_);
    request.set_action("undo");
    kelvor::sidecar::v2::DtoEditorPageHistoryResult result;
    auto status =
        call<kelvor::sidecar::v2::PageService>("RestoreHistory", context().get(), request, &result);
    ASSERT_TRUE(status.ok()) << status.error_message();
    refresh();
  }

  kelvor::sidecar::v2::SessionSummary session_;
};

inline std::string json_of(const google::protobuf::Message& message) {
  std::string out;
  (void)google::protobuf::util::MessageToJsonString(message, &out);
  return out;
}

}  // namespace wendle::editor::sidecar::test_support
