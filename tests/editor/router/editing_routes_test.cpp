// The editing and annotation routes against the real stand-in engine: which bodies become which
// requests (as the engine's call log shows them), which are refused before any call, and how a
// lost reply is recovered. The script answers the methods with replies that fit their schema types,
// except where a lost reply meets the engine's own receipts.
#include "editor/router/routes/editing_routes.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "editor/router/route_sidecar_request.hpp"
#include "editor/router/routes/annotation_routes.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_body.hpp"

namespace wendle::editor::router::editing_routes_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using sidecar::test_support::ConnectedSidecarTest;

constexpr std::string_view kLookup = "/kelvor.sidecar.v2.TaskService/GetOperation";

std::string editing(std::string_view method) {
  return "/kelvor.sidecar.v2.EditingService/" + std::string{method};
}
std::string annotation(std::string_view method) {
  return "/kelvor.sidecar.v2.AnnotationService/" + std::string{method};
}

std::string error_of(const RouteAnswer& answer) { return answer ? "" : answer.error().code; }

// The stand-in's first session and revision, which the scripted replies name.
constexpr std::string_view kRevision = "revision-1-1";
const json kSnapshot = {{"sessionId", "session-1"}, {"artifactRevisionId", kRevision}};

constexpr std::string_view kStampsReply =
    R"({"reply": {"schemaVersion": "stamp_templates/1", "items": {}, "recent": {}}})";

// Script entries answering every call of each method the engine does not serve itself.
const std::string kPreviewReply =
    R"({"reply": {"previewId": "preview-1", "candidateArtifactRevisionId": "candidate-1",
        "fileSize": "120", "verificationStatus": "pass", "verificationIssues": {},
        "adaptations": {}}})";
const std::string kCommitReply =
    R"({"reply": {"artifactRevisionId": "revision-1-1", "modelRevision": "1", "fileSize": "40"}})";
const std::string kScriptedReplies =
    R"("/kelvor.sidecar.v2.EditingService/Preflight": [{"reply": {"fits": true, "width": 10,
        "height": 5, "bboxWidth": 100, "bboxHeight": 20, "suggestedFontSize": {"null": {}},
        "reasonCode": {"text": "fits"}}}],
      "/kelvor.sidecar.v2.EditingService/CheckSource": [{"reply": {"status": "ready",
        "reasonCode": "ok", "message": "ready"}}],
      "/kelvor.sidecar.v2.EditingService/CheckSources": [{"reply": {"results": [
        {"status": "ready", "reasonCode": "ok", "message": "ready"}]}}],
      "/kelvor.sidecar.v2.EditingService/Preview": [)" +
    kPreviewReply + R"(],
      "/kelvor.sidecar.v2.EditingService/PreviewDelete": [)" +
    kPreviewReply + R"(],
      "/kelvor.sidecar.v2.EditingService/PreviewUnicode": [)" +
    kPreviewReply + R"(],
      "/kelvor.sidecar.v2.EditingService/Commit": [)" +
    kCommitReply + R"(],
      "/kelvor.sidecar.v2.EditingService/CommitUnicode": [)" +
    kCommitReply + R"(],
      "/kelvor.sidecar.v2.EditingService/PrepareSourceDelete": [{"reply": {
        "confirmationId": "ticket-1", "expiresInSeconds": 60, "artifactRevisionId": "revision-1-1",
        "modelRevision": "1", "sourceId": "source-1", "textPreview": "abc", "textLength": 3,
        "textTruncated": false, "knownInvocationCount": 1, "impactComplete": true,
        "warnings": {}}}],
      "/kelvor.sidecar.v2.EditingService/CommitSourceDelete": [{"reply": {
        "artifactRevisionId": "revision-1-1", "modelRevision": "1", "fileSize": "40",
        "recoveryRequired": false}}],
      "/kelvor.sidecar.v2.EditingService/InspectUnicode": [{"reply": {
        "artifactRevisionId": "revision-1-1", "modelRevision": "1", "sourceId": "source-1",
        "operandSha256": "00", "codesByOperand": {}}}],
      "/kelvor.sidecar.v2.AnnotationService/ListAnnotations": [{"reply": {"glyphs": {},
        "schemaVersion": "annotation/4", "artifactRevisionId": "revision-1-1", "items": {}}}],
      "/kelvor.sidecar.v2.AnnotationService/ManageStamps": [)" +
    std::string{kStampsReply} + "]";

