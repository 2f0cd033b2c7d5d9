// The agent routes against the real stand-in engine: the route table and its near misses, the
// chat and analysis tasks with their bodies and lost start replies, the two byte streams of an
// extract, and the unary operations with their lost replies.
#include "editor/router/routes/agent_routes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_budget.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/captured_task_events.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/script_entries.hpp"
#include "tests/editor/session_routes.hpp"

namespace wendle::editor::router::agent_routes_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using route_answer_text::error_of;
using route_answer_text::text_of;
using route_steps::session_route;
using sidecar::test_support::CapturedTaskEvents;
using sidecar::test_support::ConnectedSidecarTest;
using test_support::entry;
using test_support::failing;
using test_support::method;
using test_support::receipt;
using test_support::reply;

constexpr std::string_view kSession = "session-1";
constexpr std::string_view kRevision = "revision-1-1";
constexpr std::string_view kAgent = "/kelvor.sidecar.v2.AgentService/";
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";
constexpr std::string_view kWatchTask = "/kelvor.sidecar.v2.TaskService/WatchTask";

std::string agent_path(std::string_view name) { return std::string(kAgent) + std::string(name); }

// A complete chat command without its optional members. Tests change single members of it, so a
// refusal can be put down to the member they touched.
json chat_body() {
  return json{{"question", "How many pages?"},
              {"requestId", "chat-1"},
              {"ticket", "ticket-secret-5"},
              {"model", "m"},
              {"gatewayBaseUrl", "https://gateway.example/v1"},
              {"maxInputTokens", 100},
              {"maxOutputTokens", 50}};
}

// A failed route gives null JSON, so a test can check is_object() first and print text_of for the
// error code.
json json_of(const RouteAnswer& answer) {
  return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
}

class AgentRoutes : public ConnectedSidecarTest {
 protected:
  // Returns nothing because gtest's ASSERT macros need a void function. Scripted engine answers
  // have to be passed in here, since `methods` is handed over with the connection.
  void connect_with_session(const std::string& methods = {}) {
    connect(methods);
    client_->task_event_sink = events_.sink();
    const auto session = open_session();
    ASSERT_EQ(session.session_id, kSession);
    // The session was opened at the engine directly, so its entry is put into the client's cache
    // by hand, under the cache's lock. insert_or_assign replaces an entry of the same id.
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.insert_or_assign(session.session_id, session);
  }

  // Takes the body as an owned string, so a temporary such as body.dump() stays alive while the
  // router reads it through the view.
  RouteAnswer route(std::string_view verb, std::string_view rest,
                    std::optional<std::string> body = std::nullopt) {
    return session_route(*client_, kSession, verb, rest,
                         body ? std::optional<std::string_view>{*body} : std::nullopt);
  }

  // The requests the engine logged for one method, in log order. A logged call without a request
  // is kept as null, so the size is still the number of calls.
  std::vector<json> requests_of(std::string_view path) const {
    std::vector<json> out;
    for (const auto& call : logged_calls()) {
      if (call["method"] == path) out.push_back(call.value("request", json()));
    }
    return out;
  }

  CapturedTaskEvents events_;
};

