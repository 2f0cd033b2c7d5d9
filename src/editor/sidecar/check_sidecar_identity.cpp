/*
 * Asks the sidecar who it is and passes the answer on only when every checked field agrees with
 * what this client expects.
 */
#include "editor/sidecar/check_sidecar_identity.hpp"

#include <optional>
#include <utility>

#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::sidecar {

namespace v2 = protocol::v2;

base::Result<v2::ServiceInfo> check_sidecar_identity(const SidecarClient& client,
                                                     std::chrono::nanoseconds deadline) {
  using GetInfo = v2::rpc::LifecycleService::GetInfo;
  auto call = prepare_sidecar_call(client, v2::GetInfoRequest{}, deadline);
  if (!call) return base::fail(call.error());
  // GetInfo changes nothing, so a lost reply is not looked up.
  auto info = finish_call(calls::call_unary<GetInfo>(client.channel, *call), std::nullopt, client);
  if (!info) return base::fail(std::move(info.error()));
  // The texts must be equal, so a protocol version of "2.1" is refused like any other. A sidecar
  // that is not ready yet gets the same error as a wrong one, and the caller cannot tell them
  // apart.
  if (info->protocol_version != "2.0" || info->transport != "grpc" ||
      info->api_package != "kelvor.sidecar.v2" || info->instance_id != client.instance_id ||
      !info->ready)
    return base::fail(kHealthIdentityMismatch);
  return info;
}

}  // namespace wendle::editor::sidecar
