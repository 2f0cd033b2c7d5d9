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
//                   EditingService/Commit runs it as the operation's own failure, so its receipt
//                   is OPERATION_FAILED with that errorDetail. ReadArtifact with
//                   stream.stopAfterBytes sends that much first and then ends with the status.
//   loseReply      "cancelled" | "unknown" | "deadline-exceeded" | "internal" | "unavailable" |
//                  "close-connection": do the work, then lose the answer: end the call with that
//                   code and no message or details, or cut the call's TCP connection
//   performMs      (EditingService/Commit) the operation runs this long, its receipt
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
//   stream         (ArtifactService/ReadArtifact) {"chunkBytes": N (default 262144),
//                   "stopAfterBytes": N, "offsetShift": +-N (added to the first data frame's
//                   offset), "digest": TEXT (announced instead of the real one),
//                   "upperCaseDigest": true, "announcedLength": N (announced as total_length,
//                   and, when the request has no length, as length from the offset on)}
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/grpcpp.h>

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

namespace wendle::standin {

inline constexpr const char* kEngineScriptVariable = "KELVOR_STANDIN_SCRIPT";

inline constexpr std::string_view kOpenSessionPath =
    "/kelvor.sidecar.v2.SessionService/OpenSession";
inline constexpr std::string_view kCommitPath = "/kelvor.sidecar.v2.EditingService/Commit";
inline constexpr std::string_view kReadArtifactPath =
    "/kelvor.sidecar.v2.ArtifactService/ReadArtifact";

enum class LostReply {
  cancelled,
  unknown,
  deadline_exceeded,
  internal,
  unavailable,
  close_connection
};
enum class ExtraReply { copy, undecodable };

struct StreamScript {
  std::uint64_t chunk_bytes = 262144;
  std::optional<std::uint64_t> stop_after_bytes;
  std::int64_t offset_shift = 0;
  std::optional<std::string> digest;
  bool upper_case_digest = false;
  std::optional<std::uint64_t> announced_length;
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
