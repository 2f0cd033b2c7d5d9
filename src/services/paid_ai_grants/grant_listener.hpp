// The task that serves the loopback listener of one agent run's grant: it waits for the sidecar's
// agent to connect, reads one claim frame, checks it against the grant, runs the one metered
// model call for the agent and writes one reply frame with the outcome. It serves at most one
// verified claim and ends by itself: after 32 connections, once the grant is revoked or past its
// deadline, or within about a second of the program's end. It writes no log and reports nothing
// but the grant's state.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "platform/loopback_listener.hpp"
#include "services/paid_ai_grants/agent_ai_grants.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::services::paid_ai_grants {

// Runs the one metered model call of a grant for its session: the call's result ("cached",
// "billedRequestId", "advice", "usage") or its error code. It fails once `revoked` is set at one
// of its checkpoints.
using MeteredCall = std::function<base::Result<base::JsonValue>(
    const std::string& session_id, const types::AiSend& request, const std::atomic<bool>& revoked)>;

struct GrantCallContext {
  // The stored login token as the account store reads it (empty: none).
  std::function<base::Result<std::string>()> read_login_token;
  MeteredCall call_paid_model;
  types::AiSend request;  // the grant's plan and budget, confirmed
};

struct GrantListenerRun {
  platform::LoopbackListener listener;  // owned and closed by the task
  GrantCallContext call;
  std::string run_id;
  std::string nonce;  // 64 lower-case hexadecimal characters made for the run
  GrantHandle grant;
  GrantClock clock;
  std::function<bool()> program_ending;
};

// The task body; returns when the listener is done. Connections of another user of this machine
// are closed unread and do not count.
void serve_grant_listener(GrantListenerRun run);

}  // namespace wendle::services::paid_ai_grants
