// The session resource routes: GET of the session itself, pdf, optional-content/pdf,
// pages/merge/thumbnail, images/{elementId}/asset, previews/{previewId}/pdf and
// page-outputs/{outputId}/pdf; POST annotations/view.
// Reads only, so it gets no operation context.
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// Serves the one route whose method and rest segments match exactly (case-sensitive; an id
// segment is any text). The session summary and the image asset answer JSON, ended as session
// routes (recorded against the session table, for the current sidecar only); the others answer
// the checked bytes of their range (resource_reads.hpp). Any other shape is
// "sidecar_rpc_not_found" and calls nothing. Blocks for the call; worker threads only.
[[nodiscard]] RouteAnswer route_resource_requests(const sidecar::SidecarClient& client,
                                                  const SessionRouteContext& route);

// ExtractSourceImage of the element in the snapshot's document: the image asset the sidecar made
// of it ("assetId", "width", "height", all three required). A read: never looked up or re-sent.
[[nodiscard]] base::Result<codec::ReplyText> route_image_asset(
    const sidecar::SidecarClient& client, const protocol::v2::SnapshotRef& snapshot,
    std::string_view element_id, std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::router
