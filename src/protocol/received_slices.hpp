#pragma once

#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/slice.h>

#include <span>
#include <vector>

#include "base/result.hpp"
#include "protocol/message_reader.hpp"

namespace wendle::protocol {

// The slices of one received gRPC message, held (by reference count, not copied) so that a
// MessageReader can run over them as one stream. The reader it gives out points into this
// object and must not outlive it.
class ReceivedSlices {
 public:
  // Takes the slices of `buffer`; fails with gRPC's own text when gRPC cannot read the buffer.
  [[nodiscard]] static base::Result<ReceivedSlices> from(const grpc::ByteBuffer& buffer);

  ReceivedSlices(ReceivedSlices&&) noexcept = default;
  ReceivedSlices& operator=(ReceivedSlices&&) noexcept = default;
  ReceivedSlices(const ReceivedSlices&) = delete;
  ReceivedSlices& operator=(const ReceivedSlices&) = delete;

  // A reader over all the message's bytes, from the start.
  MessageReader reader() const noexcept { return MessageReader{std::span{pieces_}}; }

  std::size_t size() const noexcept;

 private:
  ReceivedSlices() = default;

  std::vector<grpc::Slice> slices_;
  std::vector<MessageReader::Piece> pieces_;
};

}  // namespace wendle::protocol
