// Outgoing messages as grpc byte buffers, handed over without a further copy.
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/support/byte_buffer.h>

#include <string>

namespace wendle::standin {

grpc::ByteBuffer byte_buffer_of(std::string bytes);
grpc::ByteBuffer byte_buffer_of(const google::protobuf::Message& message);

}  // namespace wendle::standin
