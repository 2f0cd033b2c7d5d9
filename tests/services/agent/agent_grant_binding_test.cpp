// The binding of a pending watermark-AI grant to an agent run, on a broker the test fills and a
// sidecar inspection that answers as told: which grants are taken and which are left alone, what
// revokes and what leaves a grant pending, the binding object and the real loopback listener it
// names, two chats racing for one grant, and the release at the end of the run.
#include "services/agent/agent_grant_binding.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/sha256.hpp"
#include "platform/socket_io.hpp"
#include "platform/unique_fd.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"
#include "services/paid_ai_grants/grant_frames.hpp"
#include "tests/support/loopback_connect.hpp"

namespace wendle::services::agent {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace grants = paid_ai_grants;

constexpr const char* kSession = "session-1";
constexpr const char* kRunId = "agent-run-1";
constexpr const char* kToken = "token-of-the-grant";

class GrantBinding : public ::testing::Test {
 protected:
  void TearDown() override {
    ending = true;
    for (std::thread& service : services) service.join();
  }

  // A grant of `session` stored as the grant command stores one, pending.
  grants::GrantHandle hold(char digit, const std::string& session = kSession,
                           std::chrono::seconds left = grants::kGrantLifetime) {
    auto entry = std::make_shared<grants::AgentAiGrantEntry>();
    entry->grant_id = std::string(32, digit);
    entry->session_id = session;
    entry->plan_id = "plan-1";
    entry->budget_id = "wm-1";
    entry->account_token = kToken;
    entry->deadline = now + left;
    entry->inspection = {{"analysisId", "an-1"}, {"artifactRevisionId", "rev-1"}};
    (*broker.grants.lock().guard)[entry->grant_id] = entry;
    return entry;
  }

  GrantBindingContext context() {
    return {.grants = broker,
            .read_login_token = [this] { return login; },
            .inspect =
                [this](std::string_view session, base::JsonValue body) {
                  inspected.push_back({{"session", session}, {"body", body}});
                  return inspect(body);
                },
            .call_paid_model = [this](const std::string& session, const types::AiSend& request,
                                      const std::atomic<bool>&) -> base::Result<json> {
              called_with = {session, request.plan_id, request.budget_id};
              return json{{"advice", {{"analysisId", "an-1"}, {"artifactRevisionId", "rev-1"}}},
                          {"billedRequestId", "req-1"},
                          {"cached", false}};
            },
            .program_ending = [this] { return ending.load(); },
            .start_detached =
                [this](std::move_only_function<void()> job) {
                  services.emplace_back(std::move(job));
                  return true;
                }};
  }

  std::optional<BoundAgentAiGrant> bind(const std::string& run_id = kRunId) {
    return bind_agent_ai_grant(context(), kSession, run_id);
  }

  static grants::GrantState state(const grants::GrantHandle& grant) {
    return *grant->state.lock().guard;
  }

