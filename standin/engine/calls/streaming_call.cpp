/*
 * Carries a stream from one finished write to the next and sees that its log line is written
 * before the reactor deletes itself.
 */
#include "standin/engine/calls/streaming_call.hpp"

namespace wendle::standin {

void StreamingCall::OnWriteDone(bool ok) {
  if (!ok) {
    Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the stream was abandoned"));
    return;
  }
  write_next();
}

void StreamingCall::OnDone() {
  if (!recorded_) record(nullptr);
  delete this;
}

void StreamingCall::record(const google::protobuf::Message* request,
                           std::optional<std::uint64_t> after_sequence) {
  // Set first, so that OnDone does not write a second line.
  recorded_ = true;
  record_(request, after_sequence);
}

bool StreamingCall::read_request(google::protobuf::Message& request) {
  if (detail::parse_message(request_, request)) return true;
  // Logged before Finish, after which OnDone may delete the reactor.
  record(nullptr);
  Finish(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
  return false;
}

}  // namespace wendle::standin
