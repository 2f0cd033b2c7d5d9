/*
 * Sends encoded requests and, when a changing call loses its reply, consults the sidecar's
 * operation log to choose between a second send and an error. send_encoded_unary_call drives this:
 * it sends, lets probe_lost_operation judge a failure, repeats at most once, then ends in
 * failed_call_error or a last instance check. The probe and the error text each do their own
 * look_up_operation, so one failing call can wait for two lookups.
 */
#include "editor/sidecar/finish_call.hpp"

#include "editor/calls/status_error_code.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::sidecar {

namespace v2 = protocol::v2;

bool is_recoverable_code(grpc::StatusCode code) {
  using enum grpc::StatusCode;
  return code == CANCELLED || code == UNKNOWN || code == DEADLINE_EXCEEDED || code == INTERNAL ||
         code == UNAVAILABLE;
}

bool is_recoverable_failure(const calls::CallStatus& status) {
  return is_recoverable_code(status.code) && !calls::status_error_detail_text(status);
}

[[nodiscard]] base::Result<std::optional<v2::OperationReceipt>> look_up_operation(
    const SidecarClient& client, const OperationRef& ref) {
  auto call = prepare_sidecar_call(client, ref, kOperationLookupDeadline);
  if (!call) return base::fail(call.error());
  auto receipt = calls::call_unary<v2::rpc::TaskService::GetOperation>(client.channel, *call);
  // Checked before the receipt is examined, so a lookup that failed because the instance changed
  // gives an error and not an empty receipt.
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  if (!receipt) return std::optional<v2::OperationReceipt>{};
  return std::optional<v2::OperationReceipt>{std::move(*receipt)};
}

base::Error failed_call_error(const SidecarClient& client, const calls::CallStatus& status,
                              const std::optional<OperationRef>& ref) {
  if (status.code == grpc::StatusCode::UNAVAILABLE && client.sidecar_connection_failed)
    client.sidecar_connection_failed();
  std::string failure = calls::status_error_code(status);
  if (!ref || !is_recoverable_failure(status))
    return base::Error{std::move(failure), status.message};
  auto receipt = look_up_operation(client, *ref);
  if (!receipt) return std::move(receipt.error());
  std::string_view outcome = "unknown";
  if (*receipt) {
    const v2::OperationReceipt& found = **receipt;
    // A failed receipt without an error, or with one that cannot be formatted, falls through and
    // is reported with the outcome "unknown", just as an empty lookup is.
    if (found.state == v2::OPERATION_FAILED && found.error) {
      if (auto text = calls::format_error_detail(*found.error))
        return base::Error{std::move(*text), status.message};
    }
    if (found.state == v2::OPERATION_RUNNING) outcome = "running";
    if (found.state == v2::OPERATION_COMPLETED) outcome = "completed";
  }
  // For DEADLINE_EXCEEDED with a running receipt the text ends in ":outcome=running:rpc_status=4".
  std::string text{kOperationResponseLost};
  text += ":reason_code=";
  text += failure;
  text += ":request_id=";
  text += ref->request_id;
  text += ":outcome=";
  text += outcome;
  text += ":rpc_status=";
  text += std::to_string(static_cast<int>(status.code));
  return base::Error{std::move(text), status.message};
}

[[nodiscard]] base::Result<bool> probe_lost_operation(const SidecarClient& client,
                                                      const calls::CallStatus& status,
                                                      const OperationRef& ref) {
  if (!is_recoverable_failure(status)) return false;
  auto receipt = look_up_operation(client, ref);
  if (!receipt) return base::fail(receipt.error());
  if (!*receipt) return false;
  // A failed receipt answers false, which leads the caller to failed_call_error, where the
  // receipt's own error is read.
  return (*receipt)->state == v2::OPERATION_RUNNING || (*receipt)->state == v2::OPERATION_COMPLETED;
}

base::Result<> send_encoded_unary_call(const SidecarClient& client, std::string_view path,
                                       const grpc::ByteBuffer& request,
                                       const std::optional<OperationRef>& ref,
                                       std::chrono::nanoseconds deadline,
                                       calls::ReplyDecoder decode, void* reply) {
  // The outer error means that preparation failed and nothing was sent; the inner one is the
  // status of a call that ran. Each run prepares afresh from the same request bytes and passes the
  // full deadline again.
  auto send = [&]() -> base::Result<std::expected<void, calls::CallStatus>> {
    auto prepared = prepare_sidecar_call(client, request, deadline);
    if (!prepared) return base::fail(prepared.error());
    return calls::run_unary_call(client.channel, path, prepared->metadata, prepared->deadline,
                                 prepared->in_flight, prepared->message, decode, reply);
  };
  auto outcome = send();
  if (!outcome) return base::fail(std::move(outcome.error()));
  if (!*outcome && ref) {
    auto again = probe_lost_operation(client, outcome->error(), *ref);
    if (!again) return base::fail(again.error());
    if (*again) {
      outcome = send();
      if (!outcome) return base::fail(std::move(outcome.error()));
    }
  }
  // After a second send this is the second call's status; the first one is no longer reported.
  if (!*outcome) return base::fail(failed_call_error(client, outcome->error(), ref));
  // The reply is already decoded here, but it counts only if this check succeeds.
  return check_sidecar_instance(client);
}

}  // namespace wendle::editor::sidecar
