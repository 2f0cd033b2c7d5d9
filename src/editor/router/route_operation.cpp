#include "editor/router/route_operation.hpp"

#include "editor/router/route_completion.hpp"
#include "editor/sidecar/session_table.hpp"

namespace wendle::editor::router {

RouteAnswer finish_recorded_route(const sidecar::SidecarClient& client,
                                  const protocol::v2::SnapshotRef& snapshot,
                                  base::Result<codec::ReplyText> reply) {
  if (!reply) return base::fail(std::move(reply.error()));
  const sidecar::SnapshotReference request{snapshot.session_id, snapshot.artifact_revision_id};
  // The table reads no member beyond the recorded ones, so these stand for the whole reply.
  if (auto recorded = sidecar::record_route_reply(client, request, reply->recorded); !recorded)
    return base::fail(std::move(recorded.error()));
  return finish_text_route(client, std::move(reply));
}

}  // namespace wendle::editor::router