const std::string kCheckOperation =
    R"({"operation":"update","targetElementId":"e","page":0,"text":"a","fontAssetId":"f",
        "fontSize":10})";

// One request and what must come of it. A case that names a method must have sent exactly one
// call of it, whose logged request holds `sent` (a JSON pointer and its value; null: nothing
// there); one that names none must have sent nothing.
struct BodyCase {
  std::string_view route;  // the path after the session id
  std::optional<std::string> body;
  std::string outcome;  // the error code; empty for a reply
  std::string method;
  std::vector<std::pair<std::string, json>> sent;
};

class EditingRoutes : public ConnectedSidecarTest {
 protected:
  // A fresh engine with `methods` (the inside of the script's "methods" object) and a session
  // whose snapshot the client has cached, so that no request asks for it.
  void start(const std::string& methods) {
    start_over();
    connect(methods);
    session_ = open_session();
    ASSERT_EQ(session_.artifact_revision_id, kRevision);
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.insert_or_assign(session_.session_id, session_);
  }

  RouteAnswer post(std::string_view route, std::optional<std::string_view> body) {
    const std::string path =
        "/v1/editor/sessions/" + session_.session_id + "/" + std::string(route);
    const auto value = route_steps::route_body(body);
    return route_sidecar_request({.client = *client_,
                                  .method = "POST",
                                  .path = path,
                                  .body = route_steps::body_of(value),
                                  .deadline = 10s});
  }

  void expect_cases(std::span<const BodyCase> cases) {
    for (const BodyCase& c : cases) {
      SCOPED_TRACE(std::string{c.route} + " " + c.body.value_or("(no body)"));
      const std::size_t before = logged_calls().size();
      EXPECT_EQ(error_of(post(c.route, c.body)), c.outcome);
      const auto calls = logged_calls();
      if (c.method.empty()) {
        EXPECT_EQ(calls.size(), before);
        continue;
      }
      ASSERT_EQ(calls.size(), before + 1);
      EXPECT_EQ(calls.back()["method"], c.method);
      const json request = calls.back().value("request", json::object());
      for (const auto& [pointer, value] : c.sent) {
        const json::json_pointer at{pointer};
        if (value.is_null())
          EXPECT_FALSE(request.contains(at)) << pointer << " in " << request.dump();
        else
          EXPECT_EQ(request.value(at, json{}), value) << pointer << " in " << request.dump();
      }
    }
  }

  // The request id of the changing calls: the router made it, 32 lower-case hex digits.
  static bool is_made_request_id(const json& request) {
    static const std::regex kMade{"[0-9a-f]{32}"};
    const json id = request.value(json::json_pointer{"/context/requestId"}, json{});
    return id.is_string() && std::regex_match(id.get<std::string>(), kMade);
  }

  protocol::v2::SessionSummary session_;
};

