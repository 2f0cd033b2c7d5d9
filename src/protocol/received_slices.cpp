/*
 * Lists the slices of a gRPC buffer and a view of each, so that the message is readable without
 * joining it.
 */
#include "protocol/received_slices.hpp"

namespace wendle::protocol {

base::Result<ReceivedSlices> ReceivedSlices::from(const grpc::ByteBuffer& buffer) {
  ReceivedSlices received;
  if (const grpc::Status status = buffer.Dump(&received.slices_); !status.ok()) {
    return base::fail(status.error_message());
  }
  // Built once slices_ is complete, because growing it could move bytes held inside a slice.
  received.pieces_.reserve(received.slices_.size());
  for (const auto& slice : received.slices_)
    received.pieces_.emplace_back(slice.begin(), slice.size());
  return received;
}

std::size_t ReceivedSlices::size() const noexcept {
  std::size_t total = 0;
  for (const auto& piece : pieces_) total += piece.size();
  return total;
}

}  // namespace wendle::protocol
