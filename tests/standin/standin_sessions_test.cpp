// The stand-in engine's sessions: opening, reading summaries, commits that move the revisions,
// and the record of what each call arrived with and asked for.
#include <gtest/gtest.h>

#include <fstream>

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/resources.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "kelvor/sidecar/v2/watermarks.grpc.pb.h"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/standin_test_client.hpp"
#include "tests/support/grpc_deadline.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;

class StandInSessions : public test_support::StandInClientTest {
 protected:
  // The temporary stream is closed at the end of its statement, so the file is complete before the
  // engine is asked to read it. The path starts with the test's directory; open is refused for a
  // relative one.
  std::filesystem::path write_pdf(const std::string& name, int pages) {
    auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << test_pdf::make_test_pdf(pages);
    return path;
  }

  // Passes its arguments on unchecked, which lets the failure cases send an empty request id or a
  // relative path.
  grpc::Status open(const std::string& request_id, const std::string& path,
                    pb::SessionSummary& summary) {
    pb::OpenSessionRequest request;
    request.set_request_id(request_id);
    request.set_authorized_pdf_path(path);
    return call<pb::SessionService>("OpenSession", context().get(), request, &summary);
  }

  grpc::Status get(const std::string& session_id, pb::SessionSummary& summary) {
    pb::GetSessionRequest request;
    request.set_session_id(session_id);
    return call<pb::SessionService>("GetSession", context().get(), request, &summary);
  }

  // Makes a new preview on each call, because a commit refers to its edit only by preview id. The
  // session and revision come from the summary passed in and are not looked up again, so the
  // caller decides which revision the commit claims to build on.
  grpc::Status commit(const pb::SessionSummary& base, const std::string& request_id,
                      pb::DtoEditorTextCommitResult& result) {
    pb::TextCommitRequest request;
    request.mutable_context()->set_request_id(request_id);
    request.mutable_context()->mutable_snapshot()->set_session_id(base.session_id());
    request.mutable_context()->mutable_snapshot()->set_artifact_revision_id(
        base.artifact_revision_id());
    request.mutable_command()->set_preview_id(preview_text_edit(base));
    return call<pb::EditingService>("Commit", context().get(), request, &result);
  }
};

TEST_F(StandInSessions, OpenSessionReadsTheFileAndGetSessionAnswersTheSameSummary) {
  start_engine();
  auto path = write_pdf("three.pdf", 3);
  pb::SessionSummary opened;
  ASSERT_TRUE(open("open-1", path.string(), opened).ok());
  EXPECT_EQ(opened.session_id(), "session-1");
  EXPECT_EQ(opened.document_id(), "document-1");
  EXPECT_EQ(opened.artifact_revision_id(), "revision-1-1");
  EXPECT_EQ(opened.page_count(), 3u);
  // Has to be compared before the file is overwritten below, since file_size looks at the disk at
  // this moment.
  EXPECT_EQ(opened.file_size(), std::filesystem::file_size(path));
  EXPECT_EQ(opened.model_revision(), 1u);

  // The session keeps its own state when the file on disk changes.
  std::ofstream(path, std::ios::binary) << "changed";
  pb::SessionSummary fetched;
  ASSERT_TRUE(get("session-1", fetched).ok());
  // Compares the whole messages as JSON, so a difference in a field not named above is noticed
  // too.
  EXPECT_EQ(test_support::json_of(fetched), test_support::json_of(opened));

  // The same request id opens no second session.
  pb::SessionSummary again;
  // The file now holds only the text "changed", so this answer cannot come from reading a PDF at
  // that path again.
  ASSERT_TRUE(open("open-1", path.string(), again).ok());
  EXPECT_EQ(again.session_id(), "session-1");
  pb::SessionSummary second;
  ASSERT_TRUE(open("open-2", write_pdf("one.pdf", 1).string(), second).ok());
  // Number 2, not 3: the repeated open used up no session number.
  EXPECT_EQ(second.session_id(), "session-2");
  EXPECT_EQ(second.page_count(), 1u);
}