TEST_F(AgentRoutes, NearMissesOfTheSeventeenRoutesAreNotFoundAndSendNothing) {
  connect_with_session();
  // Connecting and opening the session may already have logged calls, so the test compares with
  // this count and not with zero.
  const std::size_t calls_before = logged_calls().size();
  const base::JsonValue body = base::JsonValue::object();
  const QueryMap query;
  const protocol::v2::SnapshotRef snapshot{.session_id = std::string(kSession),
                                           .artifact_revision_id = std::string(kRevision)};
  // Snapshot, context and body are well formed, which leaves the verb and the path as the reason
  // for a refusal.
  const protocol::v2::OperationContext context{.request_id = "r", .snapshot = snapshot};
  struct Case {
    std::string_view method;
    std::vector<std::string_view> rest;
  };
  // Each case is a small step from a real route: a verb in the wrong case, a verb that belongs to
  // another path, a segment too many or too few, or a misspelt segment.
  const Case cases[] = {
      {"get", {"agent", "sessions"}},
      {"Get", {"agent", "memory"}},
      {"post", {"agent", "chat"}},
      {"PUT", {"agent", "sessions"}},
      {"POST", {"agent", "current"}},
      {"GET", {"agent", "chat"}},
      {"POST", {"agent", "sessions", "c"}},
      {"DELETE", {"agent", "memory"}},
      {"GET", {"agent", "extract", "o"}},
      {"POST", {"agent", "extract", "o", "preview", "1"}},
      {"GET", {"agent", "sessions", "x", "y"}},
      {"GET", {"agent", "runs", "r", "cancel"}},
      {"GET", {"agent", "extract", "o", "status", "x"}},
      {"GET", {"agent", "extract", "o", "preview"}},
      {"POST", {"agent", "runs", "r", "Cancel"}},
      {"POST", {"agent", "extract", "o", "status"}},
      {"DELETE", {"agent", "sessions"}},
      {"DELETE", {"agent", "sessions", "c", "x"}},
      {"GET", {"agents", "sessions"}},
      {"GET", {"agent"}},
      {"GET", {"agent", "sessions", "c", "d", "e", "f"}},
  };
  for (const Case& c : cases) {
    const SessionRouteContext route{.method = c.method,
                                    .rest = c.rest,
                                    .session_segment = kSession,
                                    .body = body,
                                    .query = query,
                                    .deadline = 10s,
                                    .range = {},
                                    .snapshot = snapshot};
    // Calls the agent router directly, so the refusal is its own and not one made earlier by the
    // session routing.
    EXPECT_EQ(error_of(route_agent_requests(*client_, route, context)), "sidecar_rpc_not_found")
        << c.method << " " << c.rest.size();
  }
  EXPECT_EQ(logged_calls().size(), calls_before);
}

TEST_F(AgentRoutes, AChatRunsAsATaskToItsAnswerWithItsBodyAdjusted) {
  connect_with_session();
  json body = chat_body();
  // The nulls and the turn's "outputRefs" below are members a caller may send but the engine must
  // not receive. The turn with role, content and outputRefs arrives as role and content alone.
  body["conversationId"] = nullptr;
  body["pageNumber"] = nullptr;
  body["history"] = json::array({json{{"role", "user"}, {"content", "hi"}, {"outputRefs", {1}}}});
  const RouteAnswer answer = route("POST", "agent/chat", body.dump());
  const json result = json_of(answer);
  ASSERT_TRUE(result.is_object()) << text_of(answer);
  EXPECT_EQ(result["kind"], "answer");
  EXPECT_EQ(result["requestId"], "chat-1");

  const auto sent = requests_of(agent_path("StartChat"));
  ASSERT_EQ(sent.size(), 1u);
  const json& command = sent[0]["command"];
  EXPECT_FALSE(command.contains("conversationId"));
  EXPECT_FALSE(command.contains("pageNumber"));
  EXPECT_EQ(command["history"], json::parse(R"([{"role": "user", "content": "hi"}])"));
  // Neither the model ticket nor the gateway reaches the engine's log.
  EXPECT_EQ(command["ticket"], "[redacted]");
  EXPECT_EQ(command["gatewayBaseUrl"], "[redacted]");
  // Searches the log's raw text as well, because a check of the two command members would miss the
  // same values written anywhere else in it.
  std::ifstream log(call_log_path());
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("ticket-secret-5"), std::string::npos);
  EXPECT_EQ(text.find("gateway.example"), std::string::npos);

  const auto events = events_.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().at("kind"), "snapshot");
  // 4 is the number under which events report a completed task; the watch has to end with it.
  EXPECT_EQ(events.back().at("state"), 4);

  // The analysis route differs only in the method it starts.
  body["requestId"] = "chat-2";
  // The new request id in the answer shows that it belongs to this start and not to the chat
  // before it.
  EXPECT_EQ(json_of(route("POST", "agent/analysis", body.dump()))["requestId"], "chat-2");
  EXPECT_EQ(requests_of(agent_path("StartAnalysis")).size(), 1u);
}

