/*
 * Makes, repeats, shows and revokes grants in the broker's shared maps. Granting looks for a
 * repeated id under the lock, makes the budget request and the inspection with no lock held, then
 * locks again in store_grant. As the login can change in between, the epoch read at the start and
 * the token used for the requests are both compared again before anything is stored. The query
 * needs only the maps and the stored login; the tombstones it leaves are what store_grant looks
 * up.
 */
#include "services/paid_ai_grants/grant_commands.hpp"

#include <utility>

#include "base/json_strict_equal.hpp"
#include "base/sha256.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"
#include "services/paid_ai_grants/paid_ai_grant_errors.hpp"
#include "services/paid_model/fee_budgets.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"
#include "services/paid_model/paid_model_ids.hpp"

namespace wendle::services::paid_ai_grants {
namespace {

namespace paid = paid_model;

using GrantMap = std::map<std::string, GrantHandle>;
using TombstoneMap = std::map<TombstoneKey, GrantTime>;

// The login token as read_auth_token gives it, when it is there and not empty.
std::optional<std::string> login_token(const account::AuthTokenStorage& storage) {
  auto token = account::read_auth_token(storage);
  if (!token || token->empty()) return std::nullopt;
  return std::move(*token);
}

// The caller holds the `revoked_grants` lock. A deadline equal to the current time already counts
// as passed.
void prune_expired_grant_tombstones(TombstoneMap& tombstones, const AgentAiGrants& grants) {
  std::erase_if(tombstones,
                [&](const auto& tombstone) { return tombstone.second <= grants.now(); });
}

// Drops only the map's handle, under the caller's `grants` lock: a run or listener that still
// holds the entry keeps it alive.
void prune_expired_grants(GrantMap& map, const AgentAiGrants& grants) {
  std::erase_if(map, [&](const auto& held) { return held.second->deadline <= grants.now(); });
}

// An unconfirmed request is never the same grant, so repeating a held id without the confirmation
// is refused.
bool is_same_grant(const AgentAiGrantEntry& held, const std::string& session_id,
                   const types::GrantRequest& request, const std::string& token) {
  return held.session_id == session_id && held.plan_id == request.plan_id &&
         held.budget_id == request.budget_id && held.account_token == token && request.confirmed;
}

// Step by step once the budget and the inspection passed: under both locks, revokes the earlier
// grants of the session and stores the new one.
base::Result<base::JsonValue> store_grant(AgentAiGrants& grants, std::uint64_t epoch_at_start,
                                          GrantHandle entry) {
  auto held = grants.grants.lock();
  if (held.poisoned) return base::fail(kGrantUnavailable);
  // A revoke-all raises the epoch before it waits for the lock held here. Either the new value is
  // seen now and nothing is stored, or the revoke-all gets the lock afterwards and finds the new
  // entry in the map. A check before locking would leave a gap.
  if (grants.account_epoch.load() != epoch_at_start)
    return base::fail(paid::kWatermarkAiAccountChanged, "the login changed meanwhile");
  auto tombstones = grants.revoked_grants.lock();
  if (tombstones.poisoned) return base::fail(kGrantUnavailable);

  prune_expired_grant_tombstones(*tombstones.guard, grants);
  const TombstoneKey key{entry->session_id, entry->grant_id,
                         base::sha256_hex(entry->account_token)};
  // The key has the same parts as the one query_agent_ai_grant writes, so a revocation that came
  // before its grant still stops it. Under another login the digest differs and the tombstone does
  // not apply.
  if (tombstones.guard->contains(key)) return base::fail(kGrantRevoked);
  prune_expired_grants(*held.guard, grants);
  for (const auto& [id, other] : *held.guard) {
    if (other->session_id != entry->session_id) continue;
    // A grant already sending keeps its state here and only gets the flag.
    if (!revoke_pending_agent_ai_grant(*other)) return base::fail(kGrantUnavailable);
  }
  // Revoked grants stay in the map until their deadline and count here: with 31 entries the new
  // one becomes the 32nd, with 32 it is refused.
  if (held.guard->size() >= kMaxHeldGrants) return base::fail(kGrantBudgetExceeded);
  // Built first, because the next line moves the entry into the map.
  base::JsonValue status = agent_ai_grant_status_json(*entry, grants.now());
  (*held.guard)[entry->grant_id] = std::move(entry);
  return status;
}

}  // namespace

base::Result<base::JsonValue> grant_agent_ai(const GrantCommandContext& context,
                                             const std::string& session_id,
                                             const types::GrantRequest& request) {
  AgentAiGrants& grants = context.grants;
  if (!is_grant_id(request.grant_id)) return base::fail(kGrantInvalid);
  // Read before the token, so that a revoke-all at any later point of the command is noticed in
  // store_grant.
  const std::uint64_t epoch = grants.account_epoch.load();
  auto token = login_token(context.storage);
  if (!token) return paid::model_login_required_error();
  {
    // The block releases the lock before the slow requests below.
    auto held = grants.grants.lock();
    if (held.poisoned) return base::fail(kGrantUnavailable);
    if (auto found = held.guard->find(request.grant_id); found != held.guard->end()) {
      if (!is_same_grant(*found->second, session_id, request, *token))
        return base::fail(kGrantInvalid, "the id names another grant");
      // Answered in whatever state the grant is by now, even revoked or expired, so a repeat never
      // starts a second grant.
      return agent_ai_grant_status_json(*found->second, grants.now());
    }
  }
  if (!request.confirmed || !paid::is_paid_model_id(request.budget_id) ||
      !paid::is_paid_model_id(request.plan_id))
    return base::fail(paid::kWatermarkAiMaterialConfirmationRequired);

  // This second reading is the token that pays for the budget request, is digested for the sidecar
  // and is kept in the entry; the first one only served the comparison above.
  auto kept = account::stored_auth_token(context.storage);
  if (!kept) return paid::model_login_required_error();
  auto budget = paid::send_paid_model_request("GET", paid::fee_budget_path(request.budget_id),
                                              *kept, std::nullopt);
  if (!budget) return base::fail(std::move(budget.error()));
  if (!paid::budget_allows_a_call(*budget)) return base::fail(paid::kModelBudgetExceeded);

  auto inspection = context.inspect(
      session_id, {{"planId", request.plan_id}, {"accountId", base::sha256_hex(*kept)}});
  if (!inspection) return base::fail(std::move(inspection.error()));
  if (!paid::budget_matches_configuration(*budget,
                                          base::json_member_or_null(*inspection, "configId"),
                                          base::json_member_or_null(*inspection, "configVersion"),
                                          base::json_member_or_null(*inspection, "pricingVersion")))
    return base::fail(paid::kModelConfigurationChanged);
  // Catches a login that changed during the two waits; a logout counts as a change too.
  if (account::stored_auth_token(context.storage) != kept)
    return base::fail(paid::kWatermarkAiAccountChanged, "the login changed meanwhile");

  auto entry = std::make_shared<AgentAiGrantEntry>();
  entry->grant_id = request.grant_id;
  entry->session_id = session_id;
  entry->plan_id = request.plan_id;
  entry->budget_id = request.budget_id;
  entry->account_token = std::move(*kept);
  // The lifetime starts after the inspection, so the waits above do not shorten it.
  entry->deadline = grants.now() + kGrantLifetime;
  entry->inspection = std::move(*inspection);
  return store_grant(grants, epoch, std::move(entry));
}

base::Result<base::JsonValue> query_agent_ai_grant(AgentAiGrants& grants,
                                                   const account::AuthTokenStorage& storage,
                                                   std::string_view session_id,
                                                   std::string_view grant_id, bool revoke) {
  if (!is_grant_id(grant_id)) return base::fail(kGrantInvalid);
  auto held = grants.grants.lock();
  if (held.poisoned) return base::fail(kGrantUnavailable);
  auto token = login_token(storage);
  if (!token) return paid::model_login_required_error();

  auto found = held.guard->find(std::string(grant_id));
  // Another session's grant is treated like an unknown id: it is neither shown nor touched.
  if (found != held.guard->end() && found->second->session_id == session_id) {
    AgentAiGrantEntry& entry = *found->second;
    if (account::stored_auth_token(storage) != entry.account_token) {
      // The flag alone is enough to stop the grant, since assigning it and marking it sending both
      // check it.
      entry.revoked.store(true);
      return base::fail(paid::kWatermarkAiAccountChanged, "the grant is another login's");
    }
    if (revoke && !revoke_pending_agent_ai_grant(entry)) return base::fail(kGrantUnavailable);
    return agent_ai_grant_status_json(entry, grants.now());
  }
  // Tombstones are not consulted for a plain status query, so an id revoked before its grant also
  // answers as expired.
  if (!revoke) return base::fail(kGrantExpired);

  auto tombstones = grants.revoked_grants.lock();
  if (tombstones.poisoned) return base::fail(kGrantUnavailable);
  // Pruned before the count, so that only tombstones still in force fill the 128 places.
  prune_expired_grant_tombstones(*tombstones.guard, grants);
  if (tombstones.guard->size() >= kMaxTombstones) return base::fail(kGrantBudgetExceeded);
  const TombstoneKey key{std::string(session_id), std::string(grant_id), base::sha256_hex(*token)};
  (*tombstones.guard)[key] = grants.now() + kGrantLifetime;
  // The same members as agent_ai_grant_status_json gives, with nulls because no inspection exists
  // for this id.
  return base::JsonValue{{"analysisId", nullptr}, {"artifactRevisionId", nullptr},
                         {"expiresInSeconds", 0}, {"grantId", grant_id},
                         {"maxPaidCalls", 1},     {"revoked", true},
                         {"state", "revoked"}};
}

}  // namespace wendle::services::paid_ai_grants
