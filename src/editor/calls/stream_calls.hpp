// The server-streaming calls of the sidecar that the shell reads: each hands over its reply stream
// once the response head has arrived (call_runner.hpp), to be read message by message or until a
// time point.
#pragma once

#include <expected>

#include "editor/calls/byte_chunk.hpp"
#include "editor/calls/call_runner.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::calls {

// TaskService.WatchTask: the events of one task after a sequence. Dropping the stream ends the
// subscription only; the task runs on.
[[nodiscard]] inline std::expected<ReplyStream<protocol::v2::TaskEvent>, CallStatus> watch_task(
    const ChannelHandle& channel, const PreparedCall<protocol::v2::WatchTaskRequest>& call) {
  return call_server_streaming<protocol::v2::rpc::TaskService::WatchTask>(channel, call);
}

// A stream of byte chunks (ResourceChunk or ArtifactChunk messages): one metadata message, then
// the pieces, their bytes left in the received slices (byte_chunk.hpp).
template <class Method>
using ByteChunkStream = ReplyStream<ByteChunk<typename Method::Reply>>;

// Any method whose reply is a byte chunk, read as one.
template <class Method>
[[nodiscard]] std::expected<ByteChunkStream<Method>, CallStatus> call_byte_stream(
    const ChannelHandle& channel, const PreparedCall<typename Method::Request>& call) {
  return call_server_streaming<Method, ByteChunk<typename Method::Reply>>(channel, call);
}

// ResourceService.ReadResource: one metadata message, then the pieces of a resource.
[[nodiscard]] inline std::expected<ReplyStream<ByteChunk<protocol::v2::ResourceChunk>>, CallStatus>
read_resource(const ChannelHandle& channel,
              const PreparedCall<protocol::v2::ResourceRequest>& call) {
  return call_byte_stream<protocol::v2::rpc::ResourceService::ReadResource>(channel, call);
}

// ArtifactService.ReadArtifact: one metadata message, then the pieces of a document revision.
[[nodiscard]] inline std::expected<ReplyStream<ByteChunk<protocol::v2::ArtifactChunk>>, CallStatus>
read_artifact(const ChannelHandle& channel,
              const PreparedCall<protocol::v2::ReadArtifactRequest>& call) {
  return call_byte_stream<protocol::v2::rpc::ArtifactService::ReadArtifact>(channel, call);
}

}  // namespace wendle::editor::calls
