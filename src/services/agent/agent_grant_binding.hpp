// The binding of a pending watermark-AI grant to one agent run: the chat's first pending grant of
// its session is checked against the signed-in account and the sidecar's inspection of its plan,
// a loopback listener is opened on which the sidecar's agent can claim the grant's one metered
// call, the grant is marked assigned, and the claim service is started on its own. The chat hands
// the binding object to the sidecar's agent as "watermarkAiGrant" and lets go of the grant when
// its run has ended, whatever the outcome.
//
// The binding never fails the chat: every failure ends in no binding. A login that is no longer
// the grant's, or a refused inspection, revokes the grant; a listener or nonce that cannot be had,
// or a grant another chat took meanwhile, leaves it as it is. No lock is held across the token
// read, the inspection or the listener's binding.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/paid_ai_grants/agent_ai_grants.hpp"
#include "services/paid_ai_grants/grant_listener.hpp"

namespace wendle::services::agent {

// What a chat keeps of the grant bound to its run until the run has ended: the binding object
// and the grant. Its end (destruction, release() or being assigned over) is the end of the run's
// hold: the grant is revoked unless the claim service has already taken it further. Move-only,
// so that exactly one holder releases; every way out of the chat, an exception included, does.
class BoundAgentAiGrant {
 public:
  BoundAgentAiGrant(base::JsonValue binding, paid_ai_grants::GrantHandle grant)
      : binding_(std::move(binding)), grant_(std::move(grant)) {}
  BoundAgentAiGrant(BoundAgentAiGrant&& other) noexcept = default;
  BoundAgentAiGrant& operator=(BoundAgentAiGrant&& other) noexcept;
  BoundAgentAiGrant(const BoundAgentAiGrant&) = delete;
  BoundAgentAiGrant& operator=(const BoundAgentAiGrant&) = delete;
  ~BoundAgentAiGrant() { release(); }

  // {"accountId", "analysisId", "artifactRevisionId", "grantId", "nonce", "planId", "port",
  // "runId"}: for the sidecar's agent only, never for the front end.
  const base::JsonValue& binding() const { return binding_; }

  // Ends the run's hold now; later calls, and the destructor, do nothing.
  void release();

 private:
  base::JsonValue binding_;
  paid_ai_grants::GrantHandle grant_;
};

// What the binding uses of the program.
struct GrantBindingContext {
  paid_ai_grants::AgentAiGrants& grants;
  // The stored login token as the account store reads it (empty: none).
  std::function<base::Result<std::string>()> read_login_token;
  // Runs the sidecar's "ai-inspect" stage of the session with `body` and waits for its end.
  std::function<base::Result<base::JsonValue>(std::string_view session_id, base::JsonValue body)>
      inspect;
  // The one metered call that a verified claim runs.
  paid_ai_grants::MeteredCall call_paid_model;
  // Whether the program is ending, which ends the claim service within about a second.
  std::function<bool()> program_ending;
  // Starts `job` on its own, nobody waiting for it; false when it could not be started.
  std::function<bool(std::move_only_function<void()> job)> start_detached;
};

// 64 lower-case hexadecimal characters: two random version-4 UUIDs from the system's
// cryptographic source, each as its 32 digits without hyphens. Errors: those of the random source.
[[nodiscard]] base::Result<std::string> make_claim_nonce();

// Binds the first pending grant of `session_id` to the run `run_id`, or none. Blocks for the
// sidecar's inspection: worker threads only.
std::optional<BoundAgentAiGrant> bind_agent_ai_grant(const GrantBindingContext& context,
                                                     std::string_view session_id,
                                                     std::string_view run_id);

}  // namespace wendle::services::agent
