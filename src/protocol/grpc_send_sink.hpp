#pragma once

#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/slice.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "protocol/message_sink.hpp"

namespace wendle::protocol {

// The send side of a gRPC call: encoded bytes go straight into gRPC slices, which then become
// the call's outgoing ByteBuffer without another copy. It grows on demand, so the room it
// reports is the largest signed size less what it already holds.
class GrpcSendSink final : public MessageSink {
 public:
  std::size_t remaining() const noexcept override {
    return static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) - size_;
  }
  std::span<std::uint8_t> extend(std::size_t count) override;

  // Bytes written so far.
  std::size_t size() const noexcept { return size_; }

  // Hands the written bytes over as one ByteBuffer; the sink is empty afterwards.
  grpc::ByteBuffer take_buffer();

 private:
  std::vector<grpc::Slice> slices_;
  std::size_t size_ = 0;
};

}  // namespace wendle::protocol
