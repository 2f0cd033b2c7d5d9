/*
 * Keeps the cached state of each session in step with the sidecar's answers and refuses answers
 * that are out of date. Route replies pass through record_route_reply, which checks the instance,
 * then staleness, then remembers a preview and finally moves the session's entry; it does not
 * create entries. Full summaries enter through store_session_summary, which does, and
 * get_session_summary reaches it by way of session_summary_json. Each step takes the table's lock
 * for itself, so another thread may change an entry between two steps.
 */
#include "editor/sidecar/session_table.hpp"

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>

#include "editor/codec/codec_errors.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "protocol/messages/methods.hpp"
#include "types/editor_session.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

// A top-level member of the reply; none when it is absent or the reply is no object.
const base::JsonValue* member(const base::JsonValue& reply, const char* key) {
  if (!reply.is_object()) return nullptr;
  auto found = reply.find(key);
  // Points into the reply, so it is valid only while the reply lives unchanged.
  return found == reply.end() ? nullptr : &*found;
}

std::optional<std::string> string_member(const base::JsonValue& reply, const char* key) {
  const base::JsonValue* value = member(reply, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// An integer from 0 to 2^64 - 1; a negative number or one in float form counts as absent.
std::optional<std::uint64_t> count_member(const base::JsonValue& reply, const char* key) {
  const base::JsonValue* value = member(reply, key);
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  // A value can be held in signed form and still be a valid count, so a signed 5 is accepted and
  // -1 is not.
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  return std::nullopt;
}

// A reply about a session whose cached revision moved past the request's must name that revision.
[[nodiscard]] base::Result<> check_not_stale(SessionRevisionCache& table,
                                             const SnapshotReference& request,
                                             const base::JsonValue& reply) {
  std::shared_lock lock{table.lock};
  auto entry = table.sessions.find(request.session_id);
  // A session without an entry has nothing to be compared with, and an entry still at the
  // request's revision has not moved, so both pass.
  if (entry == table.sessions.end() ||
      entry->second.artifact_revision_id == request.artifact_revision_id)
    return {};
  // With the request at A and the cache at B, a reply naming B passes and one naming C is stale. A
  // reply that names no revision gives an empty optional, which is unequal to any string, so it is
  // stale too.
  if (string_member(reply, "artifactRevisionId") != entry->second.artifact_revision_id)
    return base::fail(kResponseStale);
  return {};
}

void record_preview(PreviewCandidateCache& previews, const SnapshotReference& request,
                    const base::JsonValue& reply) {
  auto preview_id = string_member(reply, "previewId");
  auto candidate = string_member(reply, "candidateArtifactRevisionId");
  // Replies without both ids are not about a preview, which is no error.
  if (!preview_id || !candidate) return;
  previews.remember(
      PreviewKey{request.session_id, std::move(*preview_id)},
      PreviewCandidate{request.session_id, request.artifact_revision_id, std::move(*candidate)});
}

// Moves the session's entry to the reply's state, only while it still holds the request's revision
// (another reply may have moved it since the staleness check).
[[nodiscard]] base::Result<> record_session_state(SessionRevisionCache& table,
                                                  const SnapshotReference& request,
                                                  const base::JsonValue& reply) {
  auto revision = string_member(reply, "artifactRevisionId");
  // Without a new revision the counts are ignored as well, so the entry is left as it was.
  if (!revision) return {};
  std::unique_lock lock{table.lock};
  auto entry = table.sessions.find(request.session_id);
  // Compared again under the exclusive lock, because the shared lock of the staleness check has
  // been released since. If the entry has moved on, the reply is still a success but leaves the
  // newer state alone.
  if (entry == table.sessions.end() ||
      entry->second.artifact_revision_id != request.artifact_revision_id)
    return {};
  v2::SessionSummary& summary = entry->second;
  summary.artifact_revision_id = std::move(*revision);
  // A count the reply leaves out keeps its cached value.
  if (auto model = count_member(reply, "modelRevision")) summary.model_revision = *model;
  if (auto size = count_member(reply, "fileSize")) summary.file_size = *size;
  if (auto pages = count_member(reply, "pageCount")) {
    // The cached page count has 32 bits; without this test the cast would turn 4294967296 into 0.
    if (*pages > std::numeric_limits<std::uint32_t>::max())
      return base::fail(codec::kPayloadInvalid);
    summary.page_count = static_cast<std::uint32_t>(*pages);
  }
  return {};
}

}  // namespace

base::Result<> record_route_reply(const SidecarClient& client, const SnapshotReference& request,
                                  const base::JsonValue& reply) {
  // The caches are reached through the client, so a reply from a replaced sidecar is refused
  // before it touches them.
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  if (auto fresh = check_not_stale(*client.session_cache, request, reply); !fresh) return fresh;
  // Done before the session's entry is moved and whether or not it moves: a preview is stored
  // under the request's revision as its base, which does not depend on the cached one.
  record_preview(*client.preview_cache, request, reply);
  return record_session_state(*client.session_cache, request, reply);
}

base::Result<> store_session_summary(SessionRevisionCache& table,
                                     const v2::SessionSummary& summary) {
  // Held exclusively from the lookup to the insert, so no other summary can slip in between the
  // comparison and the replacement.
  std::unique_lock lock{table.lock};
  auto entry = table.sessions.find(summary.session_id);
  if (entry != table.sessions.end()) {
    // The model revision gives the order. With 7 cached, a summary at 6 is stale, one at 7 must
    // name the same artifact revision or it is a conflict, and one at 8 replaces the entry.
    if (summary.model_revision < entry->second.model_revision) return base::fail(kResponseStale);
    if (summary.model_revision == entry->second.model_revision &&
        summary.artifact_revision_id != entry->second.artifact_revision_id)
      return base::fail(kRevisionConflict);
  }
  table.sessions.insert_or_assign(summary.session_id, summary);
  return {};
}

base::Result<base::JsonValue> session_summary_json(const SidecarClient& client,
                                                   const v2::SessionSummary& summary) {
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  base::JsonValue session = base::encode_to_value(
      types::EditorSession{summary.session_id, summary.document_id, summary.artifact_revision_id,
                           summary.page_count, summary.file_size});
  // The JSON is returned only once the summary has been accepted, so a stale or conflicting one
  // does not reach the caller.
  if (auto stored = store_session_summary(*client.session_cache, summary); !stored)
    return base::fail(stored.error());
  return session;
}

base::Result<v2::SessionSummary> get_session_summary(const SidecarClient& client,
                                                     std::string_view session_id) {
  v2::GetSessionRequest request;
  request.session_id = std::string{session_id};
  auto summary =
      send_unary_call<v2::rpc::SessionService::GetSession>(client, request, kGetSessionDeadline);
  if (!summary) return base::fail(summary.error());
  // Stored under its own id, an answer about another session would still be handed back as this
  // session's revision, and a later read or export would use the other document.
  if (summary->session_id != session_id) return base::fail(kResponseStale);
  // Called for its instance check and for storing the summary; the JSON itself is dropped. A
  // summary the table refuses is therefore not returned either.
  if (auto checked = session_summary_json(client, *summary); !checked)
    return base::fail(checked.error());
  return summary;
}

}  // namespace wendle::editor::sidecar
