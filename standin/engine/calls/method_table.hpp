// The methods the engine serves on its own, by full path ("/package.Service/Method"): unary ones
// with the protoc-generated message classes of their request and reply, and streams that make
// their own reactor.
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/grpcpp.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "standin/engine/calls/call_environment.hpp"
#include "standin/engine/script/engine_script.hpp"

namespace wendle::standin {

struct UnaryMethod {
  // Reads the request bytes and fills `reply`, an empty message of the method's reply type; a
  // failed status is the call's answer. `script` is this call's entry (empty when the script says
  // nothing), for the options that belong to the method itself.
  std::function<grpc::Status(const grpc::ByteBuffer& request, const CallScript& script,
                             google::protobuf::Message& reply)>
      body;
  // True when the body carries out a scripted status itself (a changing call records it as the
  // operation's failure); otherwise a scripted status is answered without running the body.
  bool runs_scripted_status = false;
  // Runs once the call has been answered and closed (Shutdown: reply first, then stop).
  std::function<void()> after_reply;
};

// Writes a stream call's line to the call log once its request has been read, with the decoded
// request (nullptr for one that does not parse or never came) and what it resumes after
// (WatchTask's `after_sequence`; none otherwise); called exactly once per call.
using RecordCall = std::function<void(const google::protobuf::Message* request,
                                      std::optional<std::uint64_t> after_sequence)>;

struct StreamMethod {
  // Makes the reactor of one call (it deletes itself when the call is done); `peer` is the call's
  // peer.
  std::function<grpc::ServerGenericBidiReactor*(CallEnvironment environment, std::string peer,
                                                RecordCall record)>
      open;
};

using TableMethod = std::variant<UnaryMethod, StreamMethod>;
using MethodTable = std::map<std::string, TableMethod, std::less<>>;

namespace detail {
bool parse_message(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite& message);
}  // namespace detail

// The path of a method of `Service`, one of protocol_services.hpp.
template <class Service>
std::string path_of(const char* method) {
  return "/" + std::string(Service::service_full_name()) + "/" + method;
}

// Wraps a typed body that also reads the call's script entry: request bytes that do not parse
// give INVALID_ARGUMENT.
template <class Request, class Reply>
UnaryMethod scripted_method(
    std::function<grpc::Status(const Request&, const CallScript&, Reply&)> body,
    bool runs_scripted_status = false, std::function<void()> after_reply = {}) {
  return UnaryMethod{
      [body = std::move(body)](const grpc::ByteBuffer& in, const CallScript& script,
                               google::protobuf::Message& reply) {
        Request request;
        if (!detail::parse_message(in, request)) {
          return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse");
        }
        // The reply is made from the method's own reply type, so this only fails for a method
        // registered under the wrong path.
        if (reply.GetDescriptor() != Reply::descriptor()) {
          return grpc::Status(grpc::StatusCode::INTERNAL, "the method's reply type differs");
        }
        return body(request, script, static_cast<Reply&>(reply));
      },
      runs_scripted_status, std::move(after_reply)};
}

// The same for a body that needs nothing of the script.
template <class Request, class Reply>
UnaryMethod typed_method(std::function<grpc::Status(const Request&, Reply&)> body,
                         std::function<void()> after_reply = {}) {
  return scripted_method<Request, Reply>(
      [body = std::move(body)](const Request& request, const CallScript&, Reply& reply) {
        return body(request, reply);
      },
      false, std::move(after_reply));
}

}  // namespace wendle::standin