TEST_F(AgentRoutes, AChatBodyThatIsNoObjectOrNoCommandSendsNothing) {
  connect_with_session();
  // Valid JSON that is no object has a code of its own, while a missing body and an object that
  // does not decode to a command share the payload code.
  for (std::string body : {"[]", "\"text\"", "3", "null"})
    EXPECT_EQ(error_of(route("POST", "agent/chat", body)), "agent_request_invalid") << body;
  EXPECT_EQ(error_of(route("POST", "agent/chat")), "sidecar_protocol_payload_invalid");
  json extra = chat_body();
  // A turn of the history has to be an object, so one plain string spoils a command that is
  // otherwise complete.
  extra["history"] = json::array({"turn"});
  EXPECT_EQ(error_of(route("POST", "agent/chat", extra.dump())),
            "sidecar_protocol_payload_invalid");
  EXPECT_EQ(requests_of(agent_path("StartChat")).size(), 0u);
}

TEST_F(AgentRoutes, ALostChatStartIsFoundThroughItsReceiptAndNeverStartedTwice) {
  connect_with_session(
      method(agent_path("StartChat"), {entry(R"("loseReply": "unavailable")", 1)}));
  // The engine carries out the start but its reply is lost once. The route then asks for the
  // operation's receipt and watches the task it leads to, and so still returns the answer.
  const json result = json_of(route("POST", "agent/chat", chat_body().dump()));
  EXPECT_EQ(result["answer"], "The document has one page.");
  EXPECT_EQ(requests_of(agent_path("StartChat")).size(), 1u);
  // Lookups and watches may repeat, so these are lower bounds; the count of starts is the exact
  // one, because a second start would run the chat twice.
  EXPECT_GE(requests_of(kGetOperation).size(), 1u);
  EXPECT_GE(requests_of(kWatchTask).size(), 1u);
}

TEST_F(AgentRoutes, APreviewPageIsAnUnsigned32BitNumberAndItsBytesComeAsSent) {
  // The engine draws only pages the extract has: a picture of its size stands for every page.
  connect_with_session(method(agent_path("PreviewExtract"), {entry(R"("resourceBytes": 4000)")}));
  // A leading plus sign and leading zeros are accepted: "+7" and "007" both arrive as 7.
  // 4294967295 is the largest value of 32 bits.
  for (std::string_view page : {"0", "+7", "007", "4294967295"}) {
    const RouteAnswer answer = route("GET", "agent/extract/out-1/preview/" + std::string(page));
    ASSERT_TRUE(answer) << page << " " << answer.error().code;
    EXPECT_GE(std::get<ByteReply>(*answer).size(), 4000u);
  }
  const auto sent = requests_of(agent_path("PreviewExtract"));
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1]["pageNumber"], 7);
  EXPECT_EQ(sent[2]["pageNumber"], 7);
  EXPECT_EQ(sent[3]["pageNumber"], 4294967295u);
  EXPECT_EQ(sent[1]["outputId"], "out-1");
  // 4294967296 is one above the range. The others have a sign, an escape, a letter or a fraction
  // that the number format does not allow.
  for (std::string_view page : {"4294967296", "-1", "%201", "a", "1.0"}) {
    EXPECT_EQ(error_of(route("GET", "agent/extract/o/preview/" + std::string(page))),
              "sidecar_request_invalid")
        << page;
  }
  // Still the four calls from the first loop, so the bad pages were refused before anything was
  // sent.
  EXPECT_EQ(requests_of(agent_path("PreviewExtract")).size(), 4u);
}

