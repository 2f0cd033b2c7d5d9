// The agent chat through the dispatcher against the real stand-in engine and maker: a whole turn
// (ticket, announcement, run with its lease, checked answer), the run's body, the trace it leaves,
// how each refusal of the ticket server and each failed run ends, and the checks that send
// nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "base/json_writer.hpp"
#include "commands/agent/post_agent_chat.hpp"
#include "tests/commands/command_fixture.hpp"
#include "tests/support/stderr_capture.hpp"

namespace wendle::commands::test {
namespace agent_chat_test {

using namespace std::chrono_literals;
using nlohmann::json;

// The id the first opened document gets; open_document checks it, so that later calls can name the
// session without passing it around.
constexpr const char* kSession = "session-1";
// Has to equal the token that sign_in stores: the Authorization of the ticket request is compared
// with it, and the trace is searched for it.
constexpr const char* kToken = "token-of-the-test";
constexpr const char* kStartChat = "/kelvor.sidecar.v2.AgentService/StartChat";

// The members of `methods` without their braces, as CommandFixture::script takes them.
std::string engine_script(const json& methods) {
  // The dump of an object starts and ends with its braces, and the cut takes one character from
  // each end: {"a":1} becomes "a":1. The argument must therefore be an object; an empty one gives
  // an empty string.
  const std::string text = methods.dump();
  return text.substr(1, text.size() - 2);
}

// A chat task that reads for a while (long enough for the lease's first renewal to be answered),
// then ends with `result` (the fields of an answer, as protobuf JSON) or with no result at all.
json chat_task(std::optional<json> result, int pause_ms = 1000) {
  // The pause lies between the text and the result, so the run is still open while it lasts.
  // Callers that don't look at the lease pass 0.
  json events = json::array(
      {{{"event", {{"textDelta", {{"text", "Reading page 1. "}}}}}}, {{"pauseMs", pause_ms}}});
  // An answer travels under case1 of agentResult. Without a result the list goes straight from the
  // pause to the status, so the task completes with nothing to hand over.
  if (result) events.push_back({{"event", {{"agentResult", {{"case1", *result}}}}}});
  events.push_back({{"event", {{"status", {{"state", "TASK_COMPLETED"}}}}}});
  // The entry has no "calls" member. A test that wants it used for a single call adds that itself.
  return {{"task", {{"events", events}}}};
}

// The one id fills both requestId and runId, so passing a foreign id makes the whole answer belong
// to another run. The page list is wrapped in "items" as the engine sends it; the command's answer
// holds the bare array.
json answer_result(const std::string& request_id) {
  return {{"kind", "answer"},
          {"answer", "The document has two pages."},
          {"readPages", {{"items", {1, 2}}}},
          {"requestId", request_id},
          {"status", "completed"},
          {"conversationId", "conversation-7"},
          {"runId", request_id}};
}

class AgentChat : public CommandFixture {
 protected:
  // Returns void because ASSERT_EQ leaves a function with a bare return. That ends only this
  // helper; the test body goes on after a failure here.
  void open_document() {
    const json opened = open_session(write_pdf("doc.pdf", 2));
    ASSERT_EQ(opened["sessionId"], kSession);
  }

  // Sends a chat that is valid as it stands, so a test names only the member it wants to change.
  app::testing::CallResult chat(json arguments = json::object()) {
    json payload = {{"sessionId", kSession},
                    {"question", "How many pages?"},
                    {"configId", 2},
                    {"history", json::array()}};
    // Replaces whole top-level members and merges nothing inside them: a given "history" takes the
    // place of the empty array, while the other three defaults stay.
    payload.update(arguments);
    return call("editor_agent_chat", payload);
  }

  // The maker's requests on `path`.
  std::vector<json> maker_requests(const std::string& path) {
    std::vector<json> out;
    for (const json& request : maker().requests()) {
      if (request["path"] == path) out.push_back(request);
    }
    return out;
  }

  // Needs sign_in_with_maker to have run first, because maker_ is null until then and is not
  // checked here.
  wendle::test::MakerStandin& maker() { return *maker_; }

  void sign_in_with_maker() {
    maker_ = &start_maker();
    sign_in();
  }

