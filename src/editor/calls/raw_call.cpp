#include "editor/calls/raw_call.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "editor/calls/grpc_timeout.hpp"

namespace wendle::editor::calls {

std::expected<std::unique_ptr<RawCall>, CallStatus> RawCall::start(
    const ChannelHandle& channel, std::string_view path, const CallMetadata& metadata,
    std::chrono::nanoseconds deadline, std::shared_ptr<InFlightWork> in_flight,
    grpc::ByteBuffer request) {
  std::unique_ptr<RawCall> call{new RawCall};
  auto entry = InFlightEntry::enter(std::move(in_flight),
                                    [context = &call->context_] { context->TryCancel(); });
  if (!entry) return base::fail(CallStatus{grpc::StatusCode::CANCELLED, "sidecar closed", {}});
  call->in_flight_.emplace(std::move(*entry));
  for (const auto& [key, value] : metadata) call->context_.AddMetadata(key, value);
  // No context deadline: grpc++ would end the call with its own status at the deadline itself.
  call->context_.AddMetadata("grpc-timeout", grpc_timeout_value(deadline));
  const Clock::time_point head_deadline = Clock::now() + deadline;
  call->call_bound_ = head_deadline + kCallDeadlineGrace;
  call->request_bytes_ = request.Length();

  grpc::GenericStub stub{channel};
  call->stream_ = stub.PrepareCall(&call->context_, std::string{path}, &call->queue_);
  call->stream_->StartCall(call.get());
  if (!call->step_before_head(head_deadline)) return base::fail(call->finish());
  call->stream_->WriteLast(request, grpc::WriteOptions{}, call.get());
  // A failed write means the call already ended; its status follows from Finish.
  if (!call->step_before_head(head_deadline)) return base::fail(call->finish());
  call->stream_->ReadInitialMetadata(call.get());
  if (!call->step_before_head(head_deadline)) return base::fail(call->finish());
  return call;
}

RawCall::~RawCall() {
  if (stream_ && !final_) {
    context_.TryCancel();
    if (read_pending_) (void)wait(std::nullopt);
    finish();
  }
  queue_.Shutdown();
  void* tag = nullptr;
  bool ok = false;
  while (queue_.Next(&tag, &ok)) {
  }
}

std::optional<bool> RawCall::wait(std::optional<Clock::time_point> until) {
  void* tag = nullptr;
  bool ok = false;
  if (!until) return queue_.Next(&tag, &ok) && ok;
  // The completion queue takes wall-clock deadlines; the time left is measured on the steady
  // clock, so a change of the wall clock does not move it.
  const auto left = std::max(*until - Clock::now(), Clock::duration::zero());
  const auto wall_deadline = std::chrono::system_clock::now() +
                             std::chrono::duration_cast<std::chrono::system_clock::duration>(left);
  switch (queue_.AsyncNext(&tag, &ok, wall_deadline)) {
    case grpc::CompletionQueue::GOT_EVENT:
      return ok;
    case grpc::CompletionQueue::TIMEOUT:
      return std::nullopt;
    case grpc::CompletionQueue::SHUTDOWN:
      break;
  }
  return false;
}

bool RawCall::step_before_head(Clock::time_point head_deadline) {
  if (auto done = wait(head_deadline)) return *done;
  give_up();
  return false;
}

void RawCall::give_up() {
  timed_out_ = true;
  context_.TryCancel();
  // The cancelled operation still completes, now as a failure (or with what had just arrived,
  // which is dropped: the call has ended for the caller).
  (void)wait(std::nullopt);
}

CallStatus RawCall::finish() {
  if (final_) return *final_;
  grpc::Status status;
  stream_->Finish(&status, this);
  (void)wait(std::nullopt);
  // The sidecar's own failing status wins when it arrived before the cancel took effect. An OK
  // one does not: what the operation given up had brought was dropped, so the call did not end
  // whole for its caller.
  if (timed_out_ && (status.error_code() == grpc::StatusCode::CANCELLED || status.ok())) {
    final_ = CallStatus{grpc::StatusCode::CANCELLED, "Timeout expired", {}};
  } else {
    final_ = normalise_status(status, request_bytes_);
  }
  return *final_;
}

RawRead RawCall::next() { return *read(std::nullopt); }

std::optional<RawRead> RawCall::next_until(Clock::time_point until) { return read(until); }

std::optional<RawRead> RawCall::read(std::optional<Clock::time_point> until) {
  if (final_) return ended();
  if (!read_pending_) {
    stream_->Read(&incoming_, this);
    read_pending_ = true;
  }
  const bool caller_first = until && *until < call_bound_;
  auto done = wait(caller_first ? *until : call_bound_);
  if (!done && caller_first) return std::nullopt;
  read_pending_ = false;
  if (!done) {
    give_up();
  } else if (*done) {
    RawRead message{std::exchange(incoming_, grpc::ByteBuffer{})};
    // The next read goes out at once, while the caller works on this message: gRPC opens the
    // stream's receive window for a message only while a read waits for it, so a read posted
    // only when the caller comes back would leave the sidecar idle for that time.
    stream_->Read(&incoming_, this);
    read_pending_ = true;
    return message;
  }
  finish();
  return ended();
}

RawRead RawCall::ended() {
  if (final_->code == grpc::StatusCode::OK) return std::optional<grpc::ByteBuffer>{};
  return base::fail(*final_);
}

}  // namespace wendle::editor::calls
