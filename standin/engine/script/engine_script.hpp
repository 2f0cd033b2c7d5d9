// The script a test gives the engine: per method, what the next calls do instead of (or besides)
// the engine's own behaviour. Named by `KELVOR_STANDIN_SCRIPT`, a JSON file read once at start;
// a script that does not read or does not fit its methods stops the engine with exit status 2,
// so a mistyped test fails loudly. Without the variable the engine behaves on its own.
//
//   {"methods": {"/kelvor.sidecar.v2.EditingService/Commit": [{"calls": 1, "loseReply":
//   "unavailable"}],
//                "/kelvor.sidecar.v2.SessionService/GetSession": [{"delayMs": 300}]}}
//
// The calls of a method take its entries in order: an entry with "calls": N serves the next N
// calls, one without "calls" every call from then on. When the counted entries are used up, the
// method behaves on its own again. A protocol method that the engine does not serve is served
// while the script names it, answering its reply type's empty message unless told otherwise.
//
// Entry members, all optional:
//   calls          N >= 1: how many calls this entry serves
//   delayMs        wait this long before answering (after the work; a cancelled call stops waiting)
//   status         {"code": 1..16, "message": TEXT, "errorDetail": {ErrorDetail as protobuf JSON},
//                   "detailsBase64": raw "grpc-status-details-bin" bytes} (errorDetail or
//                   detailsBase64, not both): the call fails with this status instead of running.
//                   A changing method (one whose request carries an OperationContext, such as
//                   EditingService/Commit or PageService/Preview) runs it as the operation's own
//                   failure, so its receipt is OPERATION_FAILED with that errorDetail. ReadArtifact
//                   with stream.stopAfterBytes sends that much first and then ends with the status.
//   loseReply      "cancelled" | "unknown" | "deadline-exceeded" | "internal" | "unavailable" |
//                  "close-connection": do the work, then lose the answer: end the call with that
//                   code and no message or details, or cut the call's TCP connection
//   performMs      (changing methods, see status) the operation runs this long, its receipt
//                   OPERATION_RUNNING meanwhile; with loseReply the reply is lost at once and the
//                   operation completes in the background
//   reply          the reply message, as protobuf JSON of the method's reply type, instead of the
//                   engine's own answer (unary methods; the engine does nothing for the call); with
//                   a status as well, the reply is sent and the status then ends the call
//   instanceId     the reply's `instance_id` is this text (replies that have one, e.g. GetInfo)
//   replyBytes     the reply message (of a stream: its first message) is padded with an unknown
//                   field to exactly this many encoded bytes
//   noReply        true: end with status OK and no message (a stream: an empty stream)
//   extraReply     "copy" | "undecodable": after the reply, one more message (unary methods)
//   documentBytes  (SessionService/OpenSession) the session's document is this many generated
//                   bytes, the same for the same size; the file is not read
//   stream         (ArtifactService/ReadArtifact, ResourceService/ReadResource,
//                   ConversionService/ConfirmFile, AgentService/PreviewExtract and
//                   ConfirmExtract) bends the byte
//                   stream: {"chunkBytes": N (default 262144), "stopAfterBytes": N,
//                   "offsetShift": +-N (added to the first data frame's offset), "digest": TEXT
//                   (announced instead of the real one), "upperCaseDigest": true,
//                   "announcedLength": N (announced as total_length, and, when the request has
//                   no length, as length from the offset on), "pieceDelayMs": N (wait before each
//                   data frame), "skipMetadata": true (data frames only), "repeatMetadata": true
//                   (the metadata frame twice), "emptyFrame": true (a frame with neither part
//                   after the metadata), "emptyPiece": true (an empty data frame first),
//                   "stallAfterHead": true (the response head, then nothing at all until the
//                   client cancels or the engine stops),
//                   "metadata": {"offset": N, "length": N, "totalLength": N, "snapshot":
//                   {"sessionId": TEXT, "artifactRevisionId": TEXT}, "noSnapshot": true,
//                   "candidateRevision": TEXT (ReadResource), "noCandidateRevision": true}
//                   (announced instead of the engine's own values; a length of 0 is never sent;
//                   the data frames still carry the range the request asked for, and with an
//                   offset given here the engine does not refuse the request's range)}
//   resourceBytes  (ResourceService/ReadResource) the resource is this many generated bytes,
//                   the same for the same size, whatever the request names;
//                   (ConversionService/ConfirmFile) the same bytes are sent in place of the
//                   file once its id and digest have passed, as a faulty engine might;
//                   (AgentService/ConfirmExtract) the same in place of the extract's file;
//                   (AgentService/PreviewExtract) the page is a PNG of exactly this many bytes
//   task           (the five task starts: AgentService/StartChat and StartAnalysis,
//                   ConversionService/StartConversion, WatermarkService/StartAnalyze and
//                   StartFindSimilar) what the task this call starts does; its WatchTask streams
//                   play it (task_watch_playback.hpp):
//                   {"startSequence": N (the start snapshot's sequence, default 0),
//                    "events": [ITEM, ...]}. Each ITEM is one of:
//                   an event: {"event": {TaskEvent as protobuf JSON, payload only, e.g.
//                   {"textDelta": {"text": "..."}} or {"status": {"state": 9}}; left out: no
//                   payload}, "unknownPayload": true (a payload kind the schema does not know,
//                   instead of one), "sequence": N, "instanceId": TEXT, "taskId": TEXT,
//                   "snapshot": {"sessionId": TEXT, "artifactRevisionId": TEXT}, "noSnapshot":
//                   true (sent instead of the task's own; the event keeps its place, the start
//                   sequence + its number among the events), "bytes": N (padded to exactly N
//                   encoded bytes)};
//                   {"pauseMs": N}: the task is silent this long from when a stream first
//                   reaches it;
//                   {"end": true}: the stream ends cleanly; {"cursorExpired": true}: the
//                   stream fails OUT_OF_RANGE with the engine's ErrorDetail
//                   "event_cursor_expired"; {"status": STATUS as above}: it fails with that
//                   status. Each of these three ends only the first stream that reaches it.
//   frames         (WatermarkAiService/Begin) the messages the stream sends instead of the engine's
//                   own material, each an AiMaterialChunk as protobuf JSON ({} has no branch;
//                   "content" is Base64); then the stream ends with the entry's status, or OK
//   configuration  (WatermarkAiService/Inspect and Begin) {"configId": TEXT, "configVersion": N,
//                   "pricingVersion": N}, each optional: the engine's own inspection or material
//                   names these in place of the plan's (a plan quoted on another configuration)
//   cached         (WatermarkAiService/Begin) {"billedRequestId": TEXT, optional}: Begin hands out
//                   a held answer although the plan holds none (reviews none, every candidate
//                   unreviewed), billed to that request id (default "")
//   bodyDigest     (WatermarkAiService/Begin) the material announces this digest in place of its
//                   body's SHA-256
//   grantClaim     (AgentService/StartChat and StartAnalysis) what the agent sends the shell's
//                   grant listener when the command carries a watermark-AI grant
//                   (agent_grant_claim.hpp): "right" (the default), "wrongNonce" or "none"
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/grpcpp.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "kelvor/sidecar/v2/common.pb.h"
#include "standin/engine/script/task_watch_script.hpp"