TEST_F(StandInSessions, ACommitMovesTheArtifactAndModelRevisions) {
  start_engine();
  pb::SessionSummary opened;
  ASSERT_TRUE(open("open-1", write_pdf("doc.pdf", 1).string(), opened).ok());

  pb::DtoEditorTextCommitResult first;
  ASSERT_TRUE(commit(opened, "commit-1", first).ok());
  // The last number of the revision id goes from 1 to 2, in step with the model revision.
  EXPECT_EQ(first.artifact_revision_id(), "revision-1-2");
  EXPECT_EQ(first.model_revision(), 2u);
  EXPECT_GT(first.file_size(), opened.file_size());

  pb::SessionSummary after;
  ASSERT_TRUE(get(opened.session_id(), after).ok());
  // The session has to report the same revision and size as the commit's own result, or a client
  // that reads the summary would base its next commit on a stale revision.
  EXPECT_EQ(after.artifact_revision_id(), first.artifact_revision_id());
  EXPECT_EQ(after.model_revision(), 2u);
  EXPECT_EQ(after.file_size(), first.file_size());

  // A commit on a revision that is no longer the current one is refused with a detail.
  pb::DtoEditorTextCommitResult stale;
  // The summary in opened still names revision-1-1 while the session is at revision-1-2. The
  // request id is a new one, because commit-1 is already bound to the first commit's input.
  auto refused = commit(opened, "commit-2", stale);
  EXPECT_EQ(refused.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
  auto detail = test_support::detail_of(refused);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->reason_code(), "editor_revision_conflict");
  EXPECT_EQ(detail->request_id(), "commit-2");
  // Expected is the revision that the request named, actual the one the session has now.
  EXPECT_EQ(detail->expected_revision(), "revision-1-1");
  EXPECT_EQ(detail->actual_revision(), "revision-1-2");
}

TEST_F(StandInSessions, FailuresOfTheSessionCallsCarryAnErrorDetail) {
  start_engine();
  struct Case {
    const char* name;
    std::string path;
    std::string request_id;
    grpc::StatusCode code;
    const char* reason;
  };
  // Each case breaks one thing only. The missing file has a full path and a request id, and the
  // case without an id points to a PDF that exists, so the reason code can be tied to a single
  // cause.
  std::vector<Case> cases{
      {"missing file", (dir_.path() / "missing.pdf").string(), "r1", grpc::StatusCode::NOT_FOUND,
       "editor_file_unreadable"},
      {"relative path", "doc.pdf", "r2", grpc::StatusCode::INVALID_ARGUMENT, "editor_path_invalid"},
      {"no request id", write_pdf("doc.pdf", 1).string(), "", grpc::StatusCode::INVALID_ARGUMENT,
       "editor_request_invalid"},
  };
  for (const auto& c : cases) {
    pb::SessionSummary summary;
    auto status = open(c.request_id, c.path, summary);
    EXPECT_EQ(status.error_code(), c.code) << c.name;
    auto detail = test_support::detail_of(status);
    // Stops the test here if there is no detail, since the next lines dereference it.
    ASSERT_TRUE(detail) << c.name;
    EXPECT_EQ(detail->reason_code(), c.reason) << c.name;
    EXPECT_EQ(test_support::json_of(*detail).find(dir_.path().string()), std::string::npos)
        << "a detail never carries a path: " << c.name;
  }
  pb::SessionSummary summary;
  // No session was opened successfully in this test, so there is no session under any id.
  auto unknown = get("session-9", summary);
  EXPECT_EQ(unknown.error_code(), grpc::StatusCode::NOT_FOUND);
  ASSERT_TRUE(test_support::detail_of(unknown));
  EXPECT_EQ(test_support::detail_of(unknown)->reason_code(), "editor_session_not_found");
}

