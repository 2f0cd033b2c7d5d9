#include "standin/engine/calls/message_bytes.hpp"

#include <grpcpp/support/slice.h>

namespace wendle::standin {

grpc::ByteBuffer byte_buffer_of(std::string bytes) {
  // The slice owns the string and frees it when gRPC is done with the bytes.
  auto* owned = new std::string(std::move(bytes));
  grpc::Slice slice(
      owned->data(), owned->size(), [](void* text) { delete static_cast<std::string*>(text); },
      owned);
  return grpc::ByteBuffer(&slice, 1);
}

grpc::ByteBuffer byte_buffer_of(const google::protobuf::Message& message) {
  return byte_buffer_of(message.SerializeAsString());
}

}  // namespace wendle::standin
