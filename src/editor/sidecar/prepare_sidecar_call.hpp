// The one way onto the wire: every sidecar call is prepared here just before it is sent.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <utility>

#include "editor/grpc/grpc_timeout_text.hpp"
#include "editor/grpc/prepared_call.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::sidecar {

// Refuses with "sidecar_instance_changed" (before anything is allocated) when the client's
// sidecar is no longer the current one; otherwise the message with exactly "authorization",
// "x-sidecar-instance" and "grpc-timeout", in that order. Never blocks; any thread.
template <class Request>
std::expected<grpc::PreparedCall<Request>, std::string> prepare_sidecar_call(
    const SidecarClient& client, Request message, std::chrono::nanoseconds deadline) {
  if (auto current = check_sidecar_instance(client); !current)
    return std::unexpected(std::move(current.error()));
  grpc::PreparedCall<Request> call{{}, std::move(message), deadline};
  call.metadata.reserve(3);
  call.metadata.emplace_back("authorization", client.authorization_value);
  call.metadata.emplace_back("x-sidecar-instance", client.instance_value);
  call.metadata.emplace_back("grpc-timeout", grpc::grpc_timeout_text(deadline));
  return call;
}

}  // namespace wendle::editor::sidecar
