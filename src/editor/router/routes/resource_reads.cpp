/*
 * Answers requests for raw bytes: it builds a request from a snapshot, the route's byte range and
 * the ids in the query, body or path, then returns the bytes that the sidecar read yields, or its
 * error. Document bytes use an artifact request; the other kinds go through read_branch, which
 * sets one branch of a resource request. Required arguments are checked before the read starts.
 * Previews also depend on the client's preview cache, which must already hold the candidate.
 */
#include "editor/router/routes/resource_reads.hpp"

#include <optional>
#include <string>
#include <utility>

#include "editor/calls/call_errors.hpp"
#include "editor/router/query_number.hpp"
#include "editor/router/router_errors.hpp"
#include "editor/sidecar/artifact_range_read.hpp"
#include "editor/sidecar/resource_stream.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Resource = v2::ResourceRequest::Resource;

// The error for a preview id that has no entry in the cache under the route's session.
constexpr std::string_view kPreviewNotFound = "editor_preview_not_found";

// Takes the result by value so that the bytes, which may be many, are moved into the reply and not
// copied.
RouteAnswer as_reply(base::Result<std::vector<std::uint8_t>> bytes) {
  if (!bytes) return base::fail(std::move(bytes.error()));
  return RouteReply{std::move(*bytes)};
}

// Branch is the position of the kind in the Resource variant and Message is that kind's content,
// so the two must belong together. The snapshot is a parameter of its own because
// route_preview_bytes passes one that differs from the route's.
template <std::size_t Branch, class Message>
RouteAnswer read_branch(const sidecar::SidecarClient& client, const SessionRouteContext& route,
                        v2::SnapshotRef snapshot, Message branch) {
  v2::ResourceRequest request;
  request.snapshot = std::move(snapshot);
  request.offset = route.range.offset;
  request.length = route.range.length;
  request.resource = Resource{std::in_place_index<Branch>, std::move(branch)};
  return as_reply(sidecar::read_resource_for_route(client, std::move(request), route.deadline));
}

// A field that is present but empty gives an empty string, not nullopt, so callers that require a
// field refuse it only when it is missing.
std::optional<std::string> query_value(const QueryMap& query, std::string_view name) {
  const auto found = query.find(name);
  if (found == query.end()) return std::nullopt;
  return found->second;
}

// "hiddenIds": absent or null hides all; an array names exactly what to hide; anything else hides
// nothing.
base::Result<> read_hidden_ids(const base::JsonValue& body, v2::AnnotationViewResource& view) {
  // Only an object is searched. For any other body end() stands in for the result, so a body such
  // as [] counts as having no "hiddenIds" and hides all.
  const auto member = body.is_object() ? body.find("hiddenIds") : body.end();
  if (member == body.end() || member->is_null()) {
    view.hide_all = true;
    return {};
  }
  if (!member->is_array()) return {};
  // An empty array adds no ids and leaves hide_all as it was. For ["a", 3] the first id is already
  // in the view when the second item is refused, so the caller must not use the view after a
  // failure.
  for (const auto& item : *member) {
    if (!item.is_string()) return base::fail(router::kSidecarRequestInvalid);
    view.hidden_ids.push_back(item.get<std::string>());
  }
  return {};
}

}  // namespace

RouteAnswer route_document_bytes(const sidecar::SidecarClient& client,
                                 const SessionRouteContext& route) {
  // No id is needed here: the snapshot and the byte range are all that this request carries.
  v2::ReadArtifactRequest request;
  request.snapshot = route.snapshot;
  request.offset = route.range.offset;
  request.length = route.range.length;
  return as_reply(sidecar::read_artifact_for_route(client, std::move(request), route.deadline));
}

RouteAnswer route_layer_view_bytes(const sidecar::SidecarClient& client,
                                   const SessionRouteContext& route) {
  auto view_revision = query_value(route.query, "viewRevision");
  if (!view_revision) return base::fail(router::kSidecarRequestInvalid);
  // Only viewRevision is required. A missing previewId is passed on as an empty optional.
  v2::LayerViewResource view{std::move(*view_revision), query_value(route.query, "previewId")};
  return read_branch<Resource::layer_view>(client, route, route.snapshot, std::move(view));
}

RouteAnswer route_merge_thumbnail_bytes(const sidecar::SidecarClient& client,
                                        const SessionRouteContext& route) {
  auto source_id = query_value(route.query, "sourceId");
  const auto page = optional_query_number(route.query, "page");
  // This catches a page value that was refused; the next line catches a page or source id that is
  // missing. After both, the double dereference is valid: the first opens the result, the second
  // the optional, so "page=3" yields 3.
  if (!page) return base::fail(page.error());
  if (!source_id || !*page) return base::fail(router::kSidecarRequestInvalid);
  v2::MergeThumbnailResource thumbnail{std::move(*source_id), **page};
  return read_branch<Resource::merge_thumbnail>(client, route, route.snapshot,
                                                std::move(thumbnail));
}

RouteAnswer route_preview_bytes(const sidecar::SidecarClient& client,
                                const SessionRouteContext& route, std::string_view preview_id) {
  // A copy of the entry: the cache's lock is not held while the stream runs.
  const auto candidate = client.preview_cache->find(
      sidecar::PreviewKey{route.snapshot.session_id, std::string{preview_id}});
  // The key includes the route's session id, so a preview id cached for another session is not
  // found here.
  if (!candidate) return base::fail(kPreviewNotFound);
  // The request names the revision the candidate was made on, not the route's current one. If the
  // candidate was made on revision r1 and the route is now at r2, the request carries r1.
  v2::SnapshotRef made_on{candidate->session_id, candidate->base_revision_id};
  v2::PreviewResource preview{std::string{preview_id}, candidate->candidate_revision_id};
  return read_branch<Resource::preview>(client, route, std::move(made_on), std::move(preview));
}

RouteAnswer route_page_output_bytes(const sidecar::SidecarClient& client,
                                    const SessionRouteContext& route, std::string_view output_id) {
  // The output id is not looked up here, so whether such an output exists is settled by the read.
  return read_branch<Resource::page_output>(client, route, route.snapshot,
                                            v2::PageOutputResource{std::string{output_id}});
}

RouteAnswer route_annotation_view_bytes(const sidecar::SidecarClient& client,
                                        const SessionRouteContext& route) {
  v2::AnnotationViewResource view;
  // When there is no preview id to take from the body, the field stays unset and the request still
  // goes out.
  if (auto preview_id = string_member(route.body, "previewId"))
    view.preview_id = std::string{*preview_id};
  // The view is filled in place, so this has to come before it is moved into the request.
  if (auto hidden = read_hidden_ids(route.body, view); !hidden)
    return base::fail(std::move(hidden.error()));
  return read_branch<Resource::annotation_view>(client, route, route.snapshot, std::move(view));
}

}  // namespace wendle::editor::router
