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

#include "editor/calls/call_status.hpp"
#include "editor/calls/in_flight_work.hpp"
#include "editor/calls/prepared_call.hpp"
#include "editor/calls/sidecar_channel.hpp"

namespace wendle::editor::calls {

// What one read of a reply stream gives: a message, none once the stream ended with status OK,
// or the final status when it ended with any other.
using RawRead = std::expected<std::optional<grpc::ByteBuffer>, CallStatus>;

// How long after its deadline the client itself gives a call up. A sidecar ends a call whose
// deadline has passed with its own status; this bound is for one that never does (a stream or a
// reply that stalls after its response head), which would otherwise hold its caller, and the
// worker thread under it, until the program ends.
inline constexpr std::chrono::seconds kCallDeadlineGrace{1};

// Serves unary and server-streaming methods alike: one request message, then the reply messages
// one by one, then the final status. Blocks the calling thread at each step (the callers run on
// the worker pool); one thread at a time. Dropping it early cancels the call on the connection.
//
// The deadline travels to the sidecar as "grpc-timeout", which bounds the whole call there, a
// stream included. The client gives up by itself in two steps, each ending the call as CANCELLED
// "Timeout expired": while it waits for the response head, at the deadline; after the head, at the
// deadline plus kCallDeadlineGrace, so that the sidecar's own end of the call (its status or its
// last message) arrives first whenever the sidecar keeps to the deadline. grpc++ cannot do this
// with a context deadline (it would end the call with its own status at the deadline itself), so
// the header is written here and the waits are timed here.
class RawCall {
 public:
  using Clock = std::chrono::steady_clock;

  // Sends the request (the header entries and "grpc-timeout", the one message, the end of the
  // request side) and waits until the response head has arrived; it reads no message. A call
  // that fails before its head fails here. While the call lives it is registered in `in_flight`
  // (when given); a call refused there ends at once with CANCELLED "sidecar closed" and never
  // reaches the wire.
  //
  // grpc++ does not tell a head that already carries a failing final status (an answer without
  // body) from a head that comes before messages: such a status comes from the first read.
  [[nodiscard]] static std::expected<std::unique_ptr<RawCall>, CallStatus> start(
      const ChannelHandle& channel, std::string_view path, const CallMetadata& metadata,
      std::chrono::nanoseconds deadline, std::shared_ptr<InFlightWork> in_flight,
      grpc::ByteBuffer request);

  ~RawCall();
  RawCall(const RawCall&) = delete;
  RawCall& operator=(const RawCall&) = delete;

  // The next reply message, waiting at most until the call's own bound (the deadline plus
  // kCallDeadlineGrace from the start), after which the call ends as CANCELLED "Timeout expired".
  // Once a message has arrived, the read of the one after it is already under way when this
  // returns (a stream's receive window opens only for a read that waits).
  [[nodiscard]] RawRead next();

  // The same, waiting only until `until` when that comes before the call's bound: none when it
  // came first. The read then stays in flight, and the next call of `next` or `next_until` goes on
  // waiting for the same message, so a caller can race a pending read against its own timers
  // without losing a message.
  [[nodiscard]] std::optional<RawRead> next_until(Clock::time_point until);

 private:
  RawCall() = default;
  // Waits for the one operation in flight: its success, or none when `until` came first.
  std::optional<bool> wait(std::optional<Clock::time_point> until);
  // The same for the steps before the head: when `head_deadline` comes first the call is
  // given up (give_up).
  bool step_before_head(Clock::time_point head_deadline);
  // Cancels the call on the client's own time and waits for the operation in flight, which now
  // completes as a failure; the final status becomes "Timeout expired".
  void give_up();
  std::optional<RawRead> read(std::optional<Clock::time_point> until);
  RawRead ended();
  CallStatus finish();

  grpc::ClientContext context_;
  grpc::CompletionQueue queue_;
  std::unique_ptr<grpc::GenericClientAsyncReaderWriter> stream_;
  grpc::ByteBuffer incoming_;  // the target of the read in flight
  // The start plus the deadline plus kCallDeadlineGrace: no read waits past it.
  Clock::time_point call_bound_;
  std::size_t request_bytes_ = 0;  // tells a refused request from a refused reply
  bool read_pending_ = false;
  bool timed_out_ = false;
  std::optional<CallStatus> final_;  // set once the final status was read
  // Last, so that it is left first: a cancel never reaches a context that is going away.
  std::optional<InFlightEntry> in_flight_;
};

}  // namespace wendle::editor::calls
