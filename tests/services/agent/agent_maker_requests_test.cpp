// The agent's requests to the maker's agent API against the real stand-in maker: the ticket, the
// renewal, the finish and the model list, what goes out on the wire, and how each answer maps to a
// code or an outcome.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "maker_standin.hpp"
#include "services/agent/agent_api.hpp"
#include "services/agent/agent_models.hpp"
#include "services/agent/lease_renewal.hpp"
#include "services/agent/model_ticket_request.hpp"
#include "services/agent/ticket_finish.hpp"

namespace wendle::services::agent {
namespace agent_maker_requests_test {

using namespace std::chrono_literals;
using nlohmann::json;
using test::MakerStandin;

constexpr const char* kToken = "token-of-the-test";

class AgentMakerRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = MakerStandin::start({});
    // A fatal failure in SetUp keeps gtest from running the test body, which is why the tests use
    // maker and client without checking them again.
    ASSERT_TRUE(started) << started.error().code;
    maker = std::move(*started);
    ASSERT_TRUE(maker->add_token(kToken, {{"id", 1}, {"name", "Test user"}}));
    auto made = make_agent_http_client();
    ASSERT_TRUE(made) << made.error().code;
    client = *made;
    api = agent_api(maker->origin() + "//");
  }

  // The requests the stand-in got on `path`.
  std::vector<json> requests_on(const std::string& path) {
    std::vector<json> out;
    for (const json& request : maker->requests()) {
      if (request["path"] == path) out.push_back(request);
    }
    return out;
  }

  void script(const std::string& path, json entries) {
    // An assertion in a helper returns from the helper only: the test is marked as failed, but its
    // body goes on after the call.
    ASSERT_TRUE(maker->script({{path, std::move(entries)}}));
  }

  // Members are destroyed in reverse order, so the client is let go before the server it talks to.
  std::unique_ptr<MakerStandin> maker;
  std::shared_ptr<const maker_api::HttpClient> client;
  AgentApi api;
};

TEST_F(AgentMakerRequests, TheAddressesLieBelowTheBaseWithoutItsTrailingSlashes) {
  EXPECT_EQ(api.base, maker->origin() + "/api/agent");
  EXPECT_EQ(api.model_ticket, maker->origin() + "/api/agent/model-ticket");
  EXPECT_EQ(api.renew, maker->origin() + "/api/agent/renew");
  EXPECT_EQ(api.finish, maker->origin() + "/api/agent/finish");
  EXPECT_EQ(api.models, maker->origin() + "/api/agent/models");
}