TEST_F(EditingRoutes, TextBodiesAreConvertedWholeOrRefusedBeforeAnyCall) {
  start(kScriptedReplies);
  const std::string check_body = R"({"expectedRevision":"revision-1-1","operation":)" +
                                 std::string{R"({"operation":"update","targetElementId":"e"})"} +
                                 "}";
  const BodyCase cases[] = {
      // The source check's form is decided by "operations" alone.
      {"text/source-check", R"({"operations":null})", "sidecar_request_invalid", "", {}},
      {"text/source-check", R"({"operations":"x"})", "sidecar_request_invalid", "", {}},
      {"text/source-check",
       R"({"operations":[]})",
       "",
       editing("CheckSources"),
       {{"/snapshot", kSnapshot}, {"/operations", nullptr}, {"/context", nullptr}}},
      {"text/source-check",
       R"({"expectedRevision":"revision-1-1","extra":1,"operations":[)" + kCheckOperation + "]}",
       "",
       editing("CheckSources"),
       {{"/operations/0/case14/targetElementId", "e"}, {"/operations/1", nullptr}}},
      {"text/source-check",
       R"({"operations":[)" + kCheckOperation + R"(,{"operation":"x"}]})",
       "sidecar_protocol_payload_invalid",
       "",
       {}},
      {"text/source-check",
       check_body,
       "",
       editing("CheckSource"),
       {{"/snapshot", kSnapshot}, {"/command/expectedRevision", kRevision}}},
      {"text/source-check",
       R"({"extra":1,)" + check_body.substr(1),
       "sidecar_protocol_payload_invalid",
       "",
       {}},
      // The body's revision is the snapshot's too; the reply cannot show it is still current.
      {"text/source-check",
       R"({"expectedRevision":"revision-0","operation":{"operation":"update"}})",
       "editor_response_stale",
       editing("CheckSource"),
       {{"/snapshot/artifactRevisionId", "revision-0"}}},
      {"text/preflight", std::nullopt, "sidecar_protocol_payload_invalid", "", {}},
      {"text/preflight",
       R"({"page":0,"bbox":[10,20,110,40],"text":"标题","fontAssetId":"f","fontSize":12})",
       "",
       editing("Preflight"),
       {{"/snapshot", kSnapshot}, {"/context", nullptr}, {"/command/text", "标题"}}},
      // The router took "requestId" for the operation context; the command has no such member.
      {"text/preview",
       R"({"operations":[],"requestId":"preview-1"})",
       "sidecar_protocol_payload_invalid",
       "",
       {}},
      {"text/preview",
       R"({"operations":[]})",
       "",
       editing("Preview"),
       {{"/context/snapshot", kSnapshot}, {"/snapshot", nullptr}}},
      {"delete/preview",
       R"({"elementId":"el-1"})",
       "",
       editing("PreviewDelete"),
       {{"/context/snapshot", kSnapshot}, {"/command/elementId", "el-1"}}},
      {"delete/preview", R"({"elementId":7})", "sidecar_protocol_payload_invalid", "", {}},
      {"text/commit",
       R"({"previewId":"preview-1","requestId":"commit-1"})",
       "sidecar_protocol_payload_invalid",
       "",
       {}},
      {"text/commit",
       R"({"previewId":"preview-1","acceptWarnings":true})",
       "",
       editing("Commit"),
       {{"/context/snapshot", kSnapshot},
        {"/command/previewId", "preview-1"},
        {"/command/acceptWarnings", true}}},
  };
  expect_cases(cases);
  EXPECT_TRUE(is_made_request_id(logged_calls().back()["request"]));
}

