// The check every changing call on a session's document makes: the context's snapshot must name
// the session's current revision, or the operation would be based on a stale document.
#pragma once

#include <optional>
#include <string>

#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// FAILED_PRECONDITION `editor_revision_conflict`, with the snapshot's revision as the expected
// one and `actual` as the one found.
DetailedRefusal revision_conflict_refusal(const kelvor::sidecar::v2::OperationContext& context,
                                          const std::string& actual);

// That refusal when the snapshot's revision is not the session's current one; none when it is.
// The session must exist.
std::optional<DetailedRefusal> revision_conflict(
    const SessionStore& sessions, const kelvor::sidecar::v2::OperationContext& context);

}  // namespace wendle::standin