TEST_F(AgentRoutes, AConfirmedExtractIsItsBytesAndEveryStreamFaultHasItsCode) {
  connect_with_session();
  // An empty "sha256" is a string and is passed on; as the bodies below show, the route refuses a
  // missing member or one of another type.
  const RouteAnswer answer = route("POST", "agent/extract/out-1/confirm", R"({"sha256": ""})");
  ASSERT_TRUE(answer) << answer.error().code;
  // The engine's extract of the document's first page, a PDF.
  const auto& pdf = std::get<ByteReply>(*answer);
  // The minimum keeps the end iterator inside the buffer if fewer than five bytes came back; the
  // comparison then fails instead of reading past the end.
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + std::min<std::size_t>(pdf.size(), 5)), "%PDF-");
  for (std::string body : {R"({})", R"({"sha256": 5})", R"([])"}) {
    EXPECT_EQ(error_of(route("POST", "agent/extract/o/confirm", body)), "sidecar_request_invalid");
    EXPECT_EQ(error_of(route("POST", "agent/extract/o/export-result", body)),
              "sidecar_request_invalid");
  }
  // The one call is the confirmed extract above; none of the bad bodies reached the engine.
  EXPECT_EQ(requests_of(agent_path("ConfirmExtract")).size(), 1u);

  struct Case {
    std::string stream;
    std::string error;
  };
  // Each script breaks one rule of the stream: the metadata names another revision, the offsets
  // are shifted by one, the stream ends after ten bytes, or the digest is in upper case. The last
  // shows that the digest is compared as text, with lower case expected.
  const Case cases[] = {
      {R"({"metadata": {"snapshot": {"sessionId": "session-1", "artifactRevisionId": "x"}}})",
       "sidecar_bytes_identity_mismatch"},
      {R"({"offsetShift": 1})", "sidecar_bytes_sequence_invalid"},
      {R"({"stopAfterBytes": 10})", "sidecar_bytes_incomplete"},
      {R"({"upperCaseDigest": true})", "sidecar_bytes_digest_mismatch"},
  };
  for (const Case& c : cases) {
    // The script is fixed when connecting, so each case needs a fresh start. Otherwise the fault
    // of the case before would still be in force.
    start_over();
    connect_with_session(method(agent_path("ConfirmExtract"), {entry(R"("stream": )" + c.stream)}));
    EXPECT_EQ(error_of(route("POST", "agent/extract/o/confirm", R"({"sha256": "d"})")), c.error)
        << c.stream;
  }
}

