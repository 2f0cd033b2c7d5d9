// The one shape of every unary route: a request message built from the route's arguments is sent
// as one unary call (a changing request whose reply was lost is looked up and sent once more when
// the sidecar's record allows it), and the reply is written straight as the front end's compact
// JSON text under its own schema type, with the members a session route records beside it.
// Module routers then end with finish_recorded_route (session routes) or finish_text_route
// (routes whose reply records nothing).
#pragma once

#include <chrono>
#include <utility>

#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_request.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// Sends `request` through Method and writes the reply under the rules of Method's reply type.
// The failures are the call's error code (the sidecar's detail, the lost-reply text,
// "sidecar_instance_changed") or "sidecar_protocol_payload_invalid" for a reply the schema
// refuses. Blocks for the call(s); worker threads only.
template <class Method>
[[nodiscard]] base::Result<codec::ReplyText> run_route_call(const sidecar::SidecarClient& client,
                                                            const typename Method::Request& request,
                                                            std::chrono::nanoseconds deadline) {
  auto reply = sidecar::send_unary_call<Method>(client, request, deadline);
  if (!reply) return base::fail(std::move(reply.error()));
  // The reply of a sidecar that was replaced meanwhile is nobody's answer: checked again right
  // before it is turned into the front end's form.
  if (auto current = sidecar::check_sidecar_instance(client); !current)
    return base::fail(std::move(current.error()));
  return codec::bridge_to_json_text(*reply);
}

// The ending of a session route's reply: a failure as it is; else the reply's recorded members
// are checked against and recorded in the client's session table for `snapshot`
// (record_route_reply: "editor_response_stale" when the session has moved on), and the text is
// the answer while the client is still the current sidecar's (finish_text_route).
[[nodiscard]] RouteAnswer finish_recorded_route(const sidecar::SidecarClient& client,
                                                const protocol::v2::SnapshotRef& snapshot,
                                                base::Result<codec::ReplyText> reply);

}  // namespace wendle::editor::router