TEST_F(EditingRoutes, SourceMembersAreReadOneByOne) {
  start(kScriptedReplies);
  const std::string prepare = "sources/delete/prepare";
  auto source = [](std::string_view page) {
    return R"({"page":)" + std::string{page} + R"(,"sourceId":"source-1","revision":"index-3"})";
  };
  std::vector<BodyCase> cases = {
      {prepare,
       source("0"),
       "",
       editing("PrepareSourceDelete"),
       {{"/page", nullptr},
        {"/sourceId", "source-1"},
        {"/sourceRevision", "index-3"},
        {"/context/snapshot", kSnapshot}}},
      {prepare, source("4294967295"), "", editing("PrepareSourceDelete"), {{"/page", 4294967295u}}},
      {prepare,
       R"({"page":1,"sourceId":"","revision":"index-3"})",
       "",
       editing("PrepareSourceDelete"),
       {{"/page", 1}, {"/sourceId", nullptr}}},
      // "expectedRevision" is the snapshot's, never the source index's.
      {prepare,
       R"({"page":1,"sourceId":"source-1","expectedRevision":"revision-1-1"})",
       "sidecar_request_invalid",
       "",
       {}},
      {prepare,
       R"({"page":1,"sourceId":null,"revision":"index-3"})",
       "sidecar_request_invalid",
       "",
       {}},
      {"sources/unicode/inspect",
       source("3"),
       "",
       editing("InspectUnicode"),
       {{"/page", 3},
        {"/sourceRevision", "index-3"},
        {"/snapshot", kSnapshot},
        {"/context", nullptr}}},
      {"sources/delete/commit",
       R"({"confirmationId":"ticket-1","confirmed":false})",
       "",
       editing("CommitSourceDelete"),
       {{"/confirmationId", "ticket-1"},
        {"/confirmed", nullptr},
        {"/context/snapshot", kSnapshot}}},
      {"sources/delete/commit",
       R"({"confirmationId":"ticket-1","confirmed":true})",
       "",
       editing("CommitSourceDelete"),
       {{"/confirmed", true}}},
      {"sources/delete/commit", R"({"confirmed":true})", "sidecar_request_invalid", "", {}},
      {"sources/unicode/preview",
       R"({"page":0,"sourceId":"source-1","revision":"index-3","text":"囧","fontAssetId":"f"})",
       "",
       editing("PreviewUnicode"),
       {{"/command/text", "囧"},
        {"/command/revision", "index-3"},
        {"/context/snapshot", kSnapshot}}},
      {"sources/unicode/commit", R"({"acceptWarnings":true})", "sidecar_request_invalid", "", {}},
      {"sources/unicode/commit",
       R"({"previewId":"preview-1","acceptWarnings":true})",
       "",
       editing("CommitUnicode"),
       {{"/previewId", "preview-1"}, {"/acceptWarnings", true}}},
  };
  // The page of a prepare and of an inspect alike: only a whole number within 32 bits.
  for (std::string_view page : {R"("0")", "-1", "2.5", "2.0", "1e2", "4294967296", "null"}) {
    cases.push_back({prepare, source(page), "sidecar_request_invalid", "", {}});
    cases.push_back({"sources/unicode/inspect", source(page), "sidecar_request_invalid", "", {}});
  }
  for (std::string_view confirmed : {R"("true")", "1", "0", "null"}) {
    cases.push_back({"sources/delete/commit",
                     R"({"confirmationId":"ticket-1","confirmed":)" + std::string{confirmed} + "}",
                     "sidecar_request_invalid",
                     "",
                     {}});
  }
  cases.push_back({"sources/delete/commit",
                   R"({"confirmationId":"ticket-1"})",
                   "sidecar_request_invalid",
                   "",
                   {}});
  // "acceptWarnings" is true only as JSON true, and never refused.
  for (std::string_view flag : {R"(,"acceptWarnings":"true")", R"(,"acceptWarnings":1)",
                                R"(,"acceptWarnings":false)", R"(,"acceptWarnings":null)", ""}) {
    cases.push_back({"sources/unicode/commit",
                     R"({"previewId":"preview-1")" + std::string{flag} + "}",
                     "",
                     editing("CommitUnicode"),
                     {{"/acceptWarnings", nullptr}}});
  }
  // A converted body holds no member its type lacks, the router's own ones included.
  for (std::string_view extra :
       {R"("requestId":"r-1",)", R"("expectedRevision":"revision-1-1",)"}) {
    cases.push_back({"sources/unicode/preview",
                     "{" + std::string{extra} +
                         R"("page":0,"sourceId":"s","revision":"i","text":"t","fontAssetId":"f"})",
                     "sidecar_protocol_payload_invalid",
                     "",
                     {}});
  }
  expect_cases(cases);
}

TEST_F(EditingRoutes, AnnotationPagesAndStampBodies) {
  start(kScriptedReplies);
  const std::string list = annotation("ListAnnotations");
  std::vector<BodyCase> cases = {
      {"annotations", std::nullopt, "", list, {{"/page", nullptr}, {"/snapshot", kSnapshot}}},
      {"annotations", R"({"page":0})", "", list, {{"/page", 0}}},
      {"annotations", R"({"page":4294967295})", "", list, {{"/page", 4294967295u}}},
      {"annotations", R"({"page":4294967296})", "sidecar_request_invalid", "", {}},
      {"stamps",
       R"({"expectedRevision":"revision-1-1","action":"list"})",
       "",
       annotation("ManageStamps"),
       {{"/context/snapshot", kSnapshot},
        {"/command/action", "list"},
        {"/command/expectedRevision", kRevision}}},
      // The library reply names no revision, so one routed on an older revision cannot be current.
      {"stamps",
       R"({"expectedRevision":"revision-0","action":"list"})",
       "editor_response_stale",
       annotation("ManageStamps"),
       {{"/context/snapshot/artifactRevisionId", "revision-0"}}},
      {"stamps", R"({"action":"list"})", "sidecar_protocol_payload_invalid", "", {}},
      {"stamps",
       R"({"expectedRevision":"revision-1-1","action":"rename"})",
       "sidecar_protocol_payload_invalid",
       "",
       {}},
      {"stamps",
       R"({"expectedRevision":"revision-1-1","action":"list","requestId":"s-1"})",
       "sidecar_protocol_payload_invalid",
       "",
       {}},
  };
  // Any other page lists the whole document.
  for (std::string_view page : {"-1", "1.5", "2.0", "1e2", R"("2")", "null", "true"}) {
    cases.push_back(
        {"annotations", R"({"page":)" + std::string{page} + "}", "", list, {{"/page", nullptr}}});
  }
  expect_cases(cases);
}

