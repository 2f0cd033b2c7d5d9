// The grant command and the status query against the real stand-in maker, with the sidecar's
// inspection stood in for and the 300 s rules on a clock turned by hand.
#include "services/paid_ai_grants/grant_commands.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "grant_fixture.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"

namespace wendle::services::paid_ai_grants {
namespace {

using testing::grant_id;
using testing::json;

// Grants are asked for and queried through the fixture's grant() and status(), and code_of
// flattens each answer to "ok" plus the state, or to the error's code. A grant request goes first
// to the inspection lambda and to the maker's budget record, and ends as an entry in `grants`,
// which held() reads directly when the answer alone proves too little. Time stands still unless
// advance() moves `now`, so deadlines are hit to the second. The last test leaves the fixture
// aside and moves bare entries from state to state.
class GrantCommands : public testing::GrantFixture {};

TEST_F(GrantCommands, AGrantIsStoredPendingWithTheInspectionsAnalysisAndRevision) {
  auto granted = grant(request());
  ASSERT_TRUE(granted) << granted.error().code;
  // The whole object is compared, so a member added to the answer fails here as well as a changed
  // one.
  EXPECT_EQ(*granted, json({{"analysisId", "an-1"},
                            {"artifactRevisionId", "rev-1"},
                            {"expiresInSeconds", 300},
                            {"grantId", grant_id()},
                            {"maxPaidCalls", 1},
                            {"revoked", false},
                            {"state", "pending"}}));
  // The inspection is given the SHA-256 of the login token, while the held entry keeps the token
  // itself for the later paid call.
  EXPECT_EQ(last_inspection_body,
            json({{"accountId", base::sha256_hex(std::string(kToken))}, {"planId", "plan-1"}}));
  EXPECT_EQ(requests_to("/api/model-paid/budgets/wm-1").size(), 1u);
  EXPECT_EQ(held(grant_id())->account_token, kToken);

  // The lifetime ends at the deadline, not after it: at 299 s one second is left, at 300 s the
  // state is already expired. Expiry leaves `revoked` false, so the two endings stay
  // distinguishable.
  advance(std::chrono::seconds(299));
  EXPECT_EQ((*status(grant_id()))["expiresInSeconds"], 1);
  advance(std::chrono::seconds(1));
  const json expired = *status(grant_id());
  EXPECT_EQ(expired["state"], "expired");
  EXPECT_EQ(expired["expiresInSeconds"], 0);
  EXPECT_EQ(expired["revoked"], false);
}

TEST_F(GrantCommands, ARepeatedGrantAnswersWithoutTrafficAndAnotherBudgetIsRefused) {
  ASSERT_TRUE(grant(request()));
  // Counted after the first grant, so that any request the repetition sends would show as a
  // difference.
  const std::size_t sent = maker->requests().size();
  ASSERT_TRUE(assign_agent_ai_grant(*held(grant_id())));
  // The repetition answers with the held entry's present state. A second entry made in its place
  // would say pending.
  EXPECT_EQ(code_of(grant(request())), "ok assigned");
  EXPECT_EQ(maker->requests().size(), sent);
  EXPECT_EQ(inspections, 1);
  // A held id is bound to its budget and session and to the confirmation. An unconfirmed request
  // for it gives the invalid code, whereas for an id not yet held it gives the confirmation code.
  EXPECT_EQ(code_of(grant(request('a', "wm-2"))), "watermark_ai_grant_invalid");
  EXPECT_EQ(code_of(grant(request(), "s-2")), "watermark_ai_grant_invalid");
  types::GrantRequest unconfirmed = request();
  unconfirmed.confirmed = false;
  EXPECT_EQ(code_of(grant(unconfirmed)), "watermark_ai_grant_invalid");
}

TEST_F(GrantCommands, ASecondGrantOfTheSessionRevokesTheFirst) {
  ASSERT_TRUE(grant(request('a')));
  // The grant of another session lies between the two, to show that only the asking session's
  // earlier grant is revoked.
  ASSERT_TRUE(grant(request('b'), "s-2"));
  ASSERT_TRUE(grant(request('c')));
  const json first = *status(grant_id('a'));
  EXPECT_EQ(first["state"], "revoked");
  EXPECT_EQ(first["revoked"], true);
  EXPECT_EQ(code_of(status(grant_id('b'), false, "s-2")), "ok pending");
  EXPECT_EQ(code_of(status(grant_id('c'))), "ok pending");
}

TEST_F(GrantCommands, TheThirtyThirdHeldGrantIsRefusedUntilTheOldestIsSwept) {
  // Each grant has a session of its own, as a second one in the same session would revoke the
  // first. The last uses "s-last", which the refused request below shares.
  for (int i = 0; i < 32; ++i) {
    types::GrantRequest asked = request();
    // The number is padded to two digits to keep the id at 32 characters: 7 gives thirty zeros and
    // "07".
    asked.grant_id = (std::string(30, '0') + (i < 10 ? "0" : "") + std::to_string(i));
    ASSERT_TRUE(grant(asked, i == 31 ? "s-last" : "s-" + std::to_string(i)))
        << i << " " << code_of(grant(asked));
    // Only the first grant is made at second 0 and ends at 300; the other 31 are made at second 10
    // and end at 310.
    if (i == 0) advance(std::chrono::seconds(10));
  }
  types::GrantRequest one_more = request('f');
  EXPECT_EQ(code_of(grant(one_more, "s-last")), "watermark_ai_grant_budget_exceeded");
  // The refused grant has still revoked the earlier grant of its own session.
  EXPECT_EQ(code_of(status(std::string(30, '0') + "31", false, "s-last")), "ok revoked");
  // The refused grant was not stored, and the status of an id that is not held has the same code
  // as that of a swept one.
  EXPECT_EQ(code_of(status(grant_id('f'), false, "s-last")), "watermark_ai_grant_expired");

  advance(std::chrono::seconds(290));  // the first grant's deadline, not yet the others'
  // The clock is now at 300: sweeping the first grant leaves 31, and this one makes 32 again. The
  // revoked grant of "s-last" still takes a place until its own deadline.
  EXPECT_EQ(code_of(grant(one_more, "s-last")), "ok pending");
  // A swept grant gives an error, unlike one past its deadline but still held, which is shown with
  // the state "expired".
  EXPECT_EQ(code_of(status(std::string(32, '0'), false, "s-0")), "watermark_ai_grant_expired");
}

TEST_F(GrantCommands, ASignOutAndSignInDuringTheInspectionStoresNothing) {
  // The lambda runs in the middle of the grant command, which is how the account can change
  // between its start and the storing of the entry.
  sidecar = [this](const std::string&, const json&) -> base::Result<json> {
    sign_out();
    sign_in(kToken);  // the same account comes back
    return inspection();
  };
  // The token is the same before and after, so comparing tokens would miss the change. The account
  // epoch, raised by every revocation of all grants, still tells.
  EXPECT_EQ(code_of(grant(request())), "watermark_ai_account_changed");
  EXPECT_EQ(revocations, 3);  // sign_in of SetUp, then the sign-out and the sign-in
  EXPECT_EQ(held(grant_id()), nullptr);

  // Another account meanwhile is noticed by the token itself.
  sidecar = [this](const std::string&, const json&) -> base::Result<json> {
    sign_in("token-of-another");
    return inspection();
  };
  // The earlier lambda signed the first account in again, so this grant starts under kToken and
  // finds another token after the inspection.
  EXPECT_EQ(code_of(grant(request('b'))), "watermark_ai_account_changed");
  EXPECT_EQ(held(grant_id('b')), nullptr);
}

TEST_F(GrantCommands, TheBudgetMustAllowACallAndNameThePlansConfiguration) {
  const std::string path = "/api/model-paid/budgets/wm-1";
  // Builds the maker's reply around a budget record that passes, with only the members in
  // `changes` replaced.
  auto budget = [](json changes) {
    json record = {{"configId", 1},
                   {"version", 1},
                   {"pricingVersion", 1},
                   {"callsUsed", 0},
                   {"blocked", false}};
    record.update(changes);
    return json{{"json", {{"code", 0}, {"data", record}}}};
  };
  // `budget` is the scripted reply, `inspection_changes` is laid over inspection(), and `outcome`
  // is written as code_of gives it.
  struct Case {
    json budget;
    json inspection_changes;
    const char* outcome;
  };
  // Nine calls used still leave room and ten do not. The budget's integer configId must equal the
  // plan's string exactly, so 7 matches "7" but neither 7 nor "07"; a budget configId that is
  // itself a string matches only a null one. The versions are compared as numbers, so 4 does not
  // match "4".
  const Case cases[] = {
      {budget({{"callsUsed", 9}}), json::object(), "ok pending"},
      {budget({{"callsUsed", 10}}), json::object(), "model_budget_exceeded"},
      {budget({{"callsUsed", -1}}), json::object(), "model_budget_exceeded"},
      {budget({{"callsUsed", 3.5}}), json::object(), "model_response_invalid"},
      {budget({{"callsUsed", "3"}}), json::object(), "model_budget_exceeded"},
      {budget({{"callsUsed", nullptr}}), json::object(), "model_budget_exceeded"},
      {budget({{"blocked", true}}), json::object(), "model_budget_exceeded"},
      {{{"json", {{"code", 0}, {"data", {1, 2}}}}}, json::object(), "model_budget_exceeded"},
      {budget({{"configId", 7}}), {{"configId", "7"}}, "ok pending"},
      {budget({{"configId", 7}}), {{"configId", 7}}, "model_configuration_changed"},
      {budget({{"configId", 7}}), {{"configId", "07"}}, "model_configuration_changed"},
      {budget({{"configId", -3}}), {{"configId", "-3"}}, "ok pending"},
      {budget({{"configId", "7"}}), {{"configId", "7"}}, "model_configuration_changed"},
      {budget({{"configId", "7"}}), {{"configId", nullptr}}, "ok pending"},
      {budget({{"version", 4}}), {{"configVersion", 4}}, "ok pending"},
      {budget({{"version", 4}}), {{"configVersion", "4"}}, "model_configuration_changed"},
      {budget({{"pricingVersion", 2}}), json::object(), "model_configuration_changed"},
      {{{"status", 404}, {"json", {{"code", 404}, {"message", "model_budget_unknown"}}}},
       json::object(),
       "model_budget_unknown"},
  };
  int n = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(maker->script({{path, {c.budget}}}));
    // The lambda refers to this pass's `c`, so it is set anew for each case and must not be called
    // after the loop.
    sidecar = [&](const std::string&, const json&) -> base::Result<json> {
      json answer = inspection();
      answer.update(c.inspection_changes);
      return answer;
    };
    // A fresh grant and session each time, so that no earlier grant is in the way.
    types::GrantRequest asked = request();
    // The suffix runs from 10 to 27 for the 18 cases, two digits each time, which keeps the id at
    // 32 characters. The id serves as the session's name too.
    asked.grant_id = std::string(30, '0') + std::to_string(10 + n++);
    EXPECT_EQ(code_of(grant(asked, asked.grant_id)), c.outcome)
        << c.budget.dump() << " " << c.inspection_changes.dump();
  }
}

TEST_F(GrantCommands, RequestsAreCheckedBeforeAnyTraffic) {
  // One character short, one too many, and the right length in upper case: an id is 32 lower-case
  // hexadecimal digits.
  for (const std::string& id : {std::string(31, 'a'), std::string(33, 'a'), std::string(32, 'A')}) {
    types::GrantRequest asked = request();
    asked.grant_id = id;
    EXPECT_EQ(code_of(grant(asked)), "watermark_ai_grant_invalid") << id;
    // Revoking is checked as well, because a well-formed unknown id would be recorded as a
    // tombstone.
    EXPECT_EQ(code_of(status(id, true)), "watermark_ai_grant_invalid") << id;
  }
  for (const std::string& plan : {std::string(65, 'p'), std::string(), std::string("plan.1")}) {
    types::GrantRequest asked = request();
    asked.plan_id = plan;
    EXPECT_EQ(code_of(grant(asked)), "watermark_ai_material_confirmation_required") << plan;
  }
  types::GrantRequest unconfirmed = request();
  unconfirmed.confirmed = false;
  EXPECT_EQ(code_of(grant(unconfirmed)), "watermark_ai_material_confirmation_required");
  EXPECT_EQ(inspections, 0);
  // SetUp opened the budget with a POST to the path without "/wm-1", so that request is not among
  // these.
  EXPECT_EQ(requests_to("/api/model-paid/budgets/wm-1").size(), 0u);

  // 64 characters is the longest plan id accepted; 65 was refused above.
  types::GrantRequest longest = request();
  longest.plan_id = std::string(64, 'p');
  EXPECT_EQ(code_of(grant(longest)), "ok pending");

  sign_out();
  // Without a login, neither command gets as far as looking for the id.
  EXPECT_EQ(code_of(grant(request('b'))), "model_login_required");
  EXPECT_EQ(code_of(status(grant_id('b'))), "model_login_required");
}

TEST_F(GrantCommands, AnInspectionFailurePassesThroughAndStoresNothing) {
  sidecar = [](const std::string&, const json&) -> base::Result<json> {
    return base::fail("sidecar_rpc_not_found");
  };
  EXPECT_EQ(code_of(grant(request())), "sidecar_rpc_not_found");
  EXPECT_EQ(held(grant_id()), nullptr);
}

TEST_F(GrantCommands, RevokingAnUnknownIdLeavesATombstoneForThatSessionAndAccount) {
  // Nothing was ever inspected for this id, so the analysis and revision are null, yet the answer
  // has the same members as that of a held grant.
  const json revoked = *status(grant_id('a'), true);
  EXPECT_EQ(revoked, json({{"analysisId", nullptr},
                           {"artifactRevisionId", nullptr},
                           {"expiresInSeconds", 0},
                           {"grantId", grant_id('a')},
                           {"maxPaidCalls", 1},
                           {"revoked", true},
                           {"state", "revoked"}}));
  ASSERT_TRUE(status(grant_id('b'), true));
  EXPECT_EQ(code_of(grant(request('a'))), "watermark_ai_grant_revoked");
  EXPECT_EQ(code_of(grant(request('a'), "s-2")), "ok pending");
  // Tombstones last 300 s like grants. From here on 'b' is a held grant, and the old tombstones no
  // longer count towards the 128.
  advance(std::chrono::seconds(300));
  EXPECT_EQ(code_of(grant(request('b'))), "ok pending");

  // 128 tombstones at most; a held grant is still revoked past them.
  for (int i = 0; i < 128; ++i) {
    // 29 letters and a number from 100 to 227 give 128 different ids of 32 characters.
    const std::string id = std::string(29, 'e') + std::to_string(100 + i);
    ASSERT_TRUE(status(id, true)) << i;
  }
  EXPECT_EQ(code_of(status(grant_id('9'), true)), "watermark_ai_grant_budget_exceeded");
  // Revoking a held grant marks its own entry and needs no new tombstone, so the full list does
  // not stop it.
  EXPECT_EQ(code_of(status(grant_id('b'), true)), "ok revoked");
}

TEST_F(GrantCommands, TheStatusShowsOnlyTheSessionsGrantToItsOwnLogin) {
  ASSERT_TRUE(grant(request()));
  // Another session's grant and an unknown id give the same code, so the answer does not reveal
  // that the grant exists.
  EXPECT_EQ(code_of(status(grant_id(), false, "s-2")), "watermark_ai_grant_expired");
  EXPECT_EQ(code_of(status(grant_id('b'))), "watermark_ai_grant_expired");

  // A sign-in revokes every grant; under another login the grant is not shown at all.
  sign_in("token-of-another");
  EXPECT_EQ(code_of(status(grant_id())), "watermark_ai_account_changed");
  // The entry is read directly, as the status no longer shows it to this login.
  EXPECT_TRUE(held(grant_id())->revoked.load());
  EXPECT_EQ(*held(grant_id())->state.lock().guard, GrantState::revoked);
}

TEST_F(GrantCommands, ARevokedSendingGrantKeepsItsStateUntilTheListenerFinishes) {
  ASSERT_TRUE(grant(request()));
  GrantHandle entry = held(grant_id());
  ASSERT_TRUE(assign_agent_ai_grant(*entry));
  ASSERT_TRUE(mark_agent_ai_grant_sending(*entry, now));
  // The revocation sets the flag at once but leaves the state, which belongs to whoever is sending
  // until finish_agent_ai_grant sets the outcome.
  const json revoked = *status(grant_id(), true);
  EXPECT_EQ(revoked["state"], "sending");
  EXPECT_EQ(revoked["revoked"], true);
  finish_agent_ai_grant(*entry, true);
  EXPECT_EQ((*status(grant_id()))["state"], "complete");
}

TEST_F(GrantCommands, BrokenLocksAreNeverTrustedAgain) {
  ASSERT_TRUE(grant(request()));
  GrantHandle entry = held(grant_id());
  testing::break_lock(entry->state);
  EXPECT_FALSE(assign_agent_ai_grant(*entry));
  EXPECT_EQ(take_pending_agent_ai_grant(grants, "s-1"), nullptr);
  // The revocation is reported as unavailable because the state cannot be changed, but the flag
  // lies outside the broken lock and is still set.
  EXPECT_EQ(code_of(status(grant_id(), true)), "watermark_ai_grant_unavailable");
  EXPECT_TRUE(entry->revoked.load());
  // The status still shows the state read through the broken lock.
  EXPECT_EQ((*status(grant_id()))["state"], "pending");
  // While the broken entry is held, its session gets no new grant either.
  EXPECT_EQ(code_of(grant(request('b'))), "watermark_ai_grant_unavailable");

  testing::break_lock(grants.grants);
  const auto epoch = grants.account_epoch.load();
  // With the whole table's lock broken no entry can be reached, but the epoch still rises, so a
  // grant under way at that moment can notice the change.
  revoke_all_agent_ai_grants(grants);
  EXPECT_EQ(grants.account_epoch.load(), epoch + 1);
  EXPECT_EQ(code_of(status(grant_id())), "watermark_ai_grant_unavailable");
  EXPECT_EQ(code_of(grant(request('c'), "s-3")), "watermark_ai_grant_unavailable");
}

TEST(GrantEntry, StatesMoveOnlyAsTheirHoldersAllow) {
  GrantTime now = std::chrono::steady_clock::now();
  // A pending entry outside any table, with only the fields these transitions need.
  auto fresh = [&] {
    auto entry = std::make_shared<AgentAiGrantEntry>();
    entry->grant_id = grant_id();
    entry->session_id = "s";
    entry->deadline = now + kGrantLifetime;
    return entry;
  };
  auto state = [](AgentAiGrantEntry& entry) { return *entry.state.lock().guard; };

  auto entry = fresh();
  EXPECT_FALSE(mark_agent_ai_grant_sending(*entry, now));  // only an assigned grant
  ASSERT_TRUE(assign_agent_ai_grant(*entry));
  EXPECT_FALSE(assign_agent_ai_grant(*entry));
  // The deadline itself is already too late. The refusal leaves the entry assigned, so the same
  // call with an earlier time succeeds next.
  EXPECT_FALSE(mark_agent_ai_grant_sending(*entry, entry->deadline));  // at the deadline
  ASSERT_TRUE(mark_agent_ai_grant_sending(*entry, now));
  // Releasing a grant that is being sent only sets the flag; an assigned one, further down,
  // becomes revoked at once.
  release_agent_ai_grant(*entry);
  EXPECT_EQ(state(*entry), GrantState::sending);
  EXPECT_TRUE(entry->revoked.load());
  finish_agent_ai_grant(*entry, false);
  EXPECT_EQ(state(*entry), GrantState::failed);
  // A finished grant can still be turned to revoked, as nobody is sending it any more.
  revoke_agent_ai_grant(*entry);
  EXPECT_EQ(state(*entry), GrantState::revoked);

  auto released = fresh();
  ASSERT_TRUE(assign_agent_ai_grant(*released));
  release_agent_ai_grant(*released);
  EXPECT_EQ(state(*released), GrantState::revoked);
  EXPECT_FALSE(mark_agent_ai_grant_sending(*released, now));

  auto pending = fresh();
  // Only the flag is set here, without the state. It alone stops the assignment, while the status
  // JSON goes on giving the state as stored.
  pending->revoked.store(true);
  EXPECT_FALSE(assign_agent_ai_grant(*pending));
  EXPECT_EQ(state(*pending), GrantState::pending);
  EXPECT_EQ(agent_ai_grant_status_json(*pending, now)["state"], "pending");
}

}  // namespace
}  // namespace wendle::services::paid_ai_grants
