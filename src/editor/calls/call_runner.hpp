// The one generic call runner: typed unary and server-streaming calls over RawCall, with the
// shell's message code encoding into gRPC slices and decoding straight from the received slices.
//
// The way of one sidecar call:
// 1. prepare: editor/sidecar/prepare_sidecar_call.hpp checks that the client's sidecar is still
//    the current one and builds the PreparedCall (prepared_call.hpp): the two identity entries,
//    the deadline and the program's InFlightWork (in_flight_work.hpp), through which the end
//    of the program cancels it.
// 2. run: call_unary or call_server_streaming below encode the message and hand it to RawCall.
// 3. wire: RawCall (raw_call.cpp) drives grpc++'s generic stub on the channel of
//    sidecar_channel.cpp; it writes "grpc-timeout" from the deadline, gives the call up itself at
//    the deadline while it waits for the response head and at the deadline plus a short grace
//    after it (a sidecar that stalls cannot hold the caller); the final status is normalised
//    once in call_status.cpp. The streams of stream_calls.hpp are read message by
//    message, or until a time point with the read kept in flight (ReplyStream::next_until); the
//    next read goes out as soon as a message has arrived. The byte streams' data pieces are read
//    in place, their bytes left in the received slices (byte_chunk.hpp).
// 4. completion: editor/sidecar/finish_call.hpp turns a failure into its error code
//    (status_error_code.cpp), drops replies of a sidecar that is no longer current, and for a
//    changing call whose reply was lost asks the operation log and re-sends it once
//    (send_unary_call).
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "editor/calls/call_status.hpp"
#include "editor/calls/prepared_call.hpp"
#include "editor/calls/raw_call.hpp"
#include "editor/calls/sidecar_channel.hpp"
#include "protocol/grpc_send_sink.hpp"
#include "protocol/method_info.hpp"
#include "protocol/received_slices.hpp"

namespace wendle::editor::calls {

template <class Message>
grpc::ByteBuffer encode_message(const Message& message) {
  protocol::GrpcSendSink sink;
  message.write_fields(sink);
  return sink.take_buffer();
}

// A reply that does not decode fails the call with INTERNAL and the decoder's text.
template <class Message>
[[nodiscard]] std::expected<Message, CallStatus> decode_message(const grpc::ByteBuffer& buffer) {
  auto slices = protocol::ReceivedSlices::from(buffer);
  if (!slices)
    return base::fail(CallStatus{grpc::StatusCode::INTERNAL, std::move(slices.error().code), {}});
  auto reader = slices->reader();
  auto message = Message::decode(reader);
  if (!message)
    return base::fail(CallStatus{grpc::StatusCode::INTERNAL, message.error().text(), {}});
  return std::move(*message);
}

// A reply as its type reads one received message: by its own from_buffer when it has one (the
// byte chunks of byte_chunk.hpp), else by decode_message.
template <class Reply>
[[nodiscard]] std::expected<Reply, CallStatus> decode_reply(const grpc::ByteBuffer& buffer) {
  if constexpr (requires { Reply::from_buffer(buffer); }) {
    return Reply::from_buffer(buffer);
  } else {
    return decode_message<Reply>(buffer);
  }
}

// The open reply stream of a server-streaming call. One reader at a time; dropping it cancels
// the call.
template <class Reply>
class ReplyStream {
 public:
  // One read: the next message in the order sent; none at the end of a stream that ended with
  // OK; the status of a stream that failed, after the messages that came before it.
  using Read = std::expected<std::optional<Reply>, CallStatus>;

  explicit ReplyStream(std::unique_ptr<RawCall> call) : call_{std::move(call)} {}

  [[nodiscard]] Read next() { return decoded(call_->next()); }

  // The same, waiting only until `until`: none when that time came first, and the read stays in
  // flight for the next call of `next` or `next_until`.
  [[nodiscard]] std::optional<Read> next_until(RawCall::Clock::time_point until) {
    auto read = call_->next_until(until);
    if (!read) return std::nullopt;
    return decoded(std::move(*read));
  }

 private:
  static Read decoded(RawRead read) {
    if (!read) return base::fail(std::move(read.error()));
    if (!*read) return std::optional<Reply>{};
    auto message = decode_reply<Reply>(**read);
    if (!message) return base::fail(std::move(message.error()));
    return std::optional<Reply>{std::move(*message)};
  }

  std::unique_ptr<RawCall> call_;
};

// Decodes one reply message as a method's reply type into `*reply` (a std::optional of that
// type), or into a message it drops when `reply` is null; a message that does not decode fails
// with INTERNAL and the decoder's text.
using ReplyDecoder = std::expected<void, CallStatus> (*)(const grpc::ByteBuffer& buffer,
                                                         void* reply);

// The reply is constructed in place rather than assigned: a move assignment of every reply type
// (and of each type it holds) would be compiled into every file that calls the method.
template <class Message>
[[nodiscard]] std::expected<void, CallStatus> decode_reply_into(const grpc::ByteBuffer& buffer,
                                                                void* reply) {
  auto message = decode_message<Message>(buffer);
  if (!message) return base::fail(std::move(message.error()));
  if (reply) static_cast<std::optional<Message>*>(reply)->emplace(std::move(*message));
  return {};
}

// The body of call_unary below, compiled once for every method (call_runner.cpp): sends the
// encoded request on `path` and decodes the first message into `*reply` with `decode`; later
// ones are decoded and dropped; the final status still decides. OK without any message is
// INTERNAL "Missing response message.".
[[nodiscard]] std::expected<void, CallStatus> run_unary_call(
    const ChannelHandle& channel, std::string_view path, const CallMetadata& metadata,
    std::chrono::nanoseconds deadline, std::shared_ptr<InFlightWork> in_flight,
    grpc::ByteBuffer request, ReplyDecoder decode, void* reply);

// A unary method: the reply, as run_unary_call gives it.
template <class Method>
[[nodiscard]] std::expected<typename Method::Reply, CallStatus> call_unary(
    const ChannelHandle& channel, const PreparedCall<typename Method::Request>& call) {
  static_assert(Method::kind == protocol::MethodKind::unary);
  using Reply = typename Method::Reply;
  std::optional<Reply> reply;
  auto done = run_unary_call(channel, Method::path, call.metadata, call.deadline, call.in_flight,
                             encode_message(call.message), &decode_reply_into<Reply>, &reply);
  if (!done) return base::fail(std::move(done.error()));
  return std::move(*reply);
}

// A server-streaming method: the stream, handed over as soon as the response head has arrived;
// no message has been read yet. Its reads end with "Timeout expired" once the deadline plus
// kCallDeadlineGrace has passed since the call started. `Reply` is the type each message is read
// as: the method's reply, or a type with its own from_buffer that reads that reply's encoding.
template <class Method, class Reply = typename Method::Reply>
[[nodiscard]] std::expected<ReplyStream<Reply>, CallStatus> call_server_streaming(
    const ChannelHandle& channel, const PreparedCall<typename Method::Request>& call) {
  static_assert(Method::kind == protocol::MethodKind::server_streaming);
  auto raw = RawCall::start(channel, Method::path, call.metadata, call.deadline, call.in_flight,
                            encode_message(call.message));
  if (!raw) return base::fail(std::move(raw.error()));
  return ReplyStream<Reply>{std::move(*raw)};
}

}  // namespace wendle::editor::calls