// Only the changing routes look a failed call up; a read-only one answers its code at once.
TEST_F(EditingRoutes, ReadOnlyRoutesNeverLookUpAFailedCall) {
  start(R"("/kelvor.sidecar.v2.EditingService/Preflight": [{"loseReply": "unavailable"}],
           "/kelvor.sidecar.v2.EditingService/CheckSource": [{"loseReply": "unavailable"}],
           "/kelvor.sidecar.v2.EditingService/CheckSources": [{"loseReply": "internal"}],
           "/kelvor.sidecar.v2.EditingService/InspectUnicode": [{"loseReply": "deadline-exceeded"}],
           "/kelvor.sidecar.v2.AnnotationService/ListAnnotations": [{"loseReply": "unknown"}])");
  const std::pair<std::string_view, std::string> routes[] = {
      {"text/preflight",
       R"({"page":0,"bbox":[10,20,110,40],"text":"x","fontAssetId":"f","fontSize":12})"},
      {"text/source-check",
       R"({"expectedRevision":"revision-1-1","operation":{"operation":"update"}})"},
      {"text/source-check", R"({"operations":[]})"},
      {"sources/unicode/inspect", R"({"page":0,"sourceId":"s","revision":"i"})"},
      {"annotations", "{}"},
  };
  const std::string codes[] = {"sidecar_transport_outcome_unknown",
                               "sidecar_transport_outcome_unknown",
                               "sidecar_transport_outcome_unknown", "sidecar_response_timeout",
                               "sidecar_transport_outcome_unknown"};
  for (std::size_t i = 0; i < std::size(routes); ++i) {
    const std::size_t before = logged_calls().size();
    EXPECT_EQ(error_of(post(routes[i].first, routes[i].second)), codes[i]) << routes[i].first;
    EXPECT_EQ(logged_calls().size(), before + 1) << routes[i].first;
  }
  EXPECT_EQ(calls_of(kLookup), 0u);
}

// A changing call whose reply was lost: looked up, sent once more under the same request id when
// the receipt allows, at most four calls in all.
// A text too long for the engine to receive is refused as too large, and looked up no further:
// the engine never took the request in, so nothing is unknown about its outcome.
TEST_F(EditingRoutes, ATextPreviewOverTheEnginesReceiveLimitIsNamedAsTooLarge) {
  start("");
  const std::string text(6'000'000, 'a');
  const auto answer =
      post("text/preview",
           R"({"operations":[{"operation":"update","targetUnitId":"u","page":0,"text":")" + text +
               R"("}]})");
  EXPECT_EQ(error_of(answer), "sidecar_request_too_large:detail_limit_bytes=4194304");
  // The engine logs a refused call once it has let it go, which may be after the shell has heard.
  wait_for_call_of(editing("Preview"));
  EXPECT_EQ(calls_of(editing("Preview")), 1u) << "sent once, never again";
  EXPECT_EQ(calls_of(kLookup), 0u);
}

