// The engine's byte streams (ReadArtifact, ReadResource): one metadata frame that names the
// object, the range, its whole size and SHA-256, then data frames of consecutive pieces of the
// range, each made as it is sent, so an object of any size streams without being held. The script
// may bend every frame (sizes, offsets, announced values, extra or missing frames, pacing) or stop
// the stream early, so that each fault the shell must catch can be produced on the wire.
#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/support/byte_buffer.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "kelvor/sidecar/v2/common.pb.h"
#include "standin/engine/calls/call_environment.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {

// What a stream sends when the script does not bend it.
struct StreamPlan {
  SharedContent content;
  // The range of `content` to send.
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  // The request named no length: the range runs to the end of the object.
  bool to_the_end = true;
  std::optional<kelvor::sidecar::v2::SnapshotRef> snapshot;
  std::string mime_type;
  // ResourceMetadata only.
  std::optional<std::string> candidate_revision;
};

// Reads the request bytes into a plan, or the status that refuses the request; runs on a worker.
using StreamPlanner = std::function<std::expected<StreamPlan, grpc::Status>(
    const grpc::ByteBuffer& request, const CallScript& script)>;

// Which chunk message the stream is made of.
enum class ChunkKind { artifact, resource };

// Serves one call of the stream at `path` (whose script entries it takes); `record` writes its
// call-log line with the decoded request once the request has been read.
grpc::ServerGenericBidiReactor* new_byte_stream_call(CallEnvironment environment,
                                                     std::string_view path, ChunkKind kind,
                                                     StreamPlanner planner, std::string peer,
                                                     RecordCall record);

}  // namespace wendle::standin
