// How routes end: the one "not found" failure, the text ending of the routes whose reply the codec
// wrote, and the JSON ending of the routes that build their reply as a value tree.
#pragma once

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_request.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::router {

// "sidecar_rpc_not_found": no route serves the request.
[[nodiscard]] RouteAnswer rpc_not_found_error();

// The reply value as compact JSON text; "sidecar_response_invalid" (the writer's own reason
// dropped) when it cannot be written as JSON, that is when a text in it is not UTF-8.
[[nodiscard]] base::Result<JsonReply> map_reply_encode_error(const base::JsonValue& reply);

// The ending of a reply the codec wrote: a failure as it is; the text only while the client's
// sidecar is still the current one ("sidecar_instance_changed" when it changed during the call).
// The codec refuses texts that are not UTF-8, so its text needs no second look.
[[nodiscard]] RouteAnswer finish_text_route(const sidecar::SidecarClient& client,
                                            base::Result<codec::ReplyText> reply);

// The ending of the routes that build their reply as a value tree (the lifecycle routes): a
// handler's failure as it is; a reply only while the client's sidecar is still the current one
// ("sidecar_instance_changed" when it changed during the call), written by map_reply_encode_error.
[[nodiscard]] RouteAnswer finish_json_route(const sidecar::SidecarClient& client,
                                            base::Result<base::JsonValue> reply);

}  // namespace wendle::editor::router
