// Calls of the engine's methods, named by the service's generated class and the method's name, made
// as grpc++'s generated stubs make them: a blocking unary call, or a reader of a server stream. The
// tests call a few dozen of the protocol's ninety methods; the stubs of all of them, compiled for
// every build, would cost more than the tests that use them.
#pragma once

#include <grpcpp/grpcpp.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/support/sync_stream.h>

#include <memory>
#include <string>
#include <string_view>

namespace wendle::editor::sidecar::test_support {

// "/kelvor.sidecar.v2.SessionService/OpenSession"
template <class Service>
std::string method_path(std::string_view method) {
  return "/" + std::string{Service::service_full_name()} + "/" + std::string{method};
}

template <class Service, class Request, class Reply>
grpc::Status call_method(grpc::ChannelInterface& channel, std::string_view method,
                         grpc::ClientContext* context, const Request& request, Reply* reply) {
  const std::string path = method_path<Service>(method);
  return grpc::internal::BlockingUnaryCall<Request, Reply>(
      &channel, grpc::internal::RpcMethod{path.c_str(), grpc::internal::RpcMethod::NORMAL_RPC},
      context, request, reply);
}

// The reader of one call of a server-streaming method. It keeps the method's path for as long as
// the call lasts (grpc++ keeps a pointer to it in the call's context).
template <class Reply>
class MethodStream {
 public:
  template <class Service, class Request>
  static MethodStream open(grpc::ChannelInterface& channel, std::string_view method,
                           grpc::ClientContext* context, const Request& request) {
    MethodStream stream{method_path<Service>(method)};
    stream.reader_.reset(grpc::internal::ClientReaderFactory<Reply>::Create(
        &channel,
        grpc::internal::RpcMethod{stream.path_->c_str(),
                                  grpc::internal::RpcMethod::SERVER_STREAMING},
        context, request));
    return stream;
  }

  grpc::ClientReader<Reply>* operator->() const { return reader_.get(); }

 private:
  explicit MethodStream(std::string path) : path_{std::make_unique<std::string>(std::move(path))} {}

  std::unique_ptr<std::string> path_;  // stays where it is when the stream moves
  std::unique_ptr<grpc::ClientReader<Reply>> reader_;
};

}  // namespace wendle::editor::sidecar::test_support
