#include "editor/sidecar/finish_call.hpp"

#include "editor/grpc/sidecar_calls.hpp"
#include "editor/grpc/status_error_code.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

enum OperationState : std::int32_t {
  operation_running = 1,
  operation_completed = 2,
  operation_failed = 3,
};

bool has_usable_detail(const grpc::CallStatus& status) {
  return grpc::status_error_detail_text(status).has_value();
}

// The receipt of `ref`, none when the lookup failed; an error when it could not be prepared or
// the instance changed meanwhile.
std::expected<std::optional<v2::OperationReceipt>, std::string> look_up(const SidecarClient& client,
                                                                        const OperationRef& ref) {
  auto call = prepare_sidecar_call(client, ref, operation_lookup_deadline);
  if (!call) return std::unexpected(std::move(call.error()));
  auto receipt = grpc::get_operation(client.channel, *call);
  if (auto current = check_sidecar_instance(client); !current)
    return std::unexpected(std::move(current.error()));
  if (!receipt) return std::optional<v2::OperationReceipt>{};
  return std::optional<v2::OperationReceipt>{std::move(*receipt)};
}

}  // namespace

bool is_recoverable_code(int code) {
  return code == grpc::status_cancelled || code == grpc::status_unknown ||
         code == grpc::status_deadline_exceeded || code == grpc::status_internal ||
         code == grpc::status_unavailable;
}

std::string failed_call_text(const SidecarClient& client, const grpc::CallStatus& status,
                             const std::optional<OperationRef>& ref) {
  std::string failure = grpc::status_error_code(status);
  if (!ref || has_usable_detail(status) || !is_recoverable_code(status.code)) return failure;
  OperationRef lookup;
  lookup.session_id = ref->session_id;
  lookup.method = ref->method;
  lookup.request_id = ref->request_id;
  auto receipt = look_up(client, lookup);
  if (!receipt) return std::move(receipt.error());
  std::string_view outcome = "unknown";
  if (*receipt) {
    const v2::OperationReceipt& found = **receipt;
    if (found.state == operation_failed && found.error) {
      if (auto text = grpc::format_error_detail(*found.error)) return std::move(*text);
    }
    if (found.state == operation_running) outcome = "running";
    if (found.state == operation_completed) outcome = "completed";
  }
  std::string text = "sidecar_operation_response_lost:reason_code=";
  text += failure;
  text += ":request_id=";
  text += ref->request_id;
  text += ":outcome=";
  text += outcome;
  text += ":rpc_status=";
  text += std::to_string(status.code);
  return text;
}

std::expected<bool, std::string> probe_lost_operation(const SidecarClient& client,
                                                      const grpc::CallStatus& status,
                                                      const OperationRef& ref) {
  if (has_usable_detail(status) || !is_recoverable_code(status.code)) return false;
  auto receipt = look_up(client, ref);
  if (!receipt) return std::unexpected(std::move(receipt.error()));
  if (!*receipt) return false;
  return (*receipt)->state == operation_running || (*receipt)->state == operation_completed;
}

}  // namespace wendle::editor::sidecar
