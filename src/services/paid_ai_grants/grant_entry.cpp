/*
 * Moves a grant through its states: pending, assigned, sending, then complete or failed, with
 * revoked as the other way out. Each step checks the state it starts from under the entry's lock,
 * except finishing and the run's own revocation, which overwrite it. The revoked flag is separate
 * and is set before the lock is taken, so a holder that reads it without the lock sees a
 * revocation even when the state can no longer change.
 */
#include "services/paid_ai_grants/grant_entry.hpp"

#include <algorithm>

#include "base/hex.hpp"
#include "base/json_strict_equal.hpp"

namespace wendle::services::paid_ai_grants {
namespace {

constexpr std::size_t kGrantIdBytes = 32;

// The states before the call is taken: only these turn into revoked by an ordinary revocation, or
// show as expired.
bool is_open(GrantState state) {
  return state == GrantState::pending || state == GrantState::assigned;
}

}  // namespace

std::string_view grant_state_name(GrantState state) {
  switch (state) {
    case GrantState::pending:
      return "pending";
    case GrantState::assigned:
      return "assigned";
    case GrantState::sending:
      return "sending";
    case GrantState::complete:
      return "complete";
    case GrantState::failed:
      return "failed";
    case GrantState::revoked:
      return "revoked";
  }
  // Reached only by a value outside the enumerators.
  return "failed";
}

bool is_grant_id(std::string_view text) {
  return text.size() == kGrantIdBytes && base::is_lower_hex_text(text);
}

base::JsonValue agent_ai_grant_status_json(AgentAiGrantEntry& entry, GrantTime now) {
  // The lock lasts for this statement only; the state is a copy, and the flag below is read later,
  // so the two may be of different moments.
  const GrantState state = *entry.state.lock().guard;
  const bool expired = now >= entry.deadline;
  // Rounded down: with 299.9 s left it gives 299, and with 0.4 s left it gives 0 while the state
  // is not yet "expired".
  const auto left = expired
                        ? std::chrono::seconds(0)
                        : std::chrono::duration_cast<std::chrono::seconds>(entry.deadline - now);
  return {{"analysisId", base::json_member_or_null(entry.inspection, "analysisId")},
          {"artifactRevisionId", base::json_member_or_null(entry.inspection, "artifactRevisionId")},
          {"expiresInSeconds", left.count()},
          {"grantId", entry.grant_id},
          {"maxPaidCalls", 1},
          {"revoked", entry.revoked.load()},
          {"state", expired && is_open(state) ? "expired" : grant_state_name(state)}};
}

bool revoke_pending_agent_ai_grant(AgentAiGrantEntry& entry) {
  entry.revoked.store(true);
  auto locked = entry.state.lock();
  if (locked.poisoned) return false;
  // A sending grant is left alone so that finish_agent_ai_grant can still record how its call
  // ended.
  if (is_open(*locked.guard)) *locked.guard = GrantState::revoked;
  return true;
}

GrantHandle take_pending_agent_ai_grant(AgentAiGrants& grants, std::string_view session_id) {
  auto locked = grants.grants.lock();
  if (locked.poisoned) return nullptr;
  for (const auto& [id, entry] : *locked.guard) {
    if (entry->session_id != session_id || grants.now() >= entry->deadline || entry->revoked.load())
      continue;
    auto state = entry->state.lock();
    // The entry's lock is released on return, so the grant may change before it is bound;
    // assign_agent_ai_grant therefore checks again.
    if (!state.poisoned && *state.guard == GrantState::pending) return entry;
  }
  return nullptr;
}

bool assign_agent_ai_grant(AgentAiGrantEntry& entry) {
  auto locked = entry.state.lock();
  // Of two runs that took the same grant only the first finds it pending. A revocation that sets
  // the flag just after this check waits for the lock and then turns "assigned" into "revoked".
  if (locked.poisoned || entry.revoked.load() || *locked.guard != GrantState::pending) return false;
  *locked.guard = GrantState::assigned;
  return true;
}

void revoke_agent_ai_grant(AgentAiGrantEntry& entry) {
  entry.revoked.store(true);
  auto locked = entry.state.lock();
  if (!locked.poisoned) *locked.guard = GrantState::revoked;
}

void release_agent_ai_grant(AgentAiGrantEntry& entry) {
  entry.revoked.store(true);
  auto locked = entry.state.lock();
  // A call already sending is left for the listener to finish, though the flag is now set for it
  // as well.
  if (!locked.poisoned && *locked.guard == GrantState::assigned)
    *locked.guard = GrantState::revoked;
}

bool mark_agent_ai_grant_sending(AgentAiGrantEntry& entry, GrantTime now) {
  auto locked = entry.state.lock();
  // The deadline is exclusive: a claim exactly at it is refused.
  if (locked.poisoned || entry.revoked.load() || now >= entry.deadline ||
      *locked.guard != GrantState::assigned)
    return false;
  *locked.guard = GrantState::sending;
  return true;
}

void finish_agent_ai_grant(AgentAiGrantEntry& entry, bool complete) {
  auto locked = entry.state.lock();
  if (!locked.poisoned) *locked.guard = complete ? GrantState::complete : GrantState::failed;
}

void revoke_all_agent_ai_grants(AgentAiGrants& grants) {
  grants.account_epoch.fetch_add(1);
  auto locked = grants.grants.lock();
  if (locked.poisoned) return;
  // A broken entry lock does not end the loop; that entry still gets its flag.
  for (const auto& [id, entry] : *locked.guard) (void)revoke_pending_agent_ai_grant(*entry);
}

}  // namespace wendle::services::paid_ai_grants