TEST_F(StandInSessions, TheCallLogShowsEachCallsMetadataWithoutTheSecret) {
  start_engine();
  pb::SessionSummary summary;
  // Kept in a variable because metadata has to be added before the call starts.
  auto client = context(15s);
  client->AddMetadata("x-extra", "seen");
  pb::GetSessionRequest request;
  request.set_session_id("session-1");
  (void)call<pb::SessionService>("GetSession", client.get(), request, &summary);

  auto calls = logged_calls();
  // The call itself fails, as no session is open, but it is logged all the same. Exactly one line
  // also means that starting the engine logs no call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["method"], "/kelvor.sidecar.v2.SessionService/GetSession");
  std::map<std::string, std::string> entries;
  // The log stores metadata as pairs of name and value; they go into a map because their order
  // does not matter here.
  for (const auto& entry : calls[0]["metadata"]) entries[entry[0]] = entry[1];
  // The scheme stays readable and only the token after it is replaced.
  EXPECT_EQ(entries["authorization"], "Bearer [secret]");
  EXPECT_EQ(entries["x-sidecar-instance"], process_->handshake().instance_id);
  EXPECT_EQ(entries["x-extra"], "seen");
  std::uint64_t left = calls[0]["deadlineMs"];
  // The log holds the time left when the call arrived, so it is below the 15 seconds given; the
  // lower bound allows about 2 seconds for a slow machine. gRPC may round a timeout up when it
  // encodes it, so the upper bound is computed and is not simply 15000.
  EXPECT_GT(left, 13000u);
  EXPECT_LE(left, static_cast<std::uint64_t>(wendle::test::grpc_deadline_ceiling_ms(15000)));
  std::ifstream log(call_log_path());
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // Searches the raw text of the log, so the secret would also be found in a field that the checks
  // above do not look at.
  EXPECT_EQ(text.find(process_->secret()), std::string::npos);
}

TEST_F(StandInSessions, TheCallLogShowsEachDecodedRequestWithItsTokensRedacted) {
  // The commit is answered as scripted: the engine's own would look for a preview first.
  start_engine(R"({"methods": {"/kelvor.sidecar.v2.WatermarkService/Commit": [{"calls": 1,
      "reply": {"artifactRevisionId": "revision-1-2", "modelRevision": "2", "fileSize": "9"}}]}})");
  auto path = write_pdf("doc.pdf", 1);
  pb::SessionSummary summary;
  ASSERT_TRUE(open("open-1", path.string(), summary).ok());
  pb::WatermarkCommitRequest commit;
  commit.mutable_context()->set_request_id("commit-1");
  commit.mutable_context()->mutable_snapshot()->set_session_id("session-1");
  commit.mutable_command()->set_preview_id("preview-1");
  // No preview of this name was made. That does not matter, because the scripted entry answers the
  // commit.
  commit.mutable_command()->set_confirmation_token("token-value-77");
  pb::DtoEditorTextCommitResult result;
  ASSERT_TRUE(call<pb::WatermarkService>("Commit", context().get(), commit, &result).ok());

  auto calls = logged_calls();
  ASSERT_EQ(calls.size(), 2u);
  // The comparison covers the whole object, so a field that was not set must not show up in the
  // log either.
  EXPECT_EQ(calls[0]["request"],
            nlohmann::json({{"requestId", "open-1"}, {"authorizedPdfPath", path.string()}}));
  EXPECT_EQ(calls[1]["method"], "/kelvor.sidecar.v2.WatermarkService/Commit");
  // The snapshot has no artifactRevisionId because the request left it unset. The confirmation
  // token keeps its key and loses only its value, so the log still shows that one was sent.
  EXPECT_EQ(calls[1]["request"], nlohmann::json::parse(R"({
    "context": {"requestId": "commit-1", "snapshot": {"sessionId": "session-1"}},
    "command": {"previewId": "preview-1", "confirmationToken": "[redacted]"}})"));
  std::ifstream log(call_log_path());
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // The token's value is distinctive enough that finding it anywhere in the file would mean a
  // leak.
  EXPECT_EQ(text.find("token-value-77"), std::string::npos);
}