TEST_F(AgentMakerRequests, ATicketIsAskedForWithTheTokenAsBearerAndTheConfigurationOnly) {
  auto ticket = request_model_ticket(*client, api.model_ticket, kToken, 7);
  ASSERT_TRUE(ticket) << ticket.error().code;
  EXPECT_EQ(ticket->ticket, "model-ticket-1");
  EXPECT_EQ(ticket->request_id, "agent-run-1");
  EXPECT_EQ(ticket->max_output_tokens, 4096u);
  const auto sent = requests_on("/api/agent/model-ticket");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "POST");
  // The body is compared as text, not as parsed JSON, so an additional field or a change in
  // spacing fails here as well.
  EXPECT_EQ(sent[0]["body"], R"({"configId":7})");
  EXPECT_EQ(MakerStandin::header_of(sent[0], "Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(MakerStandin::header_of(sent[0], "Content-Type"), "application/json");
  // The header has to be absent. An empty value would come back as an empty string, which is not
  // equal to nullopt.
  EXPECT_EQ(MakerStandin::header_of(sent[0], "bundle"), std::nullopt);
}

TEST_F(AgentMakerRequests, EveryTicketAnswerHasItsCode) {
  // A complete ticket. The cases whose code is 0.0, the text "0" or missing carry it too, so that
  // only the code can be the reason they fail.
  const json data = {{"ticket", "t"},
                     {"requestId", "r"},
                     {"model", "m"},
                     {"maxInputTokens", 1},
                     {"maxOutputTokens", 2}};
  // One scripted answer and the error code it must lead to, or "ok" where a ticket must come out.
  // The label is printed when the case fails.
  struct Case {
    const char* what;
    json entry;
    const char* code;
  };
  // The HTTP status is judged before the body: code 401 under status 401 gives
  // agent_ticket_failed, while the same code under 200 gives agent_login_required. Only the
  // integer 0 is success, so 0.0 is treated as a refusal and its message picks the code. Messages
  // are matched with their case. Code 0 without usable data, or a body that does not parse, is
  // agent_ticket_invalid. A ticket may also come as an array, read by position in the order of the
  // fields above.
  const std::vector<Case> cases = {
      {"HTTP 401", {{"status", 401}, {"json", {{"code", 401}}}}, "agent_ticket_failed"},
      {"HTTP 500", {{"status", 500}}, "agent_ticket_failed"},
      {"a redirect",
       {{"status", 302}, {"headers", {{"Location", "/elsewhere"}}}},
       "agent_ticket_failed"},
      {"code 401", {{"json", {{"code", 401}, {"message", "x"}}}}, "agent_login_required"},
      {"not configured",
       {{"json", {{"code", 7}, {"message", "agent_not_configured"}}}},
       "agent_model_unavailable"},
      {"model unavailable",
       {{"json", {{"code", 7}, {"message", "agent_model_unavailable"}}}},
       "agent_model_unavailable"},
      {"quota",
       {{"json", {{"code", 7}, {"message", "agent_quota_exceeded"}}}},
       "agent_quota_exceeded"},
      {"quota in other case",
       {{"json", {{"code", 7}, {"message", "agent_Quota_exceeded"}}}},
       "agent_ticket_failed"},
      {"concurrency",
       {{"json", {{"code", 9}, {"message", "agent_concurrency_limit"}}}},
       "agent_concurrency_limit"},
      {"code 0 without data", {{"json", {{"code", 0}}}}, "agent_ticket_invalid"},
      {"code 0 with a text", {{"json", {{"code", 0}, {"data", "ticket"}}}}, "agent_ticket_invalid"},
      {"code 0.0 with data",
       {{"body", R"({"code":0.0,"data":)" + data.dump() + R"(,"message":"agent_quota_exceeded"})"}},
       "agent_quota_exceeded"},
      {"code as text", {{"json", {{"code", "0"}, {"data", data}}}}, "agent_ticket_failed"},
      {"no code", {{"json", {{"data", data}}}}, "agent_ticket_failed"},
      {"not JSON", {{"body", "ok"}}, "agent_ticket_invalid"},
      {"the body cut short",
       {{"body", R"({"code":0,"data":{}})"}, {"cutAfterBytes", 4}},
       "agent_ticket_invalid"},
      {"a ticket as an array", {{"json", {{"code", 0}, {"data", {"t", "r", "m", 1, 2}}}}}, "ok"},
  };
  for (const Case& c : cases) {
    // The array is spelled out because nlohmann can take a braced list holding a single json value
    // as that value itself, depending on the compiler.
    script("/api/agent/model-ticket", json::array({c.entry}));
    auto ticket = request_model_ticket(*client, api.model_ticket, kToken, 1);
    // Turning success into the text "ok" lets one comparison cover both kinds of result.
    EXPECT_EQ(ticket ? std::string("ok") : ticket.error().code, c.code) << c.what;
  }
}

TEST_F(AgentMakerRequests, AnUnreachableOrSlowTicketServerIsANetworkFailure) {
  // The answer comes after 3000 ms and the client below gives up after 300 ms, so the time limit
  // is sure to strike first.
  script("/api/agent/model-ticket", json::array({{{"delayMs", 3000}}}));
  maker_api::HttpClientSettings quick = agent_http_client_settings();
  quick.request_timeout = 300ms;
  auto impatient = make_agent_http_client(quick);
  ASSERT_TRUE(impatient);
  EXPECT_EQ(request_model_ticket(**impatient, api.model_ticket, kToken, 1).error().code,
            "agent_network_failed");
  // This relies on nothing listening on port 1 of the loopback address, so the connection itself
  // fails.
  EXPECT_EQ(request_model_ticket(*client, "http://127.0.0.1:1/api/agent/model-ticket", kToken, 1)
                .error()
                .code,
            "agent_network_failed");
  // An address without scheme and host cannot be sent at all, yet the caller sees the same code as
  // for a timeout or a refused connection.
  EXPECT_EQ(request_model_ticket(*client, "/api/agent/model-ticket", kToken, 1).error().code,
            "agent_network_failed");
}

TEST_F(AgentMakerRequests, ATokenOrTicketHoldingAControlCharacterIsNeverSent) {
  // Sent as it stands, the line break would end the Authorization header and make the rest a
  // header of its own.
  const std::string smuggling = std::string(kToken) + "\r\nX-Injected: 1";
  EXPECT_EQ(request_model_ticket(*client, api.model_ticket, smuggling, 1).error().code,
            "agent_network_failed");
  EXPECT_EQ(fetch_agent_models(*client, api.models, smuggling).error().code,
            "agent_network_failed");
  EXPECT_EQ(send_lease_renewal(*client, api.renew, smuggling, "model-ticket-1"),
            RenewalOutcome::network_failed);
  // The finish hands back no result to check, so the empty log below is the only evidence that it
  // stayed unsent.
  finish_model_ticket(*client, api.finish, "model-ticket-1\n");
  EXPECT_TRUE(maker->requests().empty()) << maker->requests().dump();
}

TEST_F(AgentMakerRequests, OnlyCodeZeroRenewsWhateverTheStatus) {
  auto ticket = request_model_ticket(*client, api.model_ticket, kToken, 1);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(send_lease_renewal(*client, api.renew, kToken, ticket->ticket),
            RenewalOutcome::renewed);
  const auto sent = requests_on("/api/agent/renew");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["body"], R"({"ticket":"model-ticket-1"})");
  EXPECT_EQ(MakerStandin::header_of(sent[0], "Authorization"), std::string("Bearer ") + kToken);

  // One scripted answer to a renewal and the outcome it must give.
  struct Case {
    const char* what;
    json entry;
    RenewalOutcome outcome;
  };
  // Unlike a ticket request, a renewal does not look at the HTTP status: 500 with code 0 still
  // renews. The code must be the integer 0, so 0.0, the text "0", a missing code, a body that is
  // not JSON and a JSON array are all rejected. An answer of any of these kinds is never reported
  // as network_failed.
  const std::vector<Case> cases = {
      {"code 0 with HTTP 500", {{"status", 500}, {"json", {{"code", 0}}}}, RenewalOutcome::renewed},
      {"code 0.0", {{"body", R"({"code":0.0})"}}, RenewalOutcome::rejected},
      {"code as text", {{"json", {{"code", "0"}}}}, RenewalOutcome::rejected},
      {"no code", {{"json", json::object()}}, RenewalOutcome::rejected},
      {"not JSON", {{"body", "renewed"}}, RenewalOutcome::rejected},
      {"an array", {{"json", {0}}}, RenewalOutcome::rejected},
  };
  for (const Case& c : cases) {
    script("/api/agent/renew", json::array({c.entry}));
    EXPECT_EQ(send_lease_renewal(*client, api.renew, kToken, ticket->ticket), c.outcome) << c.what;
  }
  // With no server to answer there is nothing to judge, so the outcome is network_failed and not
  // rejected.
  EXPECT_EQ(send_lease_renewal(*client, "http://127.0.0.1:1/api/agent/renew", kToken, "t"),
            RenewalOutcome::network_failed);
}

