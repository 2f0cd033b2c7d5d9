// The one way onto the wire: every sidecar call is prepared here just before it is sent.
#pragma once

#include <chrono>
#include <utility>

#include "base/result.hpp"
#include "editor/calls/prepared_call.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::sidecar {

// Refuses with "sidecar_instance_changed" (before anything is allocated) when the client's
// sidecar is no longer the current one or its child has exited (check_sidecar_before_call);
// otherwise the message with exactly "authorization" and "x-sidecar-instance", in that order, the
// deadline (the call layer sends it as "grpc-timeout") and the program's calls in flight. Waits
// only for the manager's slot lock, held briefly; any thread that does not hold it.
template <class Request>
[[nodiscard]] base::Result<calls::PreparedCall<Request>> prepare_sidecar_call(
    const SidecarClient& client, Request message, std::chrono::nanoseconds deadline) {
  if (auto usable = check_sidecar_before_call(client); !usable) return base::fail(usable.error());
  calls::PreparedCall<Request> call{{}, std::move(message), deadline, client.in_flight};
  call.metadata.reserve(2);
  call.metadata.emplace_back("authorization", client.authorization_value);
  call.metadata.emplace_back("x-sidecar-instance", client.instance_value);
  return call;
}

}  // namespace wendle::editor::sidecar
