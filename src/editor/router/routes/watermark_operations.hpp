// The one shape of every unary watermark route (the eleven watermark actions, the addition
// dialog's actions and the AI stages other than the material stream): the whole JSON body is read
// as the call's command message (every key must be one of its fields), the request carries the
// route's operation context (or, for the AI inspection, only its snapshot) and goes out as one
// unary call, a lost reply of a changing request is looked up and the same request sent once
// more, and the reply is written as the front end's compact JSON under its own schema type.
//
// Blocks for its calls; worker threads only.
#pragma once

#include <chrono>
#include <type_traits>
#include <utility>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// The command message type of a request whose second field is `command`.
template <class Request>
using CommandOf = typename decltype(Request::command)::value_type;

// Builds Method's request from `body` with `first` as its first field (an OperationContext or a
// SnapshotRef) and runs it. Errors: the codec's "sidecar_protocol_payload_invalid" (nothing sent)
// and those of run_route_call.
template <class Method, class First>
[[nodiscard]] base::Result<codec::ReplyText> run_watermark_call(
    const sidecar::SidecarClient& client, const First& first, const base::JsonValue& body,
    std::chrono::nanoseconds deadline) {
  using Request = typename Method::Request;
  auto command = codec::bridge_from_json<CommandOf<Request>>(body);
  if (!command) return base::fail(std::move(command.error()));
  Request request;
  if constexpr (std::is_same_v<First, protocol::v2::SnapshotRef>) {
    request.snapshot = first;
  } else {
    request.context = first;
  }
  request.command = std::move(*command);
  return run_route_call<Method>(client, request, deadline);
}

}  // namespace wendle::editor::router
