#include "editor/sidecar/fetch_checked_session.hpp"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "editor/grpc/call_runner.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

// Stores a summary unless it is older than the cached one, or as old at another revision.
[[nodiscard]] base::Result<> record_summary(SessionRevisionCache& cache,
                                            const v2::SessionSummary& summary) {
  std::unique_lock lock{cache.lock};
  auto entry = cache.sessions.find(summary.session_id);
  if (entry != cache.sessions.end()) {
    if (summary.model_revision < entry->second.model_revision) return base::fail(kResponseStale);
    if (summary.model_revision == entry->second.model_revision &&
        summary.artifact_revision_id != entry->second.artifact_revision_id)
      return base::fail(kRevisionConflict);
  }
  cache.sessions.insert_or_assign(summary.session_id, summary);
  return {};
}

}  // namespace

[[nodiscard]] base::Result<SnapshotReference> fetch_checked_session(
    const SidecarClient& client, std::string_view session_id,
    std::optional<std::string_view> expected_revision) {
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  if (expected_revision) {
    if (expected_revision->empty()) return base::fail(kRevisionInvalid);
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
  auto call = prepare_sidecar_call(client, std::move(request), kGetSessionDeadline);
  if (!call) return base::fail(call.error());
  auto summary = calls::call_unary<v2::rpc::SessionService::GetSession>(client.channel, *call);
  if (!summary) return base::fail(failed_call_error(client, summary.error(), std::nullopt));
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  // An answer about another session than the one asked for is never stored: a later export
  // would otherwise write that other document to this session's file.
  if (summary->session_id != session_id) return base::fail(kResponseStale);
  if (auto recorded = record_summary(*client.session_cache, *summary); !recorded)
    return base::fail(recorded.error());
  return SnapshotReference{std::move(summary->session_id),
                           std::move(summary->artifact_revision_id)};
}

}  // namespace wendle::editor::sidecar