  grants::GrantTime now = std::chrono::steady_clock::now();
  grants::AgentAiGrants broker{[this] { return now; }};
  base::Result<std::string> login = std::string(kToken);
  std::function<base::Result<json>(const json&)> inspect = [](const json&) -> base::Result<json> {
    return json{{"state", "prepared"}};
  };
  std::vector<json> inspected;
  std::vector<std::string> called_with;
  std::atomic<bool> ending = false;
  std::vector<std::thread> services;
};

// The one reply frame the listener at `port` writes for `claim`, or "" when it closes without one.
std::string claim_at(std::uint16_t port, const json& claim) {
  const platform::UniqueFd fd = wendle::test::connect_to_loopback(port);
  if (!fd) return "(refused)";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  if (!grants::write_grant_frame(fd.get(), claim.dump(), deadline)) return "(lost)";
  std::array<char, 4> header{};
  if (platform::read_exactly(fd.get(), header, deadline) != platform::SocketIo::done) return "";
  std::uint32_t size = 0;
  for (char byte : header) size = (size << 8) | static_cast<unsigned char>(byte);
  std::string reply(size, '\0');
  if (platform::read_exactly(fd.get(), reply, deadline) != platform::SocketIo::done) return "";
  return reply;
}

TEST_F(GrantBinding, APendingGrantIsBoundToTheRunAndItsListenerServesTheAgentsClaim) {
  const auto grant = hold('a');
  auto bound = bind();
  ASSERT_TRUE(bound);
  EXPECT_EQ(state(grant), grants::GrantState::assigned);

  // The sidecar inspected the grant's plan for the grant's account.
  const std::string account_id = base::sha256_hex(std::string(kToken));
  ASSERT_EQ(inspected.size(), 1u);
  EXPECT_EQ(inspected[0], (json{{"session", kSession},
                                {"body", {{"accountId", account_id}, {"planId", "plan-1"}}}}));

  // Eight members, in the byte order of their keys.
  const json binding = bound->binding();
  const std::string nonce = binding.value("nonce", "");
  EXPECT_TRUE(std::regex_match(nonce, std::regex("[0-9a-f]{64}"))) << nonce;
  const auto port = binding["port"].get<std::uint16_t>();
  EXPECT_GT(port, 0);
  EXPECT_EQ(binding.dump(), json({{"accountId", account_id},
                                  {"analysisId", "an-1"},
                                  {"artifactRevisionId", "rev-1"},
                                  {"grantId", grant->grant_id},
                                  {"nonce", nonce},
                                  {"planId", "plan-1"},
                                  {"port", port},
                                  {"runId", kRunId}})
                                .dump());

  // The claim service listens on that port for this grant, run and nonce, and runs the call of
  // the grant's plan and budget.
  ASSERT_EQ(services.size(), 1u);
  const std::string reply =
      claim_at(port, {{"grantId", grant->grant_id}, {"runId", kRunId}, {"nonce", nonce}});
  EXPECT_EQ(json::parse(reply)["status"], "complete") << reply;
  EXPECT_EQ(called_with, (std::vector<std::string>{kSession, "plan-1", "wm-1"}));
  EXPECT_EQ(state(grant), grants::GrantState::complete);

  // The end of the run sets the flag but keeps the state the claim service reached.
  bound.reset();
  EXPECT_TRUE(grant->revoked.load());
  EXPECT_EQ(state(grant), grants::GrantState::complete);
}

TEST_F(GrantBinding, AGrantTheAgentNeverClaimedReadsRevokedOnceTheRunLetsGo) {
  const auto grant = hold('a');
  auto bound = bind();
  ASSERT_TRUE(bound);
  const auto port = bound->binding()["port"].get<std::uint16_t>();
  // A wrong nonce is refused without a reply and leaves the grant assigned.
  EXPECT_EQ(
      claim_at(port,
               {{"grantId", grant->grant_id}, {"runId", kRunId}, {"nonce", std::string(64, '0')}}),
      "");
  EXPECT_EQ(state(grant), grants::GrantState::assigned);
  bound.reset();
  EXPECT_EQ(state(grant), grants::GrantState::revoked);
  EXPECT_TRUE(grant->revoked.load());
  // The claim service notices and closes its listener.
  services[0].join();
  services.clear();
  EXPECT_EQ(claim_at(port, {}), "(refused)");
  EXPECT_TRUE(called_with.empty());
}

TEST_F(GrantBinding, GrantsOfOtherSessionsPastTheirDeadlineOrNotPendingAreLeftAlone) {
  const auto other_session = hold('a', "session-2");
  const auto expired = hold('b', kSession, 0s);
  const auto assigned = hold('c');
  ASSERT_TRUE(grants::assign_agent_ai_grant(*assigned));
  const auto revoked = hold('d');
  revoked->revoked.store(true);
  EXPECT_FALSE(bind());
  EXPECT_TRUE(inspected.empty());
  EXPECT_TRUE(services.empty());
  EXPECT_EQ(state(other_session), grants::GrantState::pending);
  EXPECT_EQ(state(expired), grants::GrantState::pending);
  EXPECT_EQ(state(assigned), grants::GrantState::assigned);
  EXPECT_FALSE(other_session->revoked.load() || expired->revoked.load() ||
               assigned->revoked.load());
}

TEST_F(GrantBinding, AnotherLoginOrARefusedInspectionRevokesTheGrant) {
  struct Case {
    const char* what;
    base::Result<std::string> login;
    bool refuse_inspection;
    std::size_t inspections;
  };
  const std::vector<Case> cases = {
      {"another account", std::string("token-of-another"), false, 0},
      {"signed out", std::string(), false, 0},
      {"an unreadable token", base::fail("auth_storage_read_failed"), false, 0},
      {"the sidecar refuses the plan", std::string(kToken), true, 1},
  };
  char digit = 'a';
  for (const Case& c : cases) {
    inspected.clear();
    login = c.login;
    inspect = [&c](const json&) -> base::Result<json> {
      if (c.refuse_inspection) return base::fail("watermark_ai_account_changed");
      return json::object();
    };
    const auto grant = hold(digit++);
    EXPECT_FALSE(bind()) << c.what;
    EXPECT_EQ(state(grant), grants::GrantState::revoked) << c.what;
    EXPECT_TRUE(grant->revoked.load()) << c.what;
    EXPECT_EQ(inspected.size(), c.inspections) << c.what;
  }
  EXPECT_TRUE(services.empty());
}

TEST_F(GrantBinding, OfTwoChatsThatFindOneGrantOnlyOneBindsIt) {
  const auto grant = hold('a');
  // The second chat finds the grant while the first waits for its inspection, and binds it
  // first; the first then finds it taken and goes on without it, leaving it as it is.
  std::optional<BoundAgentAiGrant> second;
  bool racing = true;
  inspect = [&](const json&) -> base::Result<json> {
    if (std::exchange(racing, false)) second = bind("agent-run-2");
    return json::object();
  };
  EXPECT_FALSE(bind());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->binding()["runId"], "agent-run-2");
  EXPECT_EQ(state(grant), grants::GrantState::assigned);
  EXPECT_FALSE(grant->revoked.load());
  EXPECT_EQ(services.size(), 1u);
}