TEST_F(AgentMakerRequests, TheFinishCarriesTheTicketAsBearerAndAnEmptyObject) {
  auto ticket = request_model_ticket(*client, api.model_ticket, kToken, 1);
  ASSERT_TRUE(ticket);
  finish_model_ticket(*client, api.finish, ticket->ticket);
  const auto sent = requests_on("/api/agent/finish");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["body"], "{}");
  // The bearer is the ticket itself here, while the renewal sends the user's token as bearer and
  // the ticket in the body.
  EXPECT_EQ(MakerStandin::header_of(sent[0], "Authorization"), "Bearer " + ticket->ticket);
  // A finish that is never answered ends at its own 5 s limit, not the client's 15 s.
  script("/api/agent/finish", json::array({{{"stall", "head"}}}));
  const auto start = std::chrono::steady_clock::now();
  finish_model_ticket(*client, api.finish, ticket->ticket);
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the call really waited, with half a second of slack below 5 s. The
  // upper bound stays well under 15 s, so the client's general limit could not pass for the
  // finish's own.
  EXPECT_GE(took, 4500ms);
  EXPECT_LT(took, 10s);
}

TEST_F(AgentMakerRequests, TheModelListIsTheServersInItsOrder) {
  auto models = fetch_agent_models(*client, api.models, kToken);
  ASSERT_TRUE(models) << models.error().code;
  // Comparing the serialized text fixes the order of the models and of the keys within each, not
  // just the set of entries.
  EXPECT_EQ(agent_models_json(*models),
            R"([{"id":1,"provider":"deepseek","model":"deepseek-chat"},)"
            R"({"id":2,"provider":"glm","model":"glm-4-plus"}])");
  const auto sent = requests_on("/api/agent/models");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "GET");
  EXPECT_EQ(sent[0]["body"], "");
  EXPECT_EQ(MakerStandin::header_of(sent[0], "Authorization"), std::string("Bearer ") + kToken);

  // The answer is the serialized list on success and the error code on failure, so both fit one
  // string.
  struct Case {
    const char* what;
    json entry;
    const char* answer;
  };
  // HTTP 401 gives agent_model_unavailable, and only code 401 in the body asks for a login. The
  // integer 0 is required again: 0.0 counts as a refusal even with a valid empty list. Code 0 with
  // missing or wrongly typed data is agent_response_invalid, as is "[]x", where text follows the
  // JSON. A negative id is kept, and a model given as an array is read as id, provider, model.
  const std::vector<Case> cases = {
      {"an empty list", {{"json", {{"code", 0}, {"data", json::array()}}}}, "[]"},
      {"a model as an array",
       {{"json", {{"code", 0}, {"data", {{-7, "glm", "glm-4"}}}}}},
       R"([{"id":-7,"provider":"glm","model":"glm-4"}])"},
      {"HTTP 401", {{"status", 401}}, "agent_model_unavailable"},
      {"code 401", {{"json", {{"code", 401}}}}, "agent_login_required"},
      {"code 0 without data", {{"json", {{"code", 0}}}}, "agent_response_invalid"},
      {"code 0.0", {{"body", R"({"code":0.0,"data":[]})"}}, "agent_model_unavailable"},
      {"an id as text",
       {{"json", {{"code", 0}, {"data", {{{"id", "7"}, {"provider", "p"}, {"model", "m"}}}}}}},
       "agent_response_invalid"},
      {"not JSON", {{"body", "[]x"}}, "agent_response_invalid"},
      {"code 3", {{"json", {{"code", 3}}}}, "agent_model_unavailable"},
  };
  for (const Case& c : cases) {
    script("/api/agent/models", json::array({c.entry}));
    auto listed = fetch_agent_models(*client, api.models, kToken);
    EXPECT_EQ(listed ? agent_models_json(*listed) : listed.error().code, c.answer) << c.what;
  }
}

}  // namespace agent_maker_requests_test
}  // namespace wendle::services::agent