TEST_F(AgentRoutes, EachUnaryRouteSendsItsRequestAndAnswersItsReply) {
  // Shows two forms the replies take on their way out: the "case1" branch becomes null and the
  // empty list wrapper {} becomes [].
  const std::string history = R"({"conversationId": {"case1": {}}, "messages": {}})";
  connect_with_session(
      method(agent_path("ListConversations"), {reply(R"({"sessions": {}})")}) + ", " +
      method(agent_path("GetCurrent"), {reply(history)}) + ", " +
      method(agent_path("GetHistory"), {reply(history)}) + ", " +
      method(agent_path("GetRun"), {reply(R"({"id": "run-1"})")}) + ", " +
      method(agent_path("GetOutput"), {reply(R"({"summary": "s", "quote": "q", "pageNumber": 1,
                 "artifactRevisionId": "revision-1-1", "truncated": false})")}) +
      ", " +
      method(agent_path("CreateConversation"),
             {reply(R"({"conversationId": "c-1", "schemaVersion": 1})")}) +
      ", " + method(agent_path("DeleteConversation"), {reply(R"({"deleted": true})")}) + ", " +
      method(agent_path("CancelRun"), {reply(R"({"cancelled": true})")}) + ", " +
      method(agent_path("CancelExtract"), {reply(R"({})")}));
  struct Case {
    std::string_view verb;
    std::string_view rest;
    std::string_view rpc;
    std::string answer;
  };
  // "sessions/current" is served by GetHistory with the item id "current", not by GetCurrent,
  // although both give the same text here. The run's reply holds just an id, and its missing lists
  // come out as empty ones.
  const Case cases[] = {
      {"GET", "agent/sessions", "ListConversations", R"({"sessions":[]})"},
      {"GET", "agent/current", "GetCurrent", R"({"conversationId":null,"messages":[]})"},
      {"GET", "agent/sessions/current", "GetHistory", R"({"conversationId":null,"messages":[]})"},
      {"GET", "agent/runs/run-1", "GetRun", R"({"candidates":[],"id":"run-1","outputs":[]})"},
      {"GET", "agent/outputs/o%2F1", "GetOutput",
       R"({"artifactRevisionId":"revision-1-1","pageNumber":1,"quote":"q","summary":"s","truncated":false})"},
      {"POST", "agent/sessions", "CreateConversation",
       R"({"conversationId":"c-1","schemaVersion":1})"},
      {"DELETE", "agent/sessions/c-1", "DeleteConversation", R"({"deleted":true})"},
      {"POST", "agent/runs/run-1/cancel", "CancelRun", R"({"cancelled":true})"},
      // A reply without its required "cancelled" is no answer, although the engine cancelled.
      {"POST", "agent/extract/o/cancel", "CancelExtract", "error sidecar_protocol_payload_invalid"},
  };
  for (const Case& c : cases) {
    // The same body goes to every route. Reads take no request id from it and send the snapshot;
    // changes carry the id in their context.
    EXPECT_EQ(text_of(route(c.verb, c.rest, R"({"requestId": "req-1"})")), c.answer) << c.rest;
    const auto sent = requests_of(agent_path(c.rpc));
    ASSERT_EQ(sent.size(), 1u) << c.rpc;
    if (c.verb == "GET") {
      EXPECT_EQ(sent[0]["snapshot"]["artifactRevisionId"], kRevision);
    } else {
      EXPECT_EQ(sent[0]["context"]["requestId"], "req-1");
    }
  }
  EXPECT_EQ(requests_of(agent_path("GetHistory"))[0]["itemId"], "current");
  // The segment is passed on without decoding, so an escaped slash neither splits the path nor
  // reaches the engine as "/".
  EXPECT_EQ(requests_of(agent_path("GetOutput"))[0]["itemId"], "o%2F1");
  // The unreadable CancelExtract reply is included here: a reply that arrived but does not decode
  // is an error at once and is not looked up as a lost one.
  EXPECT_EQ(requests_of(kGetOperation).size(), 0u);
}

TEST_F(AgentRoutes, TheMemoryBodyIsExactlyACommand) {
  connect_with_session();
  // In turn: a member too many, a kind the command does not take, no conversation id, and no
  // object. The request id that other change routes read from the body is refused here as an extra
  // member.
  for (std::string body :
       {R"({"conversationId": "c", "kind": "fact", "value": "v", "requestId": "r"})",
        R"({"conversationId": "c", "kind": "opinion"})", R"({"kind": "fact"})", R"([])"}) {
    EXPECT_EQ(error_of(route("POST", "agent/memory", body)), "sidecar_protocol_payload_invalid")
        << body;
  }
  EXPECT_EQ(error_of(route("POST", "agent/memory")), "sidecar_protocol_payload_invalid");
  EXPECT_EQ(requests_of(agent_path("UpdateMemory")).size(), 0u);
}

TEST_F(AgentRoutes, ReadsNeverProbeAndChangesAreSentOnceMoreAfterALostReply) {
  // In gRPC 14 is UNAVAILABLE and 4 is DEADLINE_EXCEEDED. CancelRun fails once and then succeeds,
  // CancelExtract fails twice. The receipts are played in order, so the completed one serves
  // CancelRun and the running ones CancelExtract.
  connect_with_session(
      method(agent_path("GetRun"), {failing(14)}) + ", " +
      method(agent_path("CancelRun"), {failing(14), reply(R"({"cancelled": true})")}) + ", " +
      method(agent_path("CancelExtract"), {failing(4, 2)}) + ", " +
      method(kGetOperation, {receipt("OPERATION_COMPLETED"), receipt("OPERATION_RUNNING", 2)}));
  EXPECT_EQ(error_of(route("GET", "agent/runs/r")), "sidecar_transport_outcome_unknown");
  // A lost read changes nothing at the engine, so its error is returned without asking for a
  // receipt.
  EXPECT_EQ(requests_of(kGetOperation).size(), 0u);

  EXPECT_EQ(text_of(route("POST", "agent/runs/r/cancel", R"({"requestId": "cancel-1"})")),
            R"({"cancelled":true})");
  const auto cancels = requests_of(agent_path("CancelRun"));
  ASSERT_EQ(cancels.size(), 2u);
  // The second send must repeat the request id, since that is what marks it as the same operation.
  EXPECT_EQ(cancels[1]["context"]["requestId"], "cancel-1");

  // The text joins what both sides know: status 4 gives the timeout reason, the receipt gives the
  // outcome "running", and the request id lets the caller ask again.
  EXPECT_EQ(error_of(route("POST", "agent/extract/o/cancel", R"({"requestId": "cancel-2"})")),
            "sidecar_operation_response_lost:reason_code=sidecar_response_timeout:"
            "request_id=cancel-2:outcome=running:rpc_status=4");
  // One repeat is the limit, even while the receipt still says that the operation is running.
  EXPECT_EQ(requests_of(agent_path("CancelExtract")).size(), 2u);
}

}  // namespace
}  // namespace wendle::editor::router::agent_routes_test
