#include "editor/router/lifecycle_routes.hpp"

#include <optional>
#include <utility>

#include "base/uuid.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/sidecar/check_sidecar_identity.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "editor/sidecar/session_table.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;

// The two calls that keep their own time, whatever the request allows.
constexpr std::chrono::seconds kHealthDeadline{3};
constexpr std::chrono::seconds kShutdownDeadline{2};

// Sends a session-making request once and turns its summary into the session object. No lost
// reply is looked up, although the request carries a request id: the id is made afresh for this
// one request, and a caller who tries again gets a new one.
template <class Method>
[[nodiscard]] base::Result<base::JsonValue> make_session(const sidecar::SidecarClient& client,
                                                         typename Method::Request request,
                                                         std::chrono::nanoseconds deadline) {
  auto call = sidecar::prepare_sidecar_call(client, std::move(request), deadline);
  if (!call) return base::fail(std::move(call.error()));
  auto summary =
      sidecar::finish_call(calls::call_unary<Method>(client.channel, *call), std::nullopt, client);
  if (!summary) return base::fail(std::move(summary.error()));
  return sidecar::session_summary_json(client, *summary);
}

}  // namespace

base::Result<base::JsonValue> route_health(const sidecar::SidecarClient& client) {
  auto info = sidecar::check_sidecar_identity(client, kHealthDeadline);
  if (!info) return base::fail(std::move(info.error()));
  return base::JsonValue{{"instanceId", std::move(info->instance_id)},
                         {"protocolVersion", std::move(info->protocol_version)},
                         {"serviceVersion", std::move(info->service_version)},
                         {"status", "ok"}};
}

base::Result<base::JsonValue> route_shutdown(const sidecar::SidecarClient& client) {
  auto call = sidecar::prepare_sidecar_call(client, v2::ShutdownRequest{}, kShutdownDeadline);
  if (!call) return base::fail(std::move(call.error()));
  // Whether the sidecar accepted is not read: the answer is the same either way.
  auto reply = calls::call_unary<v2::rpc::LifecycleService::Shutdown>(client.channel, *call);
  if (!reply) return base::fail(sidecar::failed_call_error(client, reply.error(), std::nullopt));
  return base::JsonValue{{"status", "stopping"}};
}

base::Result<base::JsonValue> route_open_session(const sidecar::SidecarClient& client,
                                                 std::string pdf_path,
                                                 std::chrono::nanoseconds deadline) {
  auto request_id = base::new_uuid_hex();
  if (!request_id) return base::fail(std::move(request_id.error()));
  v2::OpenSessionRequest request;
  request.request_id = std::move(*request_id);
  request.authorized_pdf_path = std::move(pdf_path);
  return make_session<v2::rpc::SessionService::OpenSession>(client, std::move(request), deadline);
}

base::Result<base::JsonValue> route_create_blank_session(const sidecar::SidecarClient& client,
                                                         std::chrono::nanoseconds deadline) {
  auto request_id = base::new_uuid_hex();
  if (!request_id) return base::fail(std::move(request_id.error()));
  v2::CreateBlankRequest request;
  request.request_id = std::move(*request_id);
  return make_session<v2::rpc::SessionService::CreateBlank>(client, std::move(request), deadline);
}

}  // namespace wendle::editor::router
