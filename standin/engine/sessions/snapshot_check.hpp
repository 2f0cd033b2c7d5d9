// The check of a read that names a snapshot: the session must be known and keep the revision.
#pragma once

#include <grpcpp/grpcpp.h>

#include <cstdint>
#include <expected>

#include "kelvor/sidecar/v2/common.pb.h"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// The page count of the snapshot's revision when the session keeps it; else NOT_FOUND
// `editor_session_not_found` or `editor_revision_not_found` (field "snapshot").
std::expected<std::uint32_t, grpc::Status> kept_snapshot_page_count(
    const SessionStore& sessions, const kelvor::sidecar::v2::SnapshotRef& snapshot);

}  // namespace wendle::standin
