#include "protocol/grpc_send_sink.hpp"

namespace wendle::protocol {

std::span<std::uint8_t> GrpcSendSink::extend(std::size_t count) {
  if (count == 0) return {};
  // A freshly allocated slice is owned by this sink alone until it is handed over, so writing
  // through its (const) start pointer is sound.
  grpc::Slice& slice = slices_.emplace_back(count);
  size_ += count;
  return {const_cast<std::uint8_t*>(slice.begin()), count};
}

grpc::ByteBuffer GrpcSendSink::take_buffer() {
  grpc::ByteBuffer buffer{slices_.data(), slices_.size()};
  slices_.clear();
  size_ = 0;
  return buffer;
}

}  // namespace wendle::protocol