// Streams are logged once their request has been read, like unary calls: served or refused by the
// engine, each line carries what was asked for.
TEST_F(StandInSessions, TheStreamsLogTheirDecodedRequestsToo) {
  start_engine();
  pb::SessionSummary summary;
  ASSERT_TRUE(open("open-1", write_pdf("doc.pdf", 1).string(), summary).ok());

  pb::ReadArtifactRequest artifact;
  artifact.mutable_snapshot()->set_session_id("session-1");
  artifact.mutable_snapshot()->set_artifact_revision_id(summary.artifact_revision_id());
  artifact.set_offset(5);
  artifact.set_length(10);
  pb::ResourceRequest resource;
  // Neither this asset nor task-9 below exists in the engine. Both streams are refused on purpose,
  // to show that a refused stream is logged with its request as well.
  resource.mutable_font()->set_asset_id("font-unknown-1");
  pb::WatchTaskRequest watch;
  watch.mutable_task()->set_session_id("session-1");
  watch.mutable_task()->set_task_id("task-9");
  watch.set_after_sequence(3);

  // Drains a stream and gives its status.
  auto drain = [](auto reader, auto chunk) {
    // The messages are read and dropped until none is left, because only then does Finish give the
    // final status. The chunk argument serves as the buffer and gives the message type.
    while (reader->Read(&chunk)) {
    }
    return reader->Finish();
  };
  // Each stream gets a context of its own, since a ClientContext cannot be reused for another
  // call, and a named one, since it must outlive the stream.
  auto artifact_call = context();
  EXPECT_TRUE(drain(stream<pb::ArtifactService, pb::ArtifactChunk>("ReadArtifact",
                                                                   artifact_call.get(), artifact),
                    pb::ArtifactChunk())
                  .ok());
  auto resource_call = context();
  EXPECT_FALSE(drain(stream<pb::ResourceService, pb::ResourceChunk>("ReadResource",
                                                                    resource_call.get(), resource),
                     pb::ResourceChunk())
                   .ok());
  auto watch_call = context();
  EXPECT_EQ(drain(stream<pb::TaskService, pb::TaskEvent>("WatchTask", watch_call.get(), watch),
                  pb::TaskEvent())
                .error_code(),
            grpc::StatusCode::NOT_FOUND);

  auto calls = logged_calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1]["method"], "/kelvor.sidecar.v2.ArtifactService/ReadArtifact");
  // The offset and length are strings here because the JSON form of protobuf messages writes
  // 64-bit integers that way.
  EXPECT_EQ(calls[1]["request"], nlohmann::json::parse(R"({
    "snapshot": {"sessionId": "session-1", "artifactRevisionId": "revision-1-1"},
    "offset": "5", "length": "10"})"));
  // This key stands beside the request, not inside it; the line for a watched task has it and the
  // line for an artifact does not.
  EXPECT_FALSE(calls[1].contains("afterSequence"));
  EXPECT_EQ(calls[2]["method"], "/kelvor.sidecar.v2.ResourceService/ReadResource");
  EXPECT_EQ(calls[2]["request"],
            nlohmann::json::parse(R"({"font": {"assetId": "font-unknown-1"}})"));
  EXPECT_EQ(calls[3]["method"], "/kelvor.sidecar.v2.TaskService/WatchTask");
  EXPECT_EQ(calls[3]["request"], nlohmann::json::parse(R"({
    "task": {"sessionId": "session-1", "taskId": "task-9"}, "afterSequence": "3"})"));
  // The same value as in the request above, but as a plain number: 3 here and "3" there.
  EXPECT_EQ(calls[3]["afterSequence"], 3);
}

}  // namespace
}  // namespace wendle::editor::sidecar
