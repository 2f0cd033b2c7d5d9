#include "editor/sidecar/fetch_checked_session.hpp"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "editor/grpc/call_runner.hpp"
#include "editor/grpc/status_error_code.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

// Stores a summary unless it is older than the cached one, or as old at another revision.
std::expected<void, std::string> record_summary(SessionRevisionCache& cache,
                                                const v2::SessionSummary& summary) {
  std::unique_lock lock{cache.lock};
  auto entry = cache.sessions.find(summary.session_id);
  if (entry != cache.sessions.end()) {
    if (summary.model_revision < entry->second.model_revision)
      return std::unexpected(std::string{"editor_response_stale"});
    if (summary.model_revision == entry->second.model_revision &&
        summary.artifact_revision_id != entry->second.artifact_revision_id)
      return std::unexpected(std::string{"editor_revision_conflict"});
  }
  cache.sessions.insert_or_assign(summary.session_id, summary);
  return {};
}

}  // namespace

std::expected<SnapshotReference, std::string> fetch_checked_session(
    const SidecarClient& client, std::string_view session_id,
    std::optional<std::string_view> expected_revision) {
  if (auto current = check_sidecar_instance(client); !current)
    return std::unexpected(std::move(current.error()));
  if (expected_revision) {
    if (expected_revision->empty()) return std::unexpected(std::string{"editor_revision_invalid"});
    return SnapshotReference{std::string{session_id}, std::string{*expected_revision}};
  }
  {
    std::shared_lock lock{client.session_cache->lock};
    auto entry = client.session_cache->sessions.find(std::string{session_id});
    if (entry != client.session_cache->sessions.end())
      return SnapshotReference{entry->second.session_id, entry->second.artifact_revision_id};
  }
  v2::GetSessionRequest request;
  request.session_id = std::string{session_id};
  auto call = prepare_sidecar_call(client, std::move(request), get_session_deadline);
  if (!call) return std::unexpected(std::move(call.error()));
  auto summary = grpc::call_unary<v2::rpc::SessionService::GetSession>(client.channel, *call);
  if (!summary) return std::unexpected(grpc::status_error_code(summary.error()));
  if (auto current = check_sidecar_instance(client); !current)
    return std::unexpected(std::move(current.error()));
  // An answer about another session than the one asked for is never stored: a later export
  // would otherwise write that other document to this session's file.
  if (summary->session_id != session_id)
    return std::unexpected(std::string{"editor_response_stale"});
  if (auto recorded = record_summary(*client.session_cache, *summary); !recorded)
    return std::unexpected(std::move(recorded.error()));
  return SnapshotReference{std::move(summary->session_id),
                           std::move(summary->artifact_revision_id)};
}

}  // namespace wendle::editor::sidecar
