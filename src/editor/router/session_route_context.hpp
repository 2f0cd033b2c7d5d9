// What a session request acts on: the session and the artifact revision it expects (the
// snapshot, fixed before any module router runs and never replaced while it runs), and for the
// routers that change something, the request id that makes a repeated call recognisable.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/router/query_map.hpp"
#include "editor/router/range_header.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// The parts of a session request that module routers read. The views and references point into
// the router's parsed request, which lives until the module router has answered.
struct SessionRouteContext {
  std::string_view method;
  // The path segments after the session id (possibly none), not decoded.
  std::span<const std::string_view> rest;
  // The session id segment as written in the path.
  std::string_view session_segment;
  // The parsed body, or an empty object.
  const base::JsonValue& body;
  const QueryMap& query;
  std::chrono::nanoseconds deadline;
  router::ByteRange range;
  protocol::v2::SnapshotRef snapshot;
};

// The expected artifact revision of a session request, the first rule that applies deciding:
// `expected` (the body's "expectedRevision" when it is a string); else, by the rest segments
// whatever the method, the query's "revision" for optional-content/pdf and for
// pages/{page}/properties/..., the body's "revision" (when a string) for watermarks/analyze,
// drag-layers and search; else none. Views into `expected`, `body` or `query`.
[[nodiscard]] std::optional<std::string_view> resolve_expected_revision(
    std::optional<std::string_view> expected, std::span<const std::string_view> rest,
    const base::JsonValue& body, const QueryMap& query);

// The body member `name` when it is a string (a body that is not an object has none).
[[nodiscard]] std::optional<std::string_view> string_member(const base::JsonValue& body,
                                                            std::string_view name);

// The snapshot of a session request: "sidecar_instance_changed" when the client's sidecar is no
// longer current; an expected revision as given ("editor_revision_invalid" when empty); else the
// session's cached revision; else the sidecar's (GetSession, whose failure is passed on).
// Blocks for that call; worker threads only.
[[nodiscard]] base::Result<protocol::v2::SnapshotRef> fix_session_snapshot(
    const sidecar::SidecarClient& client, std::string_view session_segment,
    std::span<const std::string_view> rest, const base::JsonValue& body, const QueryMap& query);

// The request id and a copy of the snapshot. The id is the body's "requestId" when it is a string
// (unchanged, even empty), else a fresh random version-4 UUID as 32 lower-case hexadecimal
// digits; only a failing random source fails.
[[nodiscard]] base::Result<protocol::v2::OperationContext> make_operation_context(
    const base::JsonValue& body, const protocol::v2::SnapshotRef& snapshot);

}  // namespace wendle::editor::router
