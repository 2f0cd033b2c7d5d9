// The unary methods the engine serves, by full path ("/package.Service/Method"), each with the
// protoc-generated message classes of its request and reply.
#pragma once

#include <google/protobuf/message_lite.h>
#include <grpcpp/grpcpp.h>

#include <functional>
#include <map>
#include <string>

namespace wendle::standin {

struct UnaryMethod {
  // Reads the request bytes and writes the reply bytes; a failed status is the call's answer.
  std::function<grpc::Status(const grpc::ByteBuffer& request, grpc::ByteBuffer& reply)> body;
  // Runs once the call has been answered and closed (Shutdown: reply first, then stop).
  std::function<void()> after_reply;
};

using MethodTable = std::map<std::string, UnaryMethod, std::less<>>;

namespace detail {
bool parse_message(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite& message);
void serialize_message(const google::protobuf::MessageLite& message, grpc::ByteBuffer& bytes);
}  // namespace detail

// Wraps a typed body: request bytes that do not parse give INVALID_ARGUMENT.
template <class Request, class Reply>
UnaryMethod typed_method(std::function<grpc::Status(const Request&, Reply&)> body,
                         std::function<void()> after_reply = {}) {
  return UnaryMethod{[body = std::move(body)](const grpc::ByteBuffer& in, grpc::ByteBuffer& out) {
                       Request request;
                       if (!detail::parse_message(in, request)) {
                         return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT,
                                             "the request does not parse");
                       }
                       Reply reply;
                       grpc::Status status = body(request, reply);
                       if (status.ok()) detail::serialize_message(reply, out);
                       return status;
                     },
                     std::move(after_reply)};
}

}  // namespace wendle::standin
