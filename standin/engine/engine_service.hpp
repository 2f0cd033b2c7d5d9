// The engine's one gRPC service: every call of any method comes here, is recorded, is authorized,
// and is then answered by the method table, the artifact stream, or, for a protocol method the
// engine does not serve, by the script when it names that method.
#pragma once

#include <grpcpp/generic/async_generic_service.h>

#include <memory>

#include "standin/engine/calls/call_authorizer.hpp"
#include "standin/engine/calls/call_environment.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/script/call_log.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

class EngineService final : public grpc::CallbackGenericService {
 public:
  // Every path in `methods` must be a method of the protocol. The environment's pool and script
  // and the call log must outlive the server the service is registered with.
  EngineService(CallAuthorizer authorizer, MethodTable methods,
                std::shared_ptr<const SessionStore> sessions, CallEnvironment environment,
                CallLog& call_log);

  grpc::ServerGenericBidiReactor* CreateReactor(
      grpc::GenericCallbackServerContext* context) override;

 private:
  CallAuthorizer authorizer_;
  MethodTable methods_;
  std::shared_ptr<const SessionStore> sessions_;
  CallEnvironment environment_;
  CallLog& call_log_;
};

}  // namespace wendle::standin
