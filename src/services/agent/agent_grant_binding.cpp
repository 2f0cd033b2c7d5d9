/*
 * Turns a session's pending grant into one that a single run can claim. The grant is looked up,
 * checked against the current login and the sidecar, and marked assigned only once a listener and
 * a nonce are at hand. From then on two parties share the grant's handle: the returned holder,
 * whose end releases it, and the detached claim service, which owns the listener.
 */
#include "services/agent/agent_grant_binding.hpp"

#include <utility>

#include "base/json_strict_equal.hpp"
#include "base/sha256.hpp"
#include "base/uuid.hpp"
#include "platform/loopback_listener.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"

namespace wendle::services::agent {
namespace {

namespace grants = paid_ai_grants;

// The account that made the grant is still the one signed in.
bool login_is_the_grants(const GrantBindingContext& context,
                         const grants::AgentAiGrantEntry& grant) {
  // A token that is empty or cannot be read counts as no match, so the caller revokes the grant in
  // those cases too.
  auto token = context.read_login_token();
  return token && !token->empty() && *token == grant.account_token;
}

// The sidecar still holds the grant's plan for this account on the session's document; its reply
// is not needed beyond that.
bool plan_passes_inspection(const GrantBindingContext& context, std::string_view session_id,
                            const grants::AgentAiGrantEntry& grant, const std::string& account_id) {
  return context.inspect(session_id, {{"accountId", account_id}, {"planId", grant.plan_id}})
      .has_value();
}

base::JsonValue binding_object(const grants::AgentAiGrantEntry& grant, std::string account_id,
                               std::string_view run_id, std::uint16_t port, std::string nonce) {
  // The analysis and revision ids come from the inspection stored with the grant, not from the
  // reply to the inspection just made.
  return {{"accountId", std::move(account_id)},
          {"analysisId", base::json_member_or_null(grant.inspection, "analysisId")},
          {"artifactRevisionId", base::json_member_or_null(grant.inspection, "artifactRevisionId")},
          {"grantId", grant.grant_id},
          {"nonce", std::move(nonce)},
          {"planId", grant.plan_id},
          {"port", port},
          {"runId", std::string(run_id)}};
}

}  // namespace

BoundAgentAiGrant& BoundAgentAiGrant::operator=(BoundAgentAiGrant&& other) noexcept {
  if (this != &other) {
    // The grant held so far must be released before its handle is overwritten, or its hold would
    // end without a release. The self-check keeps an object assigned to itself from releasing the
    // grant it should keep.
    release();
    binding_ = std::move(other.binding_);
    grant_ = std::move(other.grant_);
  }
  return *this;
}

void BoundAgentAiGrant::release() {
  // An empty handle marks a hold that has already ended; the reset below is what makes a second
  // call harmless.
  if (!grant_) return;
  grants::release_agent_ai_grant(*grant_);
  grant_.reset();
}

base::Result<std::string> make_claim_nonce() {
  auto first = base::new_uuid_hex();
  if (!first) return base::fail(std::move(first.error()));
  auto second = base::new_uuid_hex();
  if (!second) return base::fail(std::move(second.error()));
  return *first + *second;
}

std::optional<BoundAgentAiGrant> bind_agent_ai_grant(const GrantBindingContext& context,
                                                     std::string_view session_id,
                                                     std::string_view run_id) {
  grants::GrantHandle grant = grants::take_pending_agent_ai_grant(context.grants, session_id);
  if (!grant) return std::nullopt;
  // The inspection request and the binding object carry this hash of the login token, not the
  // token itself.
  std::string account_id = base::sha256_hex(grant->account_token);
  // The login is compared first, so no inspection is requested for a grant whose account is no
  // longer signed in.
  if (!login_is_the_grants(context, *grant) ||
      !plan_passes_inspection(context, session_id, *grant, account_id)) {
    grants::revoke_agent_ai_grant(*grant);
    return std::nullopt;
  }

  // The listener and the nonce are obtained before the grant is assigned, so a failure of either
  // has no assignment to undo.
  auto listener = platform::LoopbackListener::bind_any_port();
  if (!listener) return std::nullopt;
  auto nonce = make_claim_nonce();
  if (!nonce) return std::nullopt;
  // Another chat of the session may have taken the grant since it was found; the listener then
  // closes unused.
  if (!grants::assign_agent_ai_grant(*grant)) return std::nullopt;

  // Built before the service starts, so that every later way out, an exception included, releases
  // the assigned grant. The port and a copy of the nonce are taken here because both sources are
  // moved from below.
  BoundAgentAiGrant bound(
      binding_object(*grant, std::move(account_id), run_id, listener->port(), *nonce), grant);
  // The job may outlive this call, so it gets its own run id string and grant handle. Its clock
  // refers to the grants object directly, not through the context, so that object must outlive the
  // job.
  grants::GrantListenerRun run{.listener = std::move(*listener),
                               .call = {.read_login_token = context.read_login_token,
                                        .call_paid_model = context.call_paid_model,
                                        .request = {.plan_id = grant->plan_id,
                                                    .budget_id = grant->budget_id,
                                                    .confirmed = true}},
                               .run_id = std::string(run_id),
                               .nonce = std::move(*nonce),
                               .grant = grant,
                               .clock = [&broker = context.grants] { return broker.now(); },
                               .program_ending = context.program_ending};
  // A claim service that never runs could serve no claim: the run's hold ends at once then.
  if (!context.start_detached(
          [run = std::move(run)]() mutable { grants::serve_grant_listener(std::move(run)); }))
    return std::nullopt;
  return bound;
}

}  // namespace wendle::services::agent
