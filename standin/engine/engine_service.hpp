// The engine's one gRPC service: every call of any method comes here, is authorized first, and is
// then answered from the method table.
#pragma once

#include <grpcpp/generic/async_generic_service.h>

#include "standin/engine/call_authorizer.hpp"
#include "standin/engine/method_table.hpp"

namespace wendle::standin {

class EngineService final : public grpc::CallbackGenericService {
 public:
  EngineService(CallAuthorizer authorizer, MethodTable methods)
      : authorizer_(std::move(authorizer)), methods_(std::move(methods)) {}

  grpc::ServerGenericBidiReactor* CreateReactor(
      grpc::GenericCallbackServerContext* context) override;

 private:
  CallAuthorizer authorizer_;
  MethodTable methods_;
};

}  // namespace wendle::standin