TEST_F(GrantBinding, APlanRecordWithoutItsIdsGivesNullsAndEachBindingHasItsOwnNonce) {
  const auto first = hold('a');
  first->inspection = json::object();
  auto bound = bind();
  ASSERT_TRUE(bound);
  EXPECT_TRUE(bound->binding()["analysisId"].is_null());
  EXPECT_TRUE(bound->binding()["artifactRevisionId"].is_null());
  hold('b');
  auto next = bind("agent-run-2");
  ASSERT_TRUE(next);
  EXPECT_NE(next->binding()["nonce"], bound->binding()["nonce"]);
  EXPECT_NE(next->binding()["port"], bound->binding()["port"]);
}

TEST(ClaimNonce, IsTwoRandomUuidsInHexadecimal) {
  auto first = make_claim_nonce();
  auto second = make_claim_nonce();
  ASSERT_TRUE(first && second);
  // Each half carries the version digit of a version-4 UUID and its variant bits.
  const std::regex shape("([0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}){2}");
  EXPECT_TRUE(std::regex_match(*first, shape)) << *first;
  EXPECT_NE(*first, *second);
}

TEST(BoundAgentAiGrant, ItsHolderReleasesTheGrantAlsoWhenAnExceptionLeavesTheChat) {
  auto grant = std::make_shared<grants::AgentAiGrantEntry>();
  ASSERT_TRUE(grants::assign_agent_ai_grant(*grant));
  try {
    std::optional<BoundAgentAiGrant> first;
    first.emplace(json::object(), grant);
    BoundAgentAiGrant moved = std::move(*first);
    first.reset();  // what was moved away is no longer held here
    EXPECT_EQ(*grant->state.lock().guard, grants::GrantState::assigned);
    throw std::runtime_error("the chat failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(grant->revoked.load());
  EXPECT_EQ(*grant->state.lock().guard, grants::GrantState::revoked);
}

}  // namespace
}  // namespace wendle::services::agent
