/*
 * Settles which session and revision a request works on, and builds the operation context that
 * changing calls carry. The expected revision is looked for in the body or the query, depending on
 * the route, and handed to the session fetch, whose answer supplies the snapshot. That snapshot is
 * later paired with a request id to form the context. Both steps read body fields through the same
 * helper, which treats a field of the wrong type as absent.
 */
#include "editor/router/session_route_context.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "base/uuid.hpp"
#include "editor/sidecar/fetch_checked_session.hpp"

namespace wendle::editor::router {
namespace {

bool rest_is(std::span<const std::string_view> rest,
             std::initializer_list<std::string_view> segments) {
  // Lengths must agree as well, so {"search"} does not match a path with a further segment.
  return std::ranges::equal(rest, segments);
}

// The routes whose expected revision is the query's "revision".
bool revision_in_query(std::span<const std::string_view> rest) {
  // The second test is looser than the first: the middle segment may be any text and more segments
  // may follow, as in pages/4/properties/x.
  return rest_is(rest, {"optional-content", "pdf"}) ||
         (rest.size() >= 3 && rest[0] == "pages" && rest[2] == "properties");
}

// The routes whose expected revision is the body's "revision".
bool revision_in_body(std::span<const std::string_view> rest) {
  return rest_is(rest, {"watermarks", "analyze"}) || rest_is(rest, {"drag-layers"}) ||
         rest_is(rest, {"search"});
}

}  // namespace

// The view points into the body's own string, so the body must outlive it. An empty string counts
// as present; a number, null or missing member gives nullopt.
std::optional<std::string_view> string_member(const base::JsonValue& body, std::string_view name) {
  if (!body.is_object()) return std::nullopt;
  auto member = body.find(name);
  if (member == body.end() || !member->is_string()) return std::nullopt;
  return std::string_view{member->get_ref<const std::string&>()};
}

std::optional<std::string_view> resolve_expected_revision(std::optional<std::string_view> expected,
                                                          std::span<const std::string_view> rest,
                                                          const base::JsonValue& body,
                                                          const QueryMap& query) {
  // Presence decides, not content: an "expectedRevision" of "" still wins over a "revision" of
  // "r2".
  if (expected) return expected;
  if (revision_in_query(rest)) return find_revision_field(query);
  if (revision_in_body(rest)) return string_member(body, "revision");
  // On other routes a "revision" in the query or body is ignored, and no expected revision is
  // passed on.
  return std::nullopt;
}

base::Result<protocol::v2::SnapshotRef> fix_session_snapshot(const sidecar::SidecarClient& client,
                                                             std::string_view session_segment,
                                                             std::span<const std::string_view> rest,
                                                             const base::JsonValue& body,
                                                             const QueryMap& query) {
  const auto expected =
      resolve_expected_revision(string_member(body, "expectedRevision"), rest, body, query);
  auto snapshot = sidecar::fetch_checked_session(client, session_segment, expected);
  if (!snapshot) return base::fail(std::move(snapshot.error()));
  // Both ids come from the fetched session, not from the path segment or the expected revision.
  return protocol::v2::SnapshotRef{std::move(snapshot->session_id),
                                   std::move(snapshot->artifact_revision_id)};
}

base::Result<protocol::v2::OperationContext> make_operation_context(
    const base::JsonValue& body, const protocol::v2::SnapshotRef& snapshot) {
  std::string request_id;
  if (auto given = string_member(body, "requestId")) {
    // A given id is kept exactly as sent, even when empty, so a client that repeats its request id
    // gets the same one in the context.
    request_id = *given;
  } else {
    // Reached when "requestId" is missing or not a string; each such request gets a new id, and
    // failing to make one ends it.
    auto fresh = base::new_uuid_hex();
    if (!fresh) return base::fail(std::move(fresh.error()));
    request_id = std::move(*fresh);
  }
  return protocol::v2::OperationContext{std::move(request_id), snapshot};
}

}  // namespace wendle::editor::router
