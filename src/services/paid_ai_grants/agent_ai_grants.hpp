// The broker that lets the user hand exactly one metered model call to the sidecar's agent: the
// grants made by the grant command (whatever their state), the tombstones of ids revoked before
// they were granted, and the account epoch that every change of the stored login raises. The
// managed state lives for the whole run and keeps nothing on disk.
//
// Locks, always taken in this order and never across a wait: `grants`, then `revoked_grants`,
// then an entry's `state`. A lock left broken by a holder that failed is never trusted again: the
// grant commands answer "watermark_ai_grant_unavailable" from then on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/poisonable_mutex.hpp"

namespace wendle::services::paid_ai_grants {

using GrantTime = std::chrono::steady_clock::time_point;
// The monotonic clock every deadline of the broker is read on; tests turn it by hand.
using GrantClock = std::function<GrantTime()>;

// How long a grant, or the tombstone of a revoked id, lasts.
inline constexpr std::chrono::seconds kGrantLifetime{300};
// Grants held at once, in any state and session, before a new one is refused.
inline constexpr std::size_t kMaxHeldGrants = 32;
// Tombstones held at once before a further revocation of an unknown id is refused.
inline constexpr std::size_t kMaxTombstones = 128;

// "expired" is never stored: the status shows it for a pending or assigned grant past its deadline.
enum class GrantState { pending, assigned, sending, complete, failed, revoked };

std::string_view grant_state_name(GrantState state);

// One grant of one metered call, shared by the broker, the agent run that binds it, the grant
// listener and the metered call; freed with its last holder.
struct AgentAiGrantEntry {
  std::string grant_id;
  std::string session_id;
  std::string plan_id;
  std::string budget_id;
  std::string account_token;  // the login the grant was made under; in memory only, never written
  GrantTime deadline;
  base::JsonValue inspection;  // the sidecar's "ai-inspect" reply for the grant, kept whole
  // Once true, never false again; read without a lock by the listener and the metered call.
  std::atomic<bool> revoked{false};
  base::PoisonableMutex<GrantState> state{GrantState::pending};
};

using GrantHandle = std::shared_ptr<AgentAiGrantEntry>;

// A revocation of an id that no grant of the session held: (session, grant id, account digest).
struct TombstoneKey {
  std::string session_id;
  std::string grant_id;
  std::string account_digest;
  friend auto operator<=>(const TombstoneKey&, const TombstoneKey&) = default;
};

class AgentAiGrants {
 public:
  explicit AgentAiGrants(GrantClock clock = [] { return std::chrono::steady_clock::now(); })
      : clock_(std::move(clock)) {}
  AgentAiGrants(const AgentAiGrants&) = delete;
  AgentAiGrants& operator=(const AgentAiGrants&) = delete;

  GrantTime now() const { return clock_(); }

  base::PoisonableMutex<std::map<std::string, GrantHandle>> grants;
  base::PoisonableMutex<std::map<TombstoneKey, GrantTime>> revoked_grants;
  // Raised by every revoke-all, before it takes the `grants` lock; a grant command that saw
  // another value at its start stores nothing.
  std::atomic<std::uint64_t> account_epoch{0};

 private:
  GrantClock clock_;
};

}  // namespace wendle::services::paid_ai_grants
