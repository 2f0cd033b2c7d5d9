// The session resource routes: GET of the session itself, pdf, optional-content/pdf,
// pages/merge/thumbnail, images/{elementId}/asset, previews/{previewId}/pdf and
// page-outputs/{outputId}/pdf; POST annotations/view.
// Reads only, so it gets no operation context.
//
// Not served yet: answers "sidecar_rpc_not_found" until its routes are built.
#pragma once

#include "editor/grpc/router/route_request.hpp"
#include "editor/grpc/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

[[nodiscard]] RouteAnswer route_resource_requests(const sidecar::SidecarClient& client,
                                                  const SessionRouteContext& route);

}  // namespace wendle::editor::router