TEST_F(EditingRoutes, ALostReplyIsLookedUpAndTheSameRequestSentOnceMore) {
  struct LostCase {
    std::string_view route;
    std::string body;
    std::string method;
    std::string script;
    // The error, with "{id}" for the request id; empty for a reply.
    std::string outcome;
    std::size_t sends;
    std::size_t lookups;
  };
  const std::string stamp_save =
      R"({"expectedRevision":"revision-1-1","action":"save","name":"Approved"})";
  const std::string stamps = annotation("ManageStamps");
  const LostCase cases[] = {
      // The engine's own commit keeps a receipt: completed, so the re-send gets its answer.
      {"text/commit", R"({"previewId":"preview-1"})", editing("Commit"),
       R"("/kelvor.sidecar.v2.EditingService/Commit": [{"calls": 1, "loseReply": "unavailable"}])",
       "", 2, 1},
      {"text/commit", R"({"previewId":"preview-1"})", editing("Commit"),
       R"("/kelvor.sidecar.v2.EditingService/Commit": [{"calls": 1, "loseReply": "unavailable"},
           {"calls": 1, "loseReply": "deadline-exceeded"}])",
       "sidecar_operation_response_lost:reason_code=sidecar_response_timeout:request_id={id}:"
       "outcome=completed:rpc_status=4",
       2, 2},
      {"text/commit", R"({"previewId":"preview-1"})", editing("Commit"),
       R"("/kelvor.sidecar.v2.EditingService/Commit": [{"calls": 1, "status": {"code": 14,
           "errorDetail": {"reasonCode": "editor_source_locked"}}}])",
       "editor_source_locked", 1, 0},
      // The stamp library's receipts come from the script.
      {"stamps", stamp_save, stamps,
       R"("/kelvor.sidecar.v2.AnnotationService/ManageStamps": [
           {"calls": 1, "loseReply": "unavailable"}, )" +
           std::string{kStampsReply} + R"(],
         "/kelvor.sidecar.v2.TaskService/GetOperation": [
           {"reply": {"state": "OPERATION_COMPLETED"}}])",
       "", 2, 1},
      {"stamps", stamp_save, stamps,
       R"("/kelvor.sidecar.v2.AnnotationService/ManageStamps": [{"loseReply": "unavailable"}],
         "/kelvor.sidecar.v2.TaskService/GetOperation": [{"reply": {"state": "OPERATION_RUNNING"}}])",
       "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:"
       "request_id={id}:outcome=running:rpc_status=14",
       2, 2},
      {"stamps", stamp_save, stamps,
       R"("/kelvor.sidecar.v2.AnnotationService/ManageStamps": [{"loseReply": "cancelled"}],
         "/kelvor.sidecar.v2.TaskService/GetOperation": [{"reply": {"state": "OPERATION_FAILED",
           "error": {"reasonCode": "editor_stamp_version_conflict"}}}])",
       "editor_stamp_version_conflict", 1, 2},
  };
  for (const LostCase& c : cases) {
    SCOPED_TRACE(c.script);
    start(c.script);
    // The engine commits only a candidate it made: its first preview is "preview-1".
    if (c.route == "text/commit") {
      ASSERT_EQ(error_of(post("text/preview",
                              R"({"operations":[{"operation":"delete","targetElementId":"e"}]})")),
                "");
    }
    const auto answer = post(c.route, c.body);
    std::vector<json> sent;
    for (const json& call : logged_calls()) {
      if (call["method"] == c.method) sent.push_back(call["request"]);
    }
    ASSERT_EQ(sent.size(), c.sends);
    EXPECT_EQ(calls_of(kLookup), c.lookups);
    EXPECT_TRUE(is_made_request_id(sent.front()));
    for (const json& request : sent) EXPECT_EQ(request, sent.front());
    std::string outcome = c.outcome;
    if (const auto at = outcome.find("{id}"); at != std::string::npos)
      outcome.replace(at, 4, sent.front()["context"]["requestId"].get<std::string>());
    EXPECT_EQ(error_of(answer), outcome);
  }
}

// The module routers refuse what the top router would never hand them, without a call.
TEST(EditingModuleRouters, AnswerNotFoundOutsideTheirRoutes) {
  sidecar::SidecarClient client;
  client.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(1);
  client.instance_number = 1;
  const base::JsonValue body = base::JsonValue::object();
  const QueryMap query;
  const protocol::v2::OperationContext context;
  auto route = [&](std::string_view method, std::span<const std::string_view> rest) {
    return SessionRouteContext{.method = method, .rest = rest, .body = body, .query = query};
  };
  using Rest = std::vector<std::string_view>;
  const std::pair<std::string_view, Rest> editing_paths[] = {
      {"GET", {"text", "commit"}},
      {"post", {"text", "commit"}},
      {"POST", {"text", "source-check", "extra"}},
      {"POST", {"text", "Commit"}},
      {"POST", {"sources", "delete"}},
      {"POST", {"delete", "commit"}},
      {"POST", {}},
  };
  for (const auto& [method, rest] : editing_paths) {
    EXPECT_EQ(error_of(route_editing_requests(client, route(method, rest), context)),
              "sidecar_rpc_not_found");
  }
  const std::pair<std::string_view, Rest> annotation_paths[] = {
      {"GET", {"annotations"}},
      {"POST", {"stamps", "extra"}},
      {"POST", {"annotations", "view"}},
      {"POST", {"Stamps"}},
  };
  for (const auto& [method, rest] : annotation_paths) {
    EXPECT_EQ(error_of(route_annotation_requests(client, route(method, rest), context)),
              "sidecar_rpc_not_found");
  }
}

}  // namespace
}  // namespace wendle::editor::router::editing_routes_test
