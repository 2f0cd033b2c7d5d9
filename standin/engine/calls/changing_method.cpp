#include "standin/engine/calls/changing_method.hpp"

#include <thread>

#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_methods.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

namespace detail {
namespace {

grpc::Status answer(const OperationOutcome& outcome, std::string& reply) {
  if (outcome.status.ok()) reply = outcome.reply;
  return outcome.status;
}

}  // namespace

OperationOutcome outcome_of(const ChangeRefusal& refusal) {
  return OperationOutcome{status_of(refusal), {}, refusal.detail, std::nullopt, std::nullopt};
}

std::string method_key(std::string_view service_full_name, const char* method) {
  return std::string(service_full_name.substr(kProtocolPackage.size() + 1)) + "." + method;
}

grpc::Status run_changing_call(const ChangingStores& stores, const std::string& method_key,
                               const v2::OperationContext& context,
                               const std::string& request_bytes, const CallScript& script,
                               std::function<OperationOutcome()> perform, std::string& reply) {
  // Without a request id or a session there is nothing to keep a receipt under: refused before
  // the operation log is touched.
  if (context.request_id().empty()) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request carries no request id",
                   "editor_request_invalid", {}, "context.request_id");
  }
  if (!stores.sessions->summary(context.snapshot().session_id())) {
    return refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found",
                   context.request_id());
  }
  OperationKey key{context.snapshot().session_id(), method_key, context.request_id()};
  auto begun = stores.operations->begin(key, request_bytes);
  if (!begun) return begun.error();
  if (*begun) return answer(**begun, reply);

  // A scripted status is the operation's own failure, so its receipt reports it.
  std::optional<OperationOutcome> failure;
  if (script.status) {
    failure = OperationOutcome{*script.status, {}, script.error_detail, std::nullopt, std::nullopt};
  }
  auto run = [operations = stores.operations, key, failure, perform = std::move(perform),
              duration = script.perform] {
    // The operation runs on even when its call is cancelled meanwhile.
    std::this_thread::sleep_for(duration);
    OperationOutcome outcome = failure ? *failure : perform();
    operations->finish(key, outcome);
    return outcome;
  };
  if (script.perform.count() > 0 && script.lose_reply && stores.background) {
    // The reply is lost at once (the call's own lost-reply handling ends it), while the operation
    // still runs.
    if (stores.background->submit([run] { run(); })) return grpc::Status::OK;
  }
  return answer(run(), reply);
}

}  // namespace detail
}  // namespace wendle::standin