namespace wendle::standin {

inline constexpr const char* kEngineScriptVariable = "KELVOR_STANDIN_SCRIPT";

inline constexpr std::string_view kOpenSessionPath =
    "/kelvor.sidecar.v2.SessionService/OpenSession";
inline constexpr std::string_view kReadArtifactPath =
    "/kelvor.sidecar.v2.ArtifactService/ReadArtifact";
inline constexpr std::string_view kReadResourcePath =
    "/kelvor.sidecar.v2.ResourceService/ReadResource";
inline constexpr std::string_view kConfirmFilePath =
    "/kelvor.sidecar.v2.ConversionService/ConfirmFile";
inline constexpr std::string_view kPreviewExtractPath =
    "/kelvor.sidecar.v2.AgentService/PreviewExtract";
inline constexpr std::string_view kConfirmExtractPath =
    "/kelvor.sidecar.v2.AgentService/ConfirmExtract";
// The byte streams of a produced file, which a "stream" entry bends as those of ReadResource.
inline constexpr std::array<std::string_view, 3> kProducedFilePaths{
    kConfirmFilePath, kPreviewExtractPath, kConfirmExtractPath};
inline constexpr std::string_view kWatchTaskPath = "/kelvor.sidecar.v2.TaskService/WatchTask";
inline constexpr std::string_view kMaterialBeginPath =
    "/kelvor.sidecar.v2.WatermarkAiService/Begin";
inline constexpr std::string_view kPlanInspectPath =
    "/kelvor.sidecar.v2.WatermarkAiService/Inspect";
// The methods that start a task, whose entries may script it.
inline constexpr std::array<std::string_view, 5> kTaskStartPaths{
    "/kelvor.sidecar.v2.AgentService/StartChat", "/kelvor.sidecar.v2.AgentService/StartAnalysis",
    "/kelvor.sidecar.v2.ConversionService/StartConversion",
    "/kelvor.sidecar.v2.WatermarkService/StartAnalyze",
    "/kelvor.sidecar.v2.WatermarkService/StartFindSimilar"};

enum class LostReply {
  cancelled,
  unknown,
  deadline_exceeded,
  internal,
  unavailable,
  close_connection
};
enum class ExtraReply { copy, undecodable };
// The claim of a chat's watermark-AI grant: the one it was given, with a wrong nonce, or none.
enum class GrantClaim { right, wrong_nonce, none };

// What a byte stream's metadata frame announces instead of the engine's own values.
struct AnnouncedMetadata {
  std::optional<std::uint64_t> offset;
  std::optional<std::uint64_t> length;
  std::optional<std::uint64_t> total_length;
  std::optional<kelvor::sidecar::v2::SnapshotRef> snapshot;
  bool no_snapshot = false;
  std::optional<std::string> candidate_revision;
  bool no_candidate_revision = false;
};

struct StreamScript {
  std::uint64_t chunk_bytes = 262144;
  std::optional<std::uint64_t> stop_after_bytes;
  std::int64_t offset_shift = 0;
  std::optional<std::string> digest;
  bool upper_case_digest = false;
  std::optional<std::uint64_t> announced_length;
  std::chrono::milliseconds piece_delay{0};
  bool skip_metadata = false;
  bool repeat_metadata = false;
  bool empty_frame = false;
  bool empty_piece = false;
  bool stall_after_head = false;
  AnnouncedMetadata metadata;
};

// A configuration that Inspect or Begin names in place of the plan's; what is not given stays.
struct PlanConfiguration {
  std::optional<std::string> config_id;
  std::optional<std::uint64_t> config_version;
  std::optional<std::uint64_t> pricing_version;
};

// One entry, checked and ready to use.
struct CallScript {
  std::chrono::milliseconds delay{0};
  std::chrono::milliseconds perform{0};
  std::optional<grpc::Status> status;
  // The detail inside `status`, kept for the receipt of a failed operation.
  std::optional<kelvor::sidecar::v2::ErrorDetail> error_detail;
  std::optional<LostReply> lose_reply;
  std::shared_ptr<const google::protobuf::Message> reply;
  std::optional<std::string> instance_id;
  std::optional<std::uint64_t> reply_bytes;
  bool no_reply = false;
  std::optional<ExtraReply> extra_reply;
  std::optional<std::uint64_t> document_bytes;
  std::optional<StreamScript> stream;
  std::optional<std::uint64_t> resource_bytes;
  std::shared_ptr<const TaskScript> task;
  // Begin's messages in place of the engine's own; none when the entry gives none.
  std::optional<std::vector<std::shared_ptr<const google::protobuf::Message>>> frames;
  std::optional<PlanConfiguration> configuration;
  // Begin: a held answer billed to this request id, although the plan holds none.
  std::optional<std::string> cached_billed_request_id;
  std::optional<std::string> body_digest;
  GrantClaim grant_claim = GrantClaim::right;
};

// The script as it plays out. All members may be called from any thread.
class EngineScript {
 public:
  // A script that says nothing.
  EngineScript() = default;
  [[nodiscard]] static base::Result<std::unique_ptr<EngineScript>> from_text(std::string_view text);
  // From the file named by `KELVOR_STANDIN_SCRIPT`; a script that says nothing without it.
  [[nodiscard]] static base::Result<std::unique_ptr<EngineScript>> from_environment();

  // The entry for the next call of the method at `path` (taking one of its calls), or an empty
  // entry when the script has nothing (more) for it.
  const CallScript& next_call(std::string_view path);
  // Whether the script names the method at all.
  bool names(std::string_view path) const;

 private:
  struct Entry {
    std::optional<std::uint64_t> calls;
    CallScript script;
  };
  struct Method {
    std::vector<Entry> entries;
    std::size_t index = 0;
    std::uint64_t used = 0;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Method, std::less<>> methods_;
};

}  // namespace wendle::standin
