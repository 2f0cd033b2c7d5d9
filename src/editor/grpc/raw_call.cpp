#include "editor/grpc/raw_call.hpp"

#include <string>

namespace wendle::editor::calls {

std::expected<std::unique_ptr<RawCall>, CallStatus> RawCall::start(
    const ChannelHandle& channel, std::string_view path, const CallMetadata& metadata,
    std::chrono::nanoseconds deadline, std::shared_ptr<InFlightWork> in_flight,
    grpc::ByteBuffer request) {
  std::unique_ptr<RawCall> call{new RawCall};
  auto entry = InFlightEntry::enter(std::move(in_flight),
                                    [context = &call->context_] { context->TryCancel(); });
  if (!entry) return std::unexpected(CallStatus{grpc::StatusCode::CANCELLED, "sidecar closed", {}});
  call->in_flight_.emplace(std::move(*entry));
  for (const auto& [key, value] : metadata) call->context_.AddMetadata(key, value);
  call->deadline_ = std::chrono::system_clock::now() +
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(deadline);
  call->context_.set_deadline(call->deadline_);
  grpc::GenericStub stub{channel};
  call->stream_ = stub.PrepareCall(&call->context_, std::string{path}, &call->queue_);
  call->stream_->StartCall(call.get());
  if (!call->step()) return std::unexpected(call->finish());
  call->stream_->WriteLast(request, grpc::WriteOptions{}, call.get());
  // A failed write means the call already ended; its status follows from Finish.
  if (!call->step()) return std::unexpected(call->finish());
  // grpc++ cannot tell a failing status in the response head from one after the head, so the
  // first message is read here: a call that fails before any message fails as a whole, and one
  // that ends with OK before any message is a call at its end.
  auto first = call->read();
  if (!first) return std::unexpected(std::move(first.error()));
  call->first_ = std::move(*first);
  return call;
}

RawCall::~RawCall() {
  if (stream_ && !final_) {
    context_.TryCancel();
    finish();
  }
  queue_.Shutdown();
  void* tag = nullptr;
  bool ok = false;
  while (queue_.Next(&tag, &ok)) {
  }
}

bool RawCall::step() {
  void* tag = nullptr;
  bool ok = false;
  if (!queue_.Next(&tag, &ok)) return false;
  return ok;
}

CallStatus RawCall::finish() {
  if (final_) return *final_;
  grpc::Status status;
  stream_->Finish(&status, this);
  step();
  const bool deadline_passed = std::chrono::system_clock::now() >= deadline_;
  final_ = normalise_status(status, deadline_passed);
  return *final_;
}

std::expected<std::optional<grpc::ByteBuffer>, CallStatus> RawCall::next() {
  if (first_) {
    auto first = std::move(first_);
    first_.reset();
    return first;
  }
  return read();
}

std::expected<std::optional<grpc::ByteBuffer>, CallStatus> RawCall::read() {
  if (final_) {
    if (final_->code == grpc::StatusCode::OK) return std::optional<grpc::ByteBuffer>{};
    return std::unexpected(*final_);
  }
  grpc::ByteBuffer buffer;
  stream_->Read(&buffer, this);
  if (step()) return std::optional<grpc::ByteBuffer>{std::move(buffer)};
  CallStatus status = finish();
  if (status.code == grpc::StatusCode::OK) return std::optional<grpc::ByteBuffer>{};
  return std::unexpected(std::move(status));
}

}  // namespace wendle::editor::calls
