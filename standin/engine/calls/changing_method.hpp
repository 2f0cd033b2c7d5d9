// The engine's changing calls: every method whose request carries an `OperationContext` runs
// through one wrapper that keeps a receipt of the operation under (session, method key, request
// id), so that a client whose reply was lost can look the operation up with GetOperation and send
// the same request again. A repeated request id is never carried out twice: it waits for the first
// operation to end and gets its answer; the same id with other request bytes is refused.
//
// The script's entries act on the operation as follows:
//   status     the operation fails with it; its receipt is OPERATION_FAILED with the errorDetail
//   performMs  the operation takes this long, its receipt OPERATION_RUNNING meanwhile
//   loseReply  the operation is carried out and its answer lost; with performMs the answer is lost
//              at once and the operation completes in the background
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/worker_pool.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/calls/operation_log.hpp"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// A changing operation's refusal; its receipt reports the detail.
using ChangeRefusal = DetailedRefusal;

// What a changing operation made: its reply and, for one that made an artifact revision, that
// revision's id (the receipt names it).
template <class Reply>
struct Change {
  Reply reply;
  std::optional<std::string> artifact_revision_id;
};

template <class Reply>
using ChangeOutcome = std::expected<Change<Reply>, ChangeRefusal>;

// A change that made no artifact revision: its reply alone.
template <class Reply>
Change<Reply> reply_only(Reply reply) {
  return Change<Reply>{std::move(reply), std::nullopt};
}

// The method's own work. It runs once per request id, after the wrapper has checked that the
// request has a request id and names a session the engine knows; it may run on a background
// thread after its call has ended.
template <class Request, class Reply>
using PerformChange = std::function<ChangeOutcome<Reply>(const Request&)>;

// What the wrapper needs besides the method: the sessions (to refuse unknown ones), the receipts,
// and the threads that finish operations whose replies were lost while they ran. The pool must
// outlive the method table.
struct ChangingStores {
  std::shared_ptr<const SessionStore> sessions;
  std::shared_ptr<OperationLog> operations;
  base::WorkerPool* background;
};

namespace detail {

// The wrapper itself, on encoded messages: the typed front below only parses and serialises.
// `perform` gives the operation's outcome with its encoded reply; `reply` receives the encoded
// reply of a successful call.
grpc::Status run_changing_call(const ChangingStores& stores, const std::string& method_key,
                               const kelvor::sidecar::v2::OperationContext& context,
                               const std::string& request_bytes, const CallScript& script,
                               std::function<OperationOutcome()> perform, std::string& reply);

OperationOutcome outcome_of(const ChangeRefusal& refusal);

// "PageService.Preview" for the method "Preview" of "kelvor.sidecar.v2.PageService".
std::string method_key(std::string_view service_full_name, const char* method);

}  // namespace detail

// Registers `method` of the generated service class `Service` as a changing call whose work is
// `perform`. Its receipts are kept under the key "<Service>.<method>", e.g. "PageService.Commit".
template <class Service, class Request, class Reply>
void add_changing_method(MethodTable& table, const char* method, const ChangingStores& stores,
                         PerformChange<Request, Reply> perform) {
  std::string key = detail::method_key(Service::service_full_name(), method);
  auto body = [stores, key, perform = std::move(perform)](const Request& request,
                                                          const CallScript& script, Reply& reply) {
    auto run = [perform, request] {
      ChangeOutcome<Reply> outcome = perform(request);
      if (!outcome) return detail::outcome_of(outcome.error());
      return OperationOutcome{grpc::Status::OK, outcome->reply.SerializeAsString(), std::nullopt,
                              outcome->artifact_revision_id, std::nullopt};
    };
    std::string encoded;
    grpc::Status status = detail::run_changing_call(
        stores, key, request.context(), request.SerializeAsString(), script, run, encoded);
    if (status.ok()) reply.ParseFromString(encoded);
    return status;
  };
  table.emplace(path_of<Service>(method),
                scripted_method<Request, Reply>(std::move(body), /*runs_scripted_status=*/true));
}

}  // namespace wendle::standin
