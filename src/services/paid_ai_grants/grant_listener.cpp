/*
 * Waits on a loopback listener for the one claim that proves knowledge of the grant, the run and
 * the nonce, then makes the metered call and replies. Connections are handled one after another; a
 * wrong claim leads to the next connection, while the first right one ends the listener whatever
 * comes of it. The grant is marked sending before the call and finished before the reply is
 * written, so its state does not depend on the reply arriving.
 */
#include "services/paid_ai_grants/grant_listener.hpp"

#include <unistd.h>

#include <chrono>
#include <optional>

#include "base/json_strict_equal.hpp"
#include "base/json_writer.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"
#include "services/paid_ai_grants/grant_frames.hpp"
#include "services/paid_model/normalize_token_usage.hpp"

namespace wendle::services::paid_ai_grants {
namespace {

constexpr std::uint32_t kMaxConnections = 32;
// Also how long a revocation, the deadline or the program's end can go unnoticed while no one
// connects.
constexpr std::chrono::seconds kAcceptWait{1};
// Given once to reading the claim and again to writing the reply.
constexpr std::chrono::seconds kFrameTime{5};

// A connection from this machine whose socket another user owns is none of the agent's: it
// must not use up the agent's attempts.
bool belongs_to_another_user(const platform::LoopbackConnection& connection) {
  if (!platform::is_loopback_address(connection.peer)) return false;
  // An owner that cannot be found counts as another user.
  const auto owner = platform::tcp_peer_owner(connection);
  return !owner || *owner != ::geteuid();
}

// The account the grant was made under is still signed in.
bool login_is_the_grants(const GrantCallContext& call, const AgentAiGrantEntry& grant) {
  // Read anew at the time of the call, since the login may have changed after the grant was made.
  auto token = call.read_login_token();
  return token && !token->empty() && *token == grant.account_token;
}

// The advice is for the grant's analysis of the grant's document revision.
bool advice_fits_the_grant(const base::JsonValue& result, const AgentAiGrantEntry& grant) {
  const base::JsonValue& advice = base::json_member_or_null(result, "advice");
  return base::json_strict_equal(
             base::json_member_or_null(advice, "artifactRevisionId"),
             base::json_member_or_null(grant.inspection, "artifactRevisionId")) &&
         base::json_strict_equal(base::json_member_or_null(advice, "analysisId"),
                                 base::json_member_or_null(grant.inspection, "analysisId"));
}

// The same reply for a changed login, a failed call and advice that does not fit; the cause is not
// told.
base::JsonValue failed_reply(const GrantListenerRun& run) {
  return {{"grantId", run.grant->grant_id}, {"runId", run.run_id}, {"status", "failed"}};
}

// Names only the billing facts and ids; the advice itself is not passed on.
base::JsonValue complete_reply(const GrantListenerRun& run, const base::JsonValue& result) {
  const AgentAiGrantEntry& grant = *run.grant;
  return {{"artifactRevisionId", base::json_member_or_null(grant.inspection, "artifactRevisionId")},
          {"billedRequestId", base::json_member_or_null(result, "billedRequestId")},
          {"cached", base::json_member_or_null(result, "cached")},
          {"grantId", grant.grant_id},
          {"planId", grant.plan_id},
          {"runId", run.run_id},
          {"status", "complete"},
          {"usage", paid_model::normalize_token_usage(base::json_member_or_null(result, "usage"))}};
}

// The one metered call of a verified claim, and its reply object.
base::JsonValue run_the_call(const GrantListenerRun& run) {
  AgentAiGrantEntry& grant = *run.grant;
  std::optional<base::JsonValue> result;
  if (login_is_the_grants(run.call, grant)) {
    // The flag itself is handed over, so that a revocation during the call can still be seen.
    auto called = run.call.call_paid_model(grant.session_id, run.call.request, grant.revoked);
    if (called && advice_fits_the_grant(*called, grant)) result = std::move(*called);
  }
  // Advice that does not fit makes the grant "failed" even though the call was made.
  finish_agent_ai_grant(grant, result.has_value());
  return result ? complete_reply(run, *result) : failed_reply(run);
}

// Serves a verified claim on `connection`: takes the grant, runs the call, writes the reply.
void serve_claim(const GrantListenerRun& run, const platform::LoopbackConnection& connection) {
  // Without this step no call is made: a grant revoked or expired since the claim was read gets no
  // reply at all.
  if (!mark_agent_ai_grant_sending(*run.grant, run.clock())) return;
  const std::string reply = base::write_json(run_the_call(run));
  // A reply of exactly 65536 bytes is still sent; for a longer one the grant keeps the outcome
  // already recorded.
  if (reply.size() > kMaxReplyFrameBytes) return;
  (void)write_grant_frame(connection.socket.get(), reply,
                          std::chrono::steady_clock::now() + kFrameTime);
}

}  // namespace

void serve_grant_listener(GrantListenerRun run) {
  std::uint32_t accepted = 0;
  while (accepted < kMaxConnections && !run.grant->revoked.load() &&
         run.clock() < run.grant->deadline && !run.program_ending()) {
    auto connection = run.listener.accept_within(kAcceptWait);
    // Neither an empty wait nor another user's connection counts towards the 32.
    if (!connection || belongs_to_another_user(*connection)) continue;
    // Counted before the claim is read, so a peer that sends nothing or a wrong claim uses up one
    // attempt.
    ++accepted;
    if (!platform::is_loopback_address(connection->peer)) continue;
    // Socket deadlines are taken from the real steady clock and not from run.clock, which tests
    // may turn by hand.
    auto frame =
        read_grant_frame(connection->socket.get(), std::chrono::steady_clock::now() + kFrameTime,
                         run.program_ending);
    if (!frame || !verify_grant_claim(*frame, run.grant->grant_id, run.run_id, run.nonce)) continue;
    serve_claim(run, *connection);
    return;
  }
}

}  // namespace wendle::services::paid_ai_grants