  // Points at the maker that start_maker returned by reference; this class does not delete it.
  wendle::test::MakerStandin* maker_ = nullptr;
};

// Agent tracing on while a test looks at the trace.
struct TraceOn {
  app::testing::ScopedEnvironmentVariable variable{"PDF_AGENT_TRACE", "1"};
};

// Folds both outcomes into one string, so that a call which succeeds by mistake shows up as "ok"
// in the failed comparison.
std::string code_of(const app::testing::CallResult& result) {
  return result.answer ? "ok" : result.answer.error().code;
}

// For answers expected to succeed. The failure is recorded first, then a null value is returned,
// because reading the answer of a failed result would be undefined.
json json_of(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << code_of(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

TEST_F(AgentChat, AnAnswerComesBackUnchangedAfterItsRunWasAnnouncedAndItsLeaseRenewed) {
  // The reply has to name agent-run-1, the run of the first ticket; a reply naming another run is
  // refused, as a later test shows.
  script(engine_script({{kStartChat, {chat_task(answer_result("agent-run-1"))}}}));
  sign_in_with_maker();
  open_document();
  TraceOn on;
  // Starts after the sign-in and the opening of the document, so that only what the chat writes is
  // captured.
  wendle::test::StderrCapture trace;
  const json history = json::array({{{"role", "user"}, {"content", "hi"}, {"eventId", "e1"}},
                                    {{"role", "assistant"}, {"content", "hello"}}});
  // The spaces around the question are there to show that it is sent untrimmed, although a
  // question of nothing but white space is refused.
  const auto result = chat({{"question", "  How many pages?  "}, {"history", history}});
  trace.restore();

  // Compares the whole object, so an additional member would fail as well as a missing one. The
  // order of the keys doesn't count here.
  EXPECT_EQ(json_of(result), (json{{"answer", "The document has two pages."},
                                   {"conversationId", "conversation-7"},
                                   {"kind", "answer"},
                                   {"readPages", {1, 2}},
                                   {"requestId", "agent-run-1"},
                                   {"runId", "agent-run-1"},
                                   {"status", "completed"}}));

  // The run was announced before the first of its task events.
  const auto events = port.events();
  const auto announced = std::ranges::find_if(
      events, [](const auto& event) { return event.name == "agent-run-started"; });
  const auto first_task =
      std::ranges::find_if(events, [](const auto& event) { return event.name == "sidecar-task"; });
  // Both searches must have found something before the positions are compared. If no task event
  // existed, first_task would be the end, and any announcement would count as earlier.
  ASSERT_NE(announced, events.end());
  ASSERT_NE(first_task, events.end());
  // Both iterators point into the one local list, so the smaller one is the event that was emitted
  // earlier.
  EXPECT_LT(announced, first_task);
  EXPECT_EQ(announced->payload, (json{{"runId", "agent-run-1"}, {"sessionId", kSession}}));

  // The ticket was asked for with the login token; the lease was renewed once, at the start, and
  // the ticket not finished.
  const auto tickets = maker_requests("/api/agent/model-ticket");
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(tickets[0], "Authorization"),
            std::string("Bearer ") + kToken);
  EXPECT_EQ(tickets[0]["body"], R"({"configId":2})");
  // Gives a second renewal or a late finish time to arrive; without the wait, the checks for one
  // renewal and no finish could pass too early.
  std::this_thread::sleep_for(300ms);
  const auto renewals = maker_requests("/api/agent/renew");
  ASSERT_EQ(renewals.size(), 1u);
  // A renewal carries the ticket in its body, whereas a finish sends an empty object and carries
  // the ticket as its bearer.
  EXPECT_EQ(renewals[0]["body"], R"({"ticket":"model-ticket-1"})");
  EXPECT_TRUE(maker_requests("/api/agent/finish").empty());

  // The engine got the question as asked, the ticket's values and the turns' role and content.
  const auto starts = engine_calls(kStartChat);
  ASSERT_EQ(starts.size(), 1u);
  const json command = starts[0]["request"]["command"];
  EXPECT_EQ(command["question"], "  How many pages?  ");
  EXPECT_EQ(command["requestId"], "agent-run-1");
  EXPECT_EQ(command["model"], "deepseek-chat");
  // The engine's record shows this word in place of the ticket and the gateway address, so these
  // two checks prove that the fields were sent, not what they held.
  EXPECT_EQ(command["ticket"], "[redacted]");
  EXPECT_EQ(command["gatewayBaseUrl"], "[redacted]");
  EXPECT_EQ(command["history"].size(), 2u);
  // The body built by agent_chat_body holds these three as null when they are unset; in the
  // request the engine records they are absent.
  EXPECT_FALSE(command.contains("conversationId"));
  EXPECT_FALSE(command.contains("selection"));
  EXPECT_FALSE(command.contains("watermarkAiGrant"));

  // The trace: ticket, lease, run; no token or ticket in it.
  EXPECT_EQ(
      trace.lines_starting("[agent-trace] "),
      (std::vector<std::string>{
          R"([agent-trace] {"runId":"","stage":"ticket.start","status":"requesting"})",
          R"([agent-trace] {"runId":"agent-run-1","stage":"ticket.finish","status":"issued"})",
          R"([agent-trace] {"runId":"agent-run-1","stage":"lease.renew","status":"renewed"})",
          R"([agent-trace] {"runId":"agent-run-1","stage":"bridge.finish","status":"completed"})"}));
  // Searches everything captured, not just the trace lines, so a secret in any other output would
  // fail too.
  EXPECT_EQ(trace.text().find(kToken), std::string::npos);
  EXPECT_EQ(trace.text().find("model-ticket-1"), std::string::npos);
}

TEST(AgentChatBody, HoldsElevenMembersInKeyOrderWithTheAbsentOnesAsNull) {
  AgentRunInput input{.session_id = "session-1",
                      .question = "q",
                      .ticket = "t",
                      .request_id = "r",
                      .model = "m",
                      .max_input_tokens = 10,
                      .max_output_tokens = 20,
                      .gateway_base_url = "https://h/api/agent"};
  // Compared as text, which fixes the order of the keys and the form of unset values: null for the
  // three optional members, but an empty array for the history. The session id is not part of the
  // body.
  EXPECT_EQ(base::write_json(agent_chat_body(input)),
            R"({"conversationId":null,"gatewayBaseUrl":"https://h/api/agent","history":[],)"
            R"("maxInputTokens":10,"maxOutputTokens":20,"model":"m","question":"q",)"
            R"("requestId":"r","selection":null,"ticket":"t","watermarkAiGrant":null})");
  input.conversation_id = "c";
  input.selection = types::AgentSelection{.page = 3, .unit_id = "u", .revision = "v"};
  input.history = {{.role = "user", .content = "hi", .run_id = "run"}};
  const json body = agent_chat_body(input);
  // Setting the optional members replaces their nulls and adds no key, so the count stays at
  // eleven.
  EXPECT_EQ(body.size(), 11u);
  EXPECT_EQ(body["conversationId"], "c");
  EXPECT_EQ(body["selection"], (json{{"page", 3}, {"revision", "v"}, {"unitId", "u"}}));
  EXPECT_EQ(body["history"], (json{{{"content", "hi"}, {"role", "user"}, {"runId", "run"}}}));
}

TEST_F(AgentChat, EachRefusalOfTheTicketAndEachFailedRunHasItsCode) {
  json wrong_run = answer_result("another-run");
  const json failed = {{"calls", 1},
                       {"task",
                        {{"events",
                          {{{"event",
                             {{"status",
                               {{"state", "TASK_FAILED"},
                                {"error", {{"reasonCode", "agent_model_failed"}}}}}}}}}}}}};
  json of_another_run = chat_task(wrong_run, 0);
  // Each scripted run serves one call, so the three are used up in the order of the array below.
  // The refused tickets never reach the engine and use none, which keeps the last three cases in
  // step with it.
  of_another_run["calls"] = 1;
  json without_result = chat_task(std::nullopt, 0);
  without_result["calls"] = 1;
  script(engine_script(json{{kStartChat, json::array({failed, of_another_run, without_result})}}));
  sign_in_with_maker();
  open_document();
  struct Case {
    const char* what;
    json ticket_reply;  // a script entry for the ticket path, or null for the stand-in's own
    const char* code;
    // How many finish requests this case adds to the maker's record.
    std::size_t finishes;
  };
  // A refused ticket leaves nothing to finish, and a completed reply sends no finish even when it
  // names another run. The failed run and the one without a result each send one. The first two
  // cases differ in where the 401 stands: in the HTTP status or in the body's code.
  const std::vector<Case> cases = {
      {"HTTP 401", {{"status", 401}}, "agent_ticket_failed", 0},
      {"code 401", {{"json", {{"code", 401}}}}, "agent_login_required", 0},
      {"not configured",
       {{"json", {{"code", 3}, {"message", "agent_not_configured"}}}},
       "agent_model_unavailable",
       0},
      {"a run the agent fails", nullptr, "agent_model_failed", 1},
      {"a reply of another run", nullptr, "agent_response_invalid", 0},
      {"a run that ends without a result", nullptr, "sidecar_task_result_missing", 1},
  };
  // The maker's record grows over the whole loop, so a case is judged by the difference. After the
  // failed run it holds 1, after the foreign reply still 1 (adds 0), after the missing result 2
  // (adds 1).
  std::size_t finishes_before = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(maker().script(c.ticket_reply.is_null()
                                   ? json::object()
                                   : json{{"/api/agent/model-ticket", {c.ticket_reply}}}));
    EXPECT_EQ(code_of(chat()), c.code) << c.what;
    const auto finishes = maker_requests("/api/agent/finish");
    EXPECT_EQ(finishes.size() - finishes_before, c.finishes) << c.what;
    if (c.finishes > 0) {
      EXPECT_EQ(finishes.back()["body"], "{}");
      // The bearer of the finish is the run's model ticket, not the login token.
      EXPECT_TRUE(wendle::test::MakerStandin::header_of(finishes.back(), "Authorization")
                      ->starts_with("Bearer model-ticket-"))
          << c.what;
    }
    finishes_before = finishes.size();
  }
}

TEST_F(AgentChat, ARunThatCannotReachTheSidecarFinishesItsTicketOnce) {
  // The engine announces a port nothing listens on.
  app::testing::ScopedEnvironmentVariable faults("KELVOR_STANDIN_FAULTS", "port=1");
  sign_in_with_maker();
  TraceOn on;
  wendle::test::StderrCapture trace;
  EXPECT_EQ(code_of(chat()), "sidecar_unavailable");
  trace.restore();
  const auto finishes = maker_requests("/api/agent/finish");
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(finishes[0], "Authorization"),
            "Bearer model-ticket-1");
  const auto lines = trace.lines_starting("[agent-trace] ");
  ASSERT_FALSE(lines.empty());
  // Only the last line is compared, which leaves open how far the lease had come when the run
  // failed.
  EXPECT_EQ(lines.back(),
            R"([agent-trace] {"runId":"agent-run-1","stage":"bridge.finish","status":"failed"})");
}

TEST_F(AgentChat, AFailedCheckSendsNothingAndTracesNothing) {
  // Signed in, so that a missing login can't be what refuses these cases.
  sign_in_with_maker();
  struct Case {
    const char* what;
    json arguments;
    const char* code;
  };
  // Each case but the last spoils one argument of a valid chat. The last spoils two and gets the
  // question's code, which shows that the question is checked before the session id.
  const std::vector<Case> cases = {
      {"a blank question", {{"question", " \n"}}, "agent_question_invalid"},
      {"configuration 0", {{"configId", 0}}, "agent_model_unavailable"},
      {"one turn", {{"history", {{{"role", "user"}, {"content", "hi"}}}}}, "agent_request_invalid"},
      {"a session id with a slash", {{"sessionId", "a/b"}}, "agent_session_invalid"},
      {"a blank question and a bad session",
       {{"question", ""}, {"sessionId", "a/b"}},
       "agent_question_invalid"},
  };
  TraceOn on;
  wendle::test::StderrCapture trace;
  for (const Case& c : cases) EXPECT_EQ(code_of(chat(c.arguments)), c.code) << c.what;
  // Comes after the loop because the cases above need the login. The chat that follows has valid
  // arguments, so it gets as far as the token check.
  ASSERT_TRUE(
      services::account::clear_auth_token(app::auth_token_storage(app(), app().states().auth)));
  EXPECT_EQ(code_of(chat()), "agent_login_required");
  trace.restore();
  EXPECT_TRUE(maker().requests().empty()) << maker().requests().dump();
  EXPECT_TRUE(engine_calls().empty());
  EXPECT_TRUE(trace.lines_starting("[agent-trace] ").empty()) << trace.text();
}

TEST_F(AgentChat, AnUnreachableTicketServerTracesOnlyTheTicketStart) {
  sign_in_with_maker();
  // Set after the maker has started, so that this address is the one in force during the chat.
  // Nothing is expected to listen there.
  app::testing::ScopedEnvironmentVariable nowhere("TARVO_API_BASE_URL", "http://127.0.0.1:1//");
  TraceOn on;
  wendle::test::StderrCapture trace;
  EXPECT_EQ(code_of(chat()), "agent_network_failed");
  trace.restore();
  // The whole list is compared: without a ticket there is no run id, and neither a ticket.finish
  // nor a bridge.finish line follows.
  EXPECT_EQ(trace.lines_starting("[agent-trace] "),
            std::vector<std::string>{
                R"([agent-trace] {"runId":"","stage":"ticket.start","status":"requesting"})"});
}

}  // namespace agent_chat_test
}  // namespace wendle::commands::test
