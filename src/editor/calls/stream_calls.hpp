// The server-streaming calls of the sidecar that the shell reads: each hands over its reply stream
// once the response head has arrived (call_runner.hpp), to be read message by message or until a
// time point.
#pragma once

#include <expected>

#include "editor/calls/call_runner.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::calls {

// TaskService.WatchTask: the events of one task after a sequence. Dropping the stream ends the
// subscription only; the task runs on.
[[nodiscard]] inline std::expected<ReplyStream<protocol::v2::TaskEvent>, CallStatus> watch_task(
    const ChannelHandle& channel, const PreparedCall<protocol::v2::WatchTaskRequest>& call) {
  return call_server_streaming<protocol::v2::rpc::TaskService::WatchTask>(channel, call);
}

// ResourceService.ReadResource: one metadata message, then the pieces of a resource.
[[nodiscard]] inline std::expected<ReplyStream<protocol::v2::ResourceChunk>, CallStatus>
read_resource(const ChannelHandle& channel,
              const PreparedCall<protocol::v2::ResourceRequest>& call) {
  return call_server_streaming<protocol::v2::rpc::ResourceService::ReadResource>(channel, call);
}

// ArtifactService.ReadArtifact: one metadata message, then the pieces of a document revision.
[[nodiscard]] inline std::expected<ReplyStream<protocol::v2::ArtifactChunk>, CallStatus>
read_artifact(const ChannelHandle& channel,
              const PreparedCall<protocol::v2::ReadArtifactRequest>& call) {
  return call_server_streaming<protocol::v2::rpc::ArtifactService::ReadArtifact>(channel, call);
}

}  // namespace wendle::editor::calls
