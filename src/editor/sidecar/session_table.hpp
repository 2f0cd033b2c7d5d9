// The client's session table at work: replies of session routes are refused when they arrive after
// the session has moved on and are recorded when they carry the session's new state; session
// summaries from the sidecar are checked against the table before they are stored.
#pragma once

#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/sidecar/fetch_checked_session.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// Checks a session route's JSON reply against the table and records what it says. `request` is
// the session and the revision the request was made against. Only top-level members are read:
// when the table holds another revision than the request's, the reply must name the table's
// ("artifactRevisionId"), else "editor_response_stale" and nothing is recorded; "previewId" with
// "candidateArtifactRevisionId" records the preview; "artifactRevisionId" with "modelRevision",
// "fileSize" and "pageCount" moves a session entry that still holds the request's revision
// ("sidecar_protocol_payload_invalid" for a page count beyond 32 bits, after the fields before it
// were written). "sidecar_instance_changed" once the client's sidecar is not the current one.
// Takes each table's lock briefly and never two at once; any thread.
[[nodiscard]] base::Result<> record_route_reply(const SidecarClient& client,
                                                const SnapshotReference& request,
                                                const base::JsonValue& reply);

// Stores the summary as its session's entry unless the entry has a higher model revision
// ("editor_response_stale") or the same one at another artifact revision
// ("editor_revision_conflict"); a refused summary leaves the table as it was.
[[nodiscard]] base::Result<> store_session_summary(SessionRevisionCache& table,
                                                   const protocol::v2::SessionSummary& summary);

// A summary from OpenSession, CreateBlank or GetSession, checked and stored as above, as the
// front end's session object ("sessionId", "documentId", "artifactRevisionId", "pageCount",
// "fileSize"). Any thread.
[[nodiscard]] base::Result<base::JsonValue> session_summary_json(
    const SidecarClient& client, const protocol::v2::SessionSummary& summary);

// GetSession (15 s), checked and stored as above. A summary about another session than the one
// asked for is "editor_response_stale" and stored nowhere. Blocks for the call, which is made
// without any table lock held; worker threads only.
[[nodiscard]] base::Result<protocol::v2::SessionSummary> get_session_summary(
    const SidecarClient& client, std::string_view session_id);

}  // namespace wendle::editor::sidecar
