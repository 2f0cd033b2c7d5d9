/*
 * Serves a read of a stored revision by giving the general byte stream call a planner. The planner
 * parses the raw request, and plan_read then checks session, revision, length and offset in that
 * order, so the first failure decides the status. What passes becomes a plan for the bytes from
 * start up to, not including, end.
 */
#include "standin/engine/reading/artifact_stream.hpp"

#include "kelvor/sidecar/v2/sessions.pb.h"
#include "standin/engine/calls/byte_stream_call.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The revision and range a request asks for. A range the script announces an offset for is not
// refused: the script then speaks for the range, and the pieces are what the revision has.
std::expected<StreamPlan, grpc::Status> plan_read(const SessionStore& sessions,
                                                  const v2::ReadArtifactRequest& request,
                                                  const CallScript& script) {
  const auto& snapshot = request.snapshot();
  if (!sessions.summary(snapshot.session_id())) {
    return std::unexpected(
        refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found"));
  }
  StreamPlan plan;
  plan.content = sessions.revision(snapshot.session_id(), snapshot.artifact_revision_id());
  if (!plan.content) {
    return std::unexpected(
        refusal(grpc::StatusCode::NOT_FOUND, "no such revision", "editor_revision_not_found"));
  }
  // An absent length means the rest of the revision, so only a length given as 0 is refused.
  if (request.has_length() && request.length() == 0) {
    return std::unexpected(refusal(grpc::StatusCode::INVALID_ARGUMENT, "the length is 0",
                                   "editor_range_invalid", {}, "length"));
  }
  const std::uint64_t total = plan.content->size();
  const bool range_scripted = script.stream && script.stream->metadata.offset;
  // An offset equal to the size is refused too, so an empty revision has no valid offset unless
  // the range is scripted.
  if (request.offset() >= total && !range_scripted) {
    return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE, "the offset is past the end",
                                   "editor_range_invalid", {}, "offset"));
  }
  // The clamp matters for scripted ranges: offset 500 in 300 bytes gives start 300 and no bytes.
  // It also keeps total - start below from wrapping.
  plan.start = std::min(request.offset(), total);
  plan.end = total;
  plan.to_the_end = !request.has_length();
  if (request.has_length()) {
    // Compared with what remains, as offset + length could wrap. Of 100 bytes from 90, length 20
    // exceeds the 10 left: refused, or cut to end 100 when scripted.
    if (request.length() > total - plan.start && !range_scripted) {
      return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE, "the range is past the end",
                                     "editor_range_invalid", {}, "length"));
    }
    plan.end = plan.start + std::min(request.length(), total - plan.start);
  }
  plan.snapshot = snapshot;
  plan.mime_type = "application/pdf";
  return plan;
}

}  // namespace

grpc::ServerGenericBidiReactor* new_artifact_stream(CallEnvironment environment,
                                                    std::shared_ptr<const SessionStore> sessions,
                                                    std::string peer, RecordCall record) {
  // The planner holds its own share of the store, which thus lives as long as the planner does.
  auto planner = [sessions = std::move(sessions)](
                     const grpc::ByteBuffer& bytes,
                     const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
    v2::ReadArtifactRequest request;
    if (!detail::parse_message(bytes, request)) {
      return std::unexpected(
          grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
    }
    return plan_read(*sessions, request, script);
  };
  return new_byte_stream_call(environment, kReadArtifactPath, ChunkKind::artifact,
                              std::move(planner), std::move(peer), std::move(record));
}

}  // namespace wendle::standin
