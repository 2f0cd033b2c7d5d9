// The byte routes of a session: the document's bytes and the resources the sidecar renders or
// keeps for it (layer views, merge thumbnails, previews, page outputs, annotation views). Each
// turns its path, query or body into one checked byte-stream read of the request's range; a
// refused argument ends the request before anything is sent.
#pragma once

#include <string_view>

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::router {

// GET pdf: ReadArtifact of the request's snapshot and range.
[[nodiscard]] RouteAnswer route_document_bytes(const sidecar::SidecarClient& client,
                                               const SessionRouteContext& route);

// GET optional-content/pdf: the query's "viewRevision" (required, an empty text too) and
// "previewId" (optional); "sidecar_request_invalid" without a view revision.
[[nodiscard]] RouteAnswer route_layer_view_bytes(const sidecar::SidecarClient& client,
                                                 const SessionRouteContext& route);

// GET pages/merge/thumbnail: the query's "sourceId" and 1-based "page" (a number text within 32
// bits), both required, else "sidecar_request_invalid".
[[nodiscard]] RouteAnswer route_merge_thumbnail_bytes(const sidecar::SidecarClient& client,
                                                      const SessionRouteContext& route);

// GET previews/{previewId}/pdf: only a preview this client recorded for the session can be read,
// under the snapshot and candidate revision recorded with it ("editor_preview_not_found" else).
[[nodiscard]] RouteAnswer route_preview_bytes(const sidecar::SidecarClient& client,
                                              const SessionRouteContext& route,
                                              std::string_view preview_id);

// GET page-outputs/{outputId}/pdf: the id as it stands in the path.
[[nodiscard]] RouteAnswer route_page_output_bytes(const sidecar::SidecarClient& client,
                                                  const SessionRouteContext& route,
                                                  std::string_view output_id);

// POST annotations/view: the body's "previewId" when a string; "hiddenIds" absent or null hides
// every review annotation, an array of strings hides exactly those (an empty one none; a
// non-string item is "sidecar_request_invalid"), any other value hides none.
[[nodiscard]] RouteAnswer route_annotation_view_bytes(const sidecar::SidecarClient& client,
                                                      const SessionRouteContext& route);

}  // namespace wendle::editor::router
