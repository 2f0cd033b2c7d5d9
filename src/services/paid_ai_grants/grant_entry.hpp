// What the holders of one grant do with it: the agent run takes, assigns, revokes and releases
// it, the grant listener marks it sending and finishes it, and the status object shows it to the
// front end. Each state change happens under the entry's own lock together with its checks, so a
// revocation cannot fall between them; a broken entry lock changes nothing.
#pragma once

#include <string_view>

#include "base/json_value.hpp"
#include "services/paid_ai_grants/agent_ai_grants.hpp"

namespace wendle::services::paid_ai_grants {

// Exactly 32 bytes, each 0-9 or a-f.
bool is_grant_id(std::string_view text);

// {"analysisId", "artifactRevisionId" (of the inspection, null where absent), "expiresInSeconds"
// (whole seconds left, 0 once the deadline is reached), "grantId", "maxPaidCalls": 1, "revoked",
// "state" ("expired" for a pending or assigned grant at or after its deadline)}. Reads the state
// even through a broken lock.
base::JsonValue agent_ai_grant_status_json(AgentAiGrantEntry& entry, GrantTime now);

// Sets the revoked flag; then, under the entry's lock unless broken, "pending" and "assigned"
// become "revoked". What every revocation but the run's own does. False when the lock was broken
// (the flag is set all the same).
bool revoke_pending_agent_ai_grant(AgentAiGrantEntry& entry);

// The first grant of the session (in id order) before its deadline, not revoked, and "pending";
// none also when the grants lock is broken. The state is not changed.
GrantHandle take_pending_agent_ai_grant(AgentAiGrants& grants, std::string_view session_id);

// "pending" becomes "assigned" unless the grant was revoked meanwhile; false when nothing changed
// (also through a broken lock).
bool assign_agent_ai_grant(AgentAiGrantEntry& entry);

// The binding of the run failed: the flag is set and, unless the lock is broken, the state
// becomes "revoked" whatever it was.
void revoke_agent_ai_grant(AgentAiGrantEntry& entry);

// The end of a run's hold: the flag is set and "assigned" becomes "revoked"; other states stay.
void release_agent_ai_grant(AgentAiGrantEntry& entry);

// A verified claim takes the grant: "assigned" becomes "sending" when the lock is sound, the flag
// clear and `now` before the deadline; false otherwise.
bool mark_agent_ai_grant_sending(AgentAiGrantEntry& entry, GrantTime now);

// The listener's call ended: "complete" or "failed", unless the lock is broken.
void finish_agent_ai_grant(AgentAiGrantEntry& entry, bool complete);

// Every change of the stored login: raises the epoch, then revokes every pending or assigned
// grant (through a broken grants lock, the epoch alone keeps grant commands from storing).
// Tombstones stay.
void revoke_all_agent_ai_grants(AgentAiGrants& grants);

}  // namespace wendle::services::paid_ai_grants
