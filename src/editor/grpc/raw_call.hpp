// One call on the wire, below message types: a request buffer out, reply buffers in.
#pragma once

#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include "editor/grpc/call_status.hpp"
#include "editor/grpc/in_flight_work.hpp"
#include "editor/grpc/prepared_call.hpp"
#include "editor/grpc/sidecar_channel.hpp"

namespace wendle::editor::calls {

// Serves unary and server-streaming methods alike: one request message, then the reply messages
// one by one, then the final status. Blocks the calling thread at each step (the callers run on
// the worker pool); one thread at a time. Dropping it early cancels the call on the connection.
class RawCall {
 public:
  // Sends the request (the header entries, then the one message, then the end of the request
  // side) and waits for the first reply message or the end. A call that fails before any message
  // fails here; one that ends with OK before any message is a call at its end. While the call
  // lives it is registered in `in_flight` (when given); a call refused there ends at once with
  // CANCELLED "sidecar closed" and never reaches the wire.
  [[nodiscard]] static std::expected<std::unique_ptr<RawCall>, CallStatus> start(
      const ChannelHandle& channel, std::string_view path, const CallMetadata& metadata,
      std::chrono::nanoseconds deadline, std::shared_ptr<InFlightWork> in_flight,
      grpc::ByteBuffer request);

  ~RawCall();
  RawCall(const RawCall&) = delete;
  RawCall& operator=(const RawCall&) = delete;

  // The next reply message; none once the stream ended with status OK; the final status when it
  // ended with any other.
  [[nodiscard]] std::expected<std::optional<grpc::ByteBuffer>, CallStatus> next();

 private:
  RawCall() = default;
  std::expected<std::optional<grpc::ByteBuffer>, CallStatus> read();
  bool step();  // waits for the one operation in flight; its success
  CallStatus finish();

  grpc::ClientContext context_;
  grpc::CompletionQueue queue_;
  std::chrono::system_clock::time_point deadline_;
  std::unique_ptr<grpc::GenericClientAsyncReaderWriter> stream_;
  std::optional<CallStatus> final_;        // set once the final status was read
  std::optional<grpc::ByteBuffer> first_;  // read by start, not yet handed over
  // Last, so that it is left first: a cancel never reaches a context that is going away.
  std::optional<InFlightEntry> in_flight_;
};

}  // namespace wendle::editor::calls
