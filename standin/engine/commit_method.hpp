// EditingService.Commit, the engine's text-editing commit: on the changing-call wrapper, it makes a
// new artifact revision of the session (the bytes so far with a comment line appended) when the
// context's snapshot names the current revision.
#pragma once

#include "standin/engine/changing_method.hpp"

namespace wendle::standin {

// The key under which commits are logged.
inline constexpr const char* kCommitMethodKey = "EditingService.Commit";

void add_commit_method(MethodTable& table, std::shared_ptr<SessionStore> sessions,
                       const ChangingStores& stores);

}  // namespace wendle::standin
