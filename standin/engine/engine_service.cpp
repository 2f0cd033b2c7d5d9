/*
 * Routes each gRPC call to the reactor that answers it. The constructor checks the method table
 * against the protocol; `CreateReactor` then authorizes a call before it picks a handler, trying
 * the table first, then the script, then the artifact stream. The chosen reactor is given a
 * callback into the call log, while a call that is unauthorized or finds no handler is logged here
 * and refused.
 */
#include "standin/engine/engine_service.hpp"

#include <cstdlib>

#include "standin/engine/calls/unary_call.hpp"
#include "standin/engine/protocol/protocol_methods.hpp"
#include "standin/engine/reading/artifact_stream.hpp"

namespace wendle::standin {
namespace {

// A call answered at once with a failed status.
class Refusal final : public grpc::ServerGenericBidiReactor {
 public:
  // Finishing in the constructor works because gRPC holds the operation back until the reactor is
  // bound to its call. `OnDone` is the last reaction, so the object deletes itself there and must
  // be made with `new`.
  explicit Refusal(grpc::Status status) { Finish(std::move(status)); }
  void OnDone() override { delete this; }
};

}  // namespace

EngineService::EngineService(CallAuthorizer authorizer, MethodTable methods,
                             std::shared_ptr<const SessionStore> sessions,
                             CallEnvironment environment, CallLog& call_log)
    : authorizer_(std::move(authorizer)),
      methods_(std::move(methods)),
      sessions_(std::move(sessions)),
      environment_(environment),
      call_log_(call_log) {
  // A table entry under a path that is not a protocol method is a programming error.
  for (const auto& [path, method] : methods_) {
    // `CreateReactor` relies on this check: it dereferences the descriptor of a table method
    // without a null test.
    if (!protocol_method(path)) std::abort();
  }
}

grpc::ServerGenericBidiReactor* EngineService::CreateReactor(
    grpc::GenericCallbackServerContext* context) {
  grpc::Status authorized = authorizer_.check(*context);
  const std::string& path = context->method();
  auto method = methods_.find(path);
  const auto* descriptor = protocol_method(path);
  if (authorized.ok()) {
    // An authorized call's line waits for its request, which the call records decoded (a watch
    // also with what it resumes after).
    auto record_request = [this, context](const google::protobuf::Message* request) {
      call_log_.record(*context, std::nullopt, request);
    };
    auto record_stream = [this, context](const google::protobuf::Message* request,
                                         std::optional<std::uint64_t> after_sequence) {
      call_log_.record(*context, after_sequence, request);
    };
    if (method != methods_.end()) {
      if (const auto* stream = std::get_if<StreamMethod>(&method->second)) {
        return stream->open(environment_, context->peer(), record_stream);
      }
      return new_unary_call(std::get<UnaryMethod>(method->second), *descriptor, environment_,
                            context->peer(), record_request);
    }
    if (descriptor && !descriptor->server_streaming() && environment_.script.names(path)) {
      return new_unary_call(empty_reply_method(), *descriptor, environment_, context->peer(),
                            record_request);
    }
    if (path == kReadArtifactPath) {
      return new_artifact_stream(environment_, sessions_, context->peer(), record_stream);
    }
  }
  call_log_.record(*context);
  if (!authorized.ok()) return new Refusal(authorized);
  return new Refusal(grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "unknown method " + path));
}

}  // namespace wendle::standin
