// The page router against the real stand-in engine: which requests it serves, what it reads from
// a body and sends, how a lost reply of a page change is recovered, and which replies it refuses.
// The engine's script answers the page methods, so each case decides exactly what comes back.
#include "editor/router/routes/page_routes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <qpdf/QPDF.hh>
#include <thread>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/script_entries.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/editor/test_pdf.hpp"

namespace wendle::editor::router::page_routes_test {
namespace {

using wendle::editor::router::route_steps::session_route;

using route_answer_text::error_of;
using route_answer_text::text_of;

using namespace std::chrono_literals;
using nlohmann::json;
using sidecar::test_support::ConnectedSidecarTest;
using test_support::entry;
using test_support::failing;
using test_support::method;
using test_support::receipt;
using test_support::reply;

// The identity the engine gives the first session of a fresh connection. The fixture asserts both
// values before it stores the session, so later comparisons can rely on them.
constexpr std::string_view kSession = "session-1";
constexpr std::string_view kRevision = "revision-1-1";
// Full gRPC method paths. The same strings key the engine's script and are compared with the
// "method" member of its call log, so a path that differs in one letter would script nothing and
// count no calls.
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";
constexpr std::string_view kPreview = "/kelvor.sidecar.v2.PageService/Preview";
constexpr std::string_view kCommit = "/kelvor.sidecar.v2.PageService/Commit";
constexpr std::string_view kHistory = "/kelvor.sidecar.v2.PageService/RestoreHistory";
constexpr std::string_view kBookmarks = "/kelvor.sidecar.v2.PageService/GetBookmarks";
constexpr std::string_view kOutput = "/kelvor.sidecar.v2.PageService/PrepareOutput";
constexpr std::string_view kImport = "/kelvor.sidecar.v2.PageService/ImportMergeSources";
constexpr std::string_view kRemove = "/kelvor.sidecar.v2.PageService/RemoveMergeSource";
constexpr std::string_view kMerge = "/kelvor.sidecar.v2.PageService/PrepareMerge";

// Replies as protobuf JSON, each fitting its schema type.
constexpr std::string_view kPreviewReply =
    R"({"previewId": "preview-1", "candidateArtifactRevisionId": "revision-1-2", "fileSize": 120,
        "verificationStatus": "pass", "verificationIssues": {}, "adaptations": {},
        "schemaVersion": 2})";
// Shared by the case that compares the whole answer text and by the reply-size case, which reads
// the output id back, so a change here has to be followed in both.
constexpr std::string_view kOutputReply =
    R"({"operation": "extract", "verificationStatus": "pass", "outputs": [{"outputId": "output-1",
        "startPage": 1, "endPage": 2, "pageCount": 2, "fileSize": 50}]})";

// A failed answer becomes a null JSON value rather than an exception, so callers assert
// is_object() before they index the result. An answer that holds some other kind of reply than
// JsonReply makes std::get throw.
json json_of(const RouteAnswer& answer) {
  return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
}

// The fixture splits setting up from asking: a connect helper starts the engine with its script
// and puts the session into the client's table, then route() sends requests through the session
// router. What was sent is read from the engine's call log and what the client learned from its
// two caches, so a test can check both ends of a route.
class PageRoutes : public ConnectedSidecarTest {
 protected:
  // Connects with `methods` scripted and opens the engine's first session, which the client then
  // knows at kRevision, so that no request asks the engine for its snapshot.
  void connect_with_session(const std::string& methods = {}) {
    connect(methods);
    remember(open_session());
  }

  // The same on a real PDF of `pages` pages, so that the engine's own page model answers.
  void connect_with_document(int pages, const std::string& methods = {}) {
    connect(methods);
    const auto path = dir_.path() / "pages.pdf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path goes to the engine. Binary mode keeps newline translation from shifting the byte
    // offsets inside the PDF.
    std::ofstream(path, std::ios::binary) << test_pdf::make_test_pdf(pages);
    protocol::v2::OpenSessionRequest request;
    request.request_id = "open-1";
    request.authorized_pdf_path = path.string();
    // The session is opened by a direct call instead of through the router, so nothing has put it
    // into the client's table yet; remember() does that below.
    auto summary = calls::call_unary<protocol::v2::rpc::SessionService::OpenSession>(
        client_->channel, prepared(request));
    // A fatal assertion leaves this helper but not the test that called it. The test then runs on
    // without a cached session, and cached_session() throws from at(), so the first failure
    // reported is the one to read.
    ASSERT_TRUE(summary) << summary.error().message;
    ASSERT_EQ(summary->page_count, static_cast<std::uint32_t>(pages));
    remember(*summary);
  }

  void remember(const protocol::v2::SessionSummary& summary) {
    ASSERT_EQ(summary.session_id, kSession);
    ASSERT_EQ(summary.artifact_revision_id, kRevision);
    // Writers take the table's lock exclusively and readers share it, because a route may be
    // running on another thread while the test looks at the table.
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.insert_or_assign(summary.session_id, summary);
  }

  // Returns a copy made while the shared lock is held, so a test can keep a session from before a
  // request and compare it with the state afterwards. It throws if the session was never
  // remembered.
  protocol::v2::SessionSummary cached_session() const {
    std::shared_lock lock{client_->session_cache->lock};
    return client_->session_cache->sessions.at(std::string(kSession));
  }

  // Takes the part of the path after the session id, such as "pages/commit", and always asks for
  // kSession. Without a body argument the request has none, which differs from an empty JSON
  // object.
  RouteAnswer route(std::string_view verb, std::string_view rest,
                    std::optional<std::string_view> body = std::nullopt) {
    return session_route(*client_, kSession, verb, rest, body);
  }

  // The requests of the calls to the method at `path` so far, in order, as protobuf JSON.
  std::vector<json> requests_of(std::string_view path) const {
    std::vector<json> out;
    for (const auto& call : logged_calls()) {
      // A call logged without a request adds a null value instead of being skipped, so the size of
      // the list still equals the number of calls and positions still match their order.
      if (call["method"] == path) out.push_back(call.value("request", json()));
    }
    return out;
  }

  json last_request_of(std::string_view path) const {
    const auto requests = requests_of(path);
    return requests.empty() ? json() : requests.back();
  }
};

// Calls the page router directly with ready-made path segments. The rows cover a wrong verb, a
// verb or segment in the wrong letter case, missing segments and extra ones. An empty last segment
// counts as a segment too, so "pages", "bookmarks", "" is not the bookmarks route.
TEST_F(PageRoutes, AnythingButTheEightRoutesIsNotFoundAndSendsNothing) {
  connect_with_session();
  // Opening the session has already been logged, so the check compares with this count instead of
  // with zero.
  const std::size_t calls_before = logged_calls().size();
  const base::JsonValue body = base::JsonValue::object();
  const QueryMap query;
  protocol::v2::SnapshotRef snapshot{.session_id = std::string(kSession),
                                     .artifact_revision_id = std::string(kRevision)};
  const protocol::v2::OperationContext context{.request_id = "r", .snapshot = snapshot};
  struct Case {
    std::string_view method;
    std::vector<std::string_view> rest;
  };
  const Case cases[] = {
      {"GET", {"pages", "preview"}},
      {"POST", {"pages", "bookmarks"}},
      {"post", {"pages", "commit"}},
      {"Post", {"pages", "history"}},
      {"PUT", {"pages", "output"}},
      {"DELETE", {"pages", "merge", "remove"}},
      {"POST", {"pages", "commit", "x"}},
      {"POST", {"pages", "merge"}},
      {"POST", {"pages"}},
      {"POST", {"pages", ""}},
      {"POST", {"pages", "Preview"}},
      {"POST", {"page", "preview"}},
      {"POST", {"pages", "merge", "Output"}},
      {"POST", {"pages", "merge", "output", ""}},
      {"POST", {"pages", "merges", "import"}},
      {"GET", {"pages", "bookmarks", ""}},
      {"GET", {"pages", "merge", "output"}},
      {"GET", {}},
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
    EXPECT_EQ(error_of(route_page_requests(*client_, route, context)), "sidecar_rpc_not_found")
        << c.method << " " << c.rest.size();
  }
  EXPECT_EQ(logged_calls().size(), calls_before);
}

// Runs the eight routes in one session, and the order of the rows matters: the preview and the
// commit are sent at revision-1-1, the commit reply moves the session to revision-1-2, the history
// request therefore carries revision-1-2, and its reply moves the session back to revision-1-1 for
// the remaining rows.
TEST_F(PageRoutes, EachRouteSendsItsRequestAndAnswersItsReplyAsCompactJson) {
  connect_with_session(
      method(kPreview, {reply(kPreviewReply)}) + ", " +
      method(kCommit, {reply(R"({"canUndo": true, "canRedo": false, "artifactRevisionId":
          "revision-1-2", "modelRevision": 2, "fileSize": 120})")}) +
      ", " + method(kHistory, {reply(R"({"canUndo": false, "canRedo": true, "artifactRevisionId":
          "revision-1-1", "modelRevision": 3, "fileSize": 100, "pageCount": 2,
          "restoredAction": "rotate"})")}) +
      ", " + method(kBookmarks, {reply(R"({"levels": {"items": [{"level": 1, "boundaryCount": 2,
                 "outputCount": 3}]}})")}) +
      ", " + method(kOutput, {reply(kOutputReply)}) + ", " +
      method(kImport, {reply(R"({"sources": {"items": [{"sourceId": "source-1", "name": "a.pdf",
          "pageCount": 3, "fileSize": 900}]}, "skippedDuplicates": {"items": ["/d/a.pdf"]}})")}) +
      ", " + method(kRemove, {reply(R"({"status": "removed"})")}) + ", " +
      method(kMerge, {reply(R"({"operation": "merge", "verificationStatus": "pass"})")}));
  struct Case {
    std::string_view verb;
    std::string_view rest;
    std::string_view body;
    std::string_view path;
    std::string_view request;  // without its context
    std::string_view answer;
  };
  // Answers are compared as exact text, so key order and spacing count. Empty lists in a reply
  // come out as [], even when the reply leaves the list out, as the merge reply does with
  // "outputs". In requests, page lists keep their order and their duplicates: [3, 1, 3] is sent as
  // [3, 1, 3]. The "case" member inside "command" names the variant of the command the body was
  // converted to.
  const Case cases[] = {
      {"POST", "pages/preview", R"({"operation": "rotate", "pages": [2, 1], "degrees": 90})",
       kPreview,
       R"({"command": {"case5": {"operation": "rotate", "pages": {"items": [2, 1]},
           "degrees": 90}}})",
       R"({"adaptations":[],"candidateArtifactRevisionId":"revision-1-2","fileSize":120,)"
       R"("previewId":"preview-1","schemaVersion":2,"verificationIssues":[],)"
       R"("verificationStatus":"pass"})"},
      {"POST", "pages/commit", R"({"previewId": "preview-1"})", kCommit,
       R"({"command": {"previewId": "preview-1"}})",
       R"({"artifactRevisionId":"revision-1-2","canRedo":false,"canUndo":true,"fileSize":120,)"
       R"("modelRevision":2})"},
      {"POST", "pages/history", R"({"action": "undo", "requestId": "history-1"})", kHistory,
       R"({"action": "undo"})",
       R"({"artifactRevisionId":"revision-1-1","canRedo":true,"canUndo":false,"fileSize":100,)"
       R"("modelRevision":3,"pageCount":2,"restoredAction":"rotate"})"},
      {"GET", "pages/bookmarks", "{}", kBookmarks, "{}",
       R"({"levels":[{"boundaryCount":2,"level":1,"outputCount":3}]})"},
      {"POST", "pages/output", R"({"operation": "extract", "pages": [3, 1, 3]})", kOutput,
       R"({"command": {"case1": {"operation": "extract", "pages": {"items": [3, 1, 3]}}}})",
       R"({"operation":"extract","outputs":[{"endPage":2,"fileSize":50,"outputId":"output-1",)"
       R"("pageCount":2,"startPage":1}],"verificationStatus":"pass"})"},
      {"POST", "pages/merge/import", R"({"pdfPaths": ["/d/a.pdf"], "reset": true})", kImport,
       R"({"authorizedPdfPaths": ["/d/a.pdf"], "reset": true})",
       R"({"skippedDuplicates":["/d/a.pdf"],"sources":[{"fileSize":900,"name":"a.pdf",)"
       R"("pageCount":3,"sourceId":"source-1"}]})"},
      {"POST", "pages/merge/remove", R"({"sourceId": "source-1"})", kRemove,
       R"({"sourceId": "source-1"})", R"({"status":"removed"})"},
      {"POST", "pages/merge/output", R"({"sourceIds": ["source-1"]})", kMerge,
       R"({"sourceIds": {"sourceIds": ["source-1"]}})",
       R"({"operation":"merge","outputs":[],"verificationStatus":"pass"})"},
  };
  for (const Case& c : cases) {
    // Read before the request goes out, because the commit and history replies change it. The
    // snapshot sent must name the revision the session had at that moment.
    const std::string revision = cached_session().artifact_revision_id;
    EXPECT_EQ(text_of(route(c.verb, c.rest, c.body)), c.answer) << c.rest;
    json request = last_request_of(c.path);
    const json snapshot = {{"sessionId", kSession}, {"artifactRevisionId", revision}};
    // The bookmark request carries its snapshot directly and has no context, hence no request id.
    // It is compared whole here, and the row's own request text is not used.
    if (c.path == kBookmarks) {
      EXPECT_EQ(request, json({{"snapshot", snapshot}}));
      continue;
    }
    const json context = request["context"];
    // The context holds a request id that the table cannot predict, so it is taken out and checked
    // separately, and the rest can be compared exactly.
    request.erase("context");
    EXPECT_EQ(request, json::parse(c.request)) << c.rest;
    EXPECT_EQ(context["snapshot"], snapshot) << c.rest;
    // The history body supplies its own id, "history-1", which must be passed on, so nine
    // characters are expected. The other routes make an id of 32 characters themselves.
    EXPECT_EQ(context["requestId"].get<std::string>().size(),
              c.path == kHistory ? std::string("history-1").size() : 32u)
        << c.rest;
    if (c.path == kCommit) {
      // The commit moved the session to the revision its reply names.
      const auto session = cached_session();
      EXPECT_EQ(session.artifact_revision_id, "revision-1-2");
      EXPECT_EQ(session.model_revision, 2u);
      EXPECT_EQ(session.file_size, 120u);
    }
  }
  // The preview is stored under session and preview id together, with the revision it was made
  // from and the one it would lead to. It can still be found after the commit and the undo that
  // followed it.
  const auto preview = client_->preview_cache->find({std::string(kSession), "preview-1"});
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->base_revision_id, kRevision);
  EXPECT_EQ(preview->candidate_revision_id, "revision-1-2");
  // This count comes from the history reply; the commit reply carries none.
  EXPECT_EQ(cached_session().page_count, 2u);
  EXPECT_EQ(calls_of(kGetOperation), 0u);
}

// Two ways of reading a body give two error codes: a body converted whole to a command fails as an
// invalid payload, while a body whose members are picked out singly fails as an invalid request.
// Preview and output have good replies scripted, so a body let through by mistake would show up as
// a success and as an extra call.
TEST_F(PageRoutes, BodiesTheRouteRefusesSendNothing) {
  connect_with_session(method(kPreview, {reply(kPreviewReply)}) + ", " +
                       method(kOutput, {reply(kOutputReply)}));
  struct Case {
    std::string_view rest;
    std::string_view body;
    std::string_view code;
  };
  constexpr std::string_view kPayloadInvalid = "sidecar_protocol_payload_invalid";
  constexpr std::string_view kRequestInvalid = "sidecar_request_invalid";
  // Page numbers and counts are unsigned 32-bit values, so 4294967296, which is 2 to the power of
  // 32, is the first one refused. In a merge selection 2.0 is refused as well, although its value
  // is whole. A "pages" member that is null still decides the kind of selection: the valid
  // "sources" beside it is not tried instead.
  const Case cases[] = {
      // Bodies converted whole: every key declared by the command, every rule of its schema.
      {"pages/preview", R"({"operation": "rotate", "pages": [1], "degrees": 180})",
       kPayloadInvalid},
      {"pages/preview", R"({"operation": "rotate", "pages": [1], "degrees": 90, "x": 1})",
       kPayloadInvalid},
      {"pages/preview", R"({"operation": "delete", "pages": [1], "requestId": "r-1"})",
       kPayloadInvalid},
      {"pages/preview", R"({"operation": "delete", "pages": [4294967296]})", kPayloadInvalid},
      {"pages/preview", R"({"operation": "delete"})", kPayloadInvalid},
      {"pages/commit", R"({"acceptWarnings": true})", kPayloadInvalid},
      {"pages/commit", R"({"previewId": "p", "requestId": "r-1"})", kPayloadInvalid},
      {"pages/commit", R"({"previewId": "p", "expectedRevision": "revision-1-1"})",
       kPayloadInvalid},
      {"pages/output", R"({"operation": "split", "mode": "every_page", "pagesPerFile": 2})",
       kPayloadInvalid},
      {"pages/output",
       R"({"operation": "split", "mode": "fixed_count", "pagesPerFile": 4294967296})",
       kPayloadInvalid},
      {"pages/output", R"({"operation": "split", "mode": "bookmarks", "bookmarkLevel": -1})",
       kPayloadInvalid},
      {"pages/output", R"({"operation": "split", "mode": "bookmarks", "bookmarkLevel": 1.5})",
       kPayloadInvalid},
      {"pages/output", R"({"operation": "extract", "pages": [1], "requestId": "r-1"})",
       kPayloadInvalid},
      {"pages/output", "[]", kPayloadInvalid},
      // Members read one by one: their JSON type is all that is checked.
      {"pages/history", R"({"action": null})", kRequestInvalid},
      {"pages/history", R"({"action": 1})", kRequestInvalid},
      {"pages/history", R"({"action": true})", kRequestInvalid},
      {"pages/history", R"({"action": ["undo"]})", kRequestInvalid},
      {"pages/history", R"({"action": {}})", kRequestInvalid},
      {"pages/history", R"({"requestId": "r-1"})", kRequestInvalid},
      {"pages/history", R"(["undo"])", kRequestInvalid},
      {"pages/history", R"("undo")", kRequestInvalid},
      {"pages/merge/import", R"({"pdfPaths": ["/d/a.pdf", 1], "reset": true})", kRequestInvalid},
      {"pages/merge/import", R"({"pdfPaths": "/d/a.pdf"})", kRequestInvalid},
      {"pages/merge/import", R"({"reset": true})", kRequestInvalid},
      {"pages/merge/remove", R"({"sourceId": 7})", kRequestInvalid},
      {"pages/merge/remove", "{}", kRequestInvalid},
      // The selection of a merged output: the first of "pages", "sources", "sourceIds" decides.
      {"pages/merge/output", R"({"pages": null, "sources": [{"sourceId": "s", "pages": [1]}]})",
       kRequestInvalid},
      {"pages/merge/output", R"({"pages": [{"sourceId": "s", "page": -1}]})", kRequestInvalid},
      {"pages/merge/output", R"({"pages": [{"sourceId": 1, "page": 1}]})", kRequestInvalid},
      {"pages/merge/output", R"({"pages": [{"sourceId": "s"}], "sourceIds": []})", kRequestInvalid},
      {"pages/merge/output", R"({"sources": [{"sourceId": "s", "pages": [4294967296]}]})",
       kRequestInvalid},
      {"pages/merge/output", R"({"sources": [{"sourceId": "s", "pages": [-1]}]})", kRequestInvalid},
      {"pages/merge/output", R"({"sources": [{"sourceId": "s", "pages": [1.5]}]})",
       kRequestInvalid},
      {"pages/merge/output", R"({"sources": [{"sourceId": "s", "pages": [2.0]}]})",
       kRequestInvalid},
      {"pages/merge/output", R"({"sources": {"sourceId": "s", "pages": [1]}})", kRequestInvalid},
      {"pages/merge/output", R"({"sourceIds": ["s", 1]})", kRequestInvalid},
      {"pages/merge/output", R"({"sourceIds": null})", kRequestInvalid},
      {"pages/merge/output", "{}", kRequestInvalid},
      {"pages/merge/output", R"([{"sourceIds": []}])", kRequestInvalid},
  };
  const std::size_t calls_before = logged_calls().size();
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(route("POST", c.rest, c.body)), c.code) << c.rest << " " << c.body;
  }
  EXPECT_EQ(logged_calls().size(), calls_before);
}

// The counterpart of the refused bodies: input that looks doubtful but has the right JSON types
// goes to the engine unchanged, and judging it is left to the engine.
TEST_F(PageRoutes, MembersReadOneByOnePassOnAsTheBodyGivesThem) {
  constexpr std::string_view kOutputOk = R"({"operation": "x", "verificationStatus": "pass"})";
  // These replies give no number of calls, so one entry answers every case of its method, for
  // example the four imports. The history reply names revision-1-1 again, so the session stays at
  // the revision it was opened with.
  connect_with_session(
      method(kHistory, {reply(R"({"canUndo": false, "canRedo": false,
                           "artifactRevisionId": "revision-1-1", "modelRevision": 1,
                           "fileSize": 1, "pageCount": 1, "restoredAction": "delete"})")}) +
      ", " + method(kImport, {reply(R"({"sources": {}, "skippedDuplicates": {}})")}) + ", " +
      method(kRemove, {reply(R"({"status": "removed"})")}) + ", " +
      method(kMerge, {reply(kOutputOk)}) + ", " + method(kOutput, {reply(kOutputOk)}));
  struct Case {
    std::string_view rest;
    std::string_view body;
    std::string_view path;
    std::string_view request;  // without its context
  };
  // For "reset" only the JSON value true counts: "true", 1 and null are sent as false, which
  // protobuf JSON leaves out. Members the route does not know are ignored, and so is "sourceIds":
  // 1 once "sources" has decided the selection. 4294967295 is the largest page number that fits in
  // 32 bits. The target size 8589934592 needs 64 bits, and protobuf JSON writes such numbers as
  // strings.
  const Case cases[] = {
      {"pages/history", R"({"action": "redo", "expectedRevision": "revision-1-1"})", kHistory,
       R"({"action": "redo"})"},
      // An empty string is sent as it is: protobuf JSON leaves the empty field out.
      {"pages/history", R"({"action": ""})", kHistory, "{}"},
      {"pages/merge/import", R"({"pdfPaths": [], "reset": true})", kImport, R"({"reset": true})"},
      {"pages/merge/import", R"({"pdfPaths": ["/d/a.pdf", "", "/d/a.pdf"], "reset": "true"})",
       kImport, R"({"authorizedPdfPaths": ["/d/a.pdf", "", "/d/a.pdf"]})"},
      {"pages/merge/import", R"({"pdfPaths": [], "reset": 1})", kImport, "{}"},
      {"pages/merge/import", R"({"pdfPaths": [], "reset": null})", kImport, "{}"},
      {"pages/merge/remove", R"({"sourceId": "", "other": 1})", kRemove, "{}"},
      // An empty list still names its kind of selection.
      {"pages/merge/output", R"({"pages": [], "sourceIds": ["s"]})", kMerge, R"({"pages": {}})"},
      {"pages/merge/output", R"({"sourceIds": []})", kMerge, R"({"sourceIds": {}})"},
      {"pages/merge/output", R"({"pages": [{"sourceId": "", "page": 0, "x": 1}, {"sourceId": "b",
          "page": 4294967295}]})",
       kMerge, R"({"pages": {"pages": [{}, {"sourceId": "b", "page": 4294967295}]}})"},
      {"pages/merge/output", R"({"sources": [{"sourceId": "s", "pages": [0, 4294967295, 0]},
          {"sourceId": "t", "pages": []}], "sourceIds": 1})",
       kMerge, R"({"sources": {"sources": [{"sourceId": "s", "pages": [0, 4294967295, 0]},
          {"sourceId": "t"}]}})"},
      {"pages/output", R"({"operation": "split", "mode": "every_page"})", kOutput,
       R"({"command": {"case3": {"operation": "split", "mode": "every_page"}}})"},
      {"pages/output",
       R"({"operation": "split", "mode": "target_size", "targetBytes": 8589934592})", kOutput,
       R"({"command": {"case6": {"operation": "split", "mode": "target_size",
           "targetBytes": "8589934592"}}})"},
      // A required list that is empty is still sent, as an empty list.
      {"pages/output", R"({"operation": "extract", "pages": []})", kOutput,
       R"({"command": {"case1": {"operation": "extract", "pages": {}}}})"},
  };
  for (const Case& c : cases) {
    // Just the success of the route matters here; the answer's text is not compared. Stopping at a
    // failure keeps the next lines from reading the request of an earlier case.
    ASSERT_TRUE(route("POST", c.rest, c.body)) << c.rest << " " << c.body;
    json request = last_request_of(c.path);
    request.erase("context");
    EXPECT_EQ(request, json::parse(c.request)) << c.rest << " " << c.body;
  }
}

// Against the engine's own page model, with nothing scripted: each reply moves what the client
// knows of the session as far as the reply says.
TEST_F(PageRoutes, PreviewCommitUndoAndRedoMoveTheCachedSessionAsTheRepliesSay) {
  connect_with_document(3);
  // A copy of the state before any change; the file size after the undo is compared with it.
  const auto opened = cached_session();

  const json previewed =
      json_of(route("POST", "pages/preview", R"({"operation": "delete", "pages": [2]})"));
  ASSERT_TRUE(previewed.is_object());
  EXPECT_EQ(cached_session().artifact_revision_id, kRevision) << "a preview moves nothing";
  // A preview is recorded beside the session, not in it: the cache ties the candidate revision to
  // the revision the preview started from.
  const auto candidate = client_->preview_cache->find(
      {std::string(kSession), previewed["previewId"].get<std::string>()});
  ASSERT_TRUE(candidate);
  EXPECT_EQ(candidate->base_revision_id, kRevision);
  EXPECT_EQ(candidate->candidate_revision_id, previewed["candidateArtifactRevisionId"]);

  // The commit names the preview by the id the engine has just returned, so this step depends on
  // the one before it.
  const json committed =
      json_of(route("POST", "pages/commit", json({{"previewId", previewed["previewId"]}}).dump()));
  ASSERT_TRUE(committed.is_object());
  auto session = cached_session();
  EXPECT_NE(committed["artifactRevisionId"], kRevision);
  EXPECT_EQ(session.artifact_revision_id, committed["artifactRevisionId"]);
  EXPECT_EQ(session.model_revision, committed["modelRevision"]);
  EXPECT_EQ(session.file_size, committed["fileSize"]);
  // The size announced by the preview is the size the committed file really has.
  EXPECT_EQ(committed["fileSize"], previewed["fileSize"]);

  // Undo brings back the old artifact revision id, while the model revision is whatever the reply
  // says. The two are therefore checked separately, and a returning artifact id does not mean a
  // returning model revision.
  const json undone = json_of(route("POST", "pages/history", R"({"action": "undo"})"));
  ASSERT_TRUE(undone.is_object());
  EXPECT_EQ(undone["restoredAction"], "delete");
  EXPECT_EQ(undone["artifactRevisionId"], kRevision);
  session = cached_session();
  EXPECT_EQ(session.artifact_revision_id, kRevision);
  EXPECT_EQ(session.model_revision, undone["modelRevision"]);
  EXPECT_EQ(session.file_size, opened.file_size);
  EXPECT_EQ(session.page_count, 3u);

  // Redo returns to the artifact revision the commit made. The page count falls from 3 to 2 again,
  // because page 2 was deleted, and it is taken from the reply.
  const json redone = json_of(route("POST", "pages/history", R"({"action": "redo"})"));
  ASSERT_TRUE(redone.is_object());
  session = cached_session();
  EXPECT_EQ(session.artifact_revision_id, committed["artifactRevisionId"]);
  EXPECT_EQ(session.model_revision, redone["modelRevision"]);
  EXPECT_EQ(session.file_size, committed["fileSize"]);
  EXPECT_EQ(session.page_count, 2u);
  EXPECT_EQ(calls_of(kGetOperation), 0u);
}

// One engine plays every case in turn: the calls of each method take its script entries in order,
// and an entry that only counts a call leaves it to the engine. The engine's own receipts answer
// the look-ups, except where a case needs a receipt that is still running.
TEST_F(PageRoutes, ALostReplyOfAPageChangeIsLookedUpAndSentOnceMore) {
  // An entry that uses up one call without changing it: the engine does its normal work with no
  // delay. It keeps the later entries lined up with the calls they are meant for.
  const std::string own = entry(R"("delayMs": 0)", 1);
  // The preview entries cover seven calls: two for the first request, two for the second, and one
  // for each of the last three. The look-ups go to the engine first, then meet the running receipt
  // twice, and go to the engine again once the script is used up. In gRPC's numbering 14 is
  // unavailable, 4 deadline exceeded, 13 internal, 3 invalid argument and 8 resource exhausted.
  connect_with_document(
      2, method(kPreview, {entry(R"("loseReply": "unavailable")", 1), own,  // completed, sent again
                           entry(R"("loseReply": "unavailable")", 1),
                           entry(R"("loseReply": "deadline-exceeded")", 1),  // running, lost twice
                           entry(R"("loseReply": "internal")", 1),  // failed with its detail
                           failing(3), failing(8)}) +               // no look-up at all
             ", " +
             method(kGetOperation, {own, receipt("OPERATION_RUNNING", 2)}) + ", " +
             method(kHistory, {entry(R"("loseReply": "unavailable")", 1)}));
  constexpr std::string_view kRotate = R"({"operation": "rotate", "pages": [1], "degrees": 90})";

  // 14, then a receipt COMPLETED: the identical request is sent once more, and the engine answers
  // it from the operation it already carried out.
  const json answered = json_of(route("POST", "pages/preview", kRotate));
  EXPECT_EQ(answered["previewId"], "preview-1");
  auto sent = requests_of(kPreview);
  ASSERT_EQ(sent.size(), 2u);
  // Equality covers the context too, so the second send repeats the request id. That id is what
  // ties the repeat to the operation already carried out; a fresh one would ask for a new
  // operation.
  EXPECT_EQ(sent[0], sent[1]);
  EXPECT_EQ(calls_of(kGetOperation), 1u);

  // 14, receipt RUNNING, the second send fails with 4: the lost-reply text of the last failure.
  const auto lost = route("POST", "pages/preview", kRotate);
  sent = requests_of(kPreview);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], sent[3]);
  // The text is built from the second failure: status 4 and the timeout reason, not the 14 of the
  // first send. The outcome "running" comes from the receipt.
  EXPECT_EQ(error_of(lost),
            "sidecar_operation_response_lost:reason_code=sidecar_response_timeout:"
            "request_id=" +
                sent[3]["context"]["requestId"].get<std::string>() +
                ":outcome=running:rpc_status=4");
  // One look-up from the first request and two from this one.
  EXPECT_EQ(calls_of(kGetOperation), 3u);

  // 13 for an operation the engine refused: its receipt's detail is the answer, with no second
  // send.
  const auto refused =
      route("POST", "pages/preview", R"({"operation": "rotate", "pages": [9], "degrees": 90})");
  EXPECT_EQ(error_of(refused),
            "editor_page_out_of_range:affected_page_numbers=9:request_id=" +
                last_request_of(kPreview)["context"]["requestId"].get<std::string>() +
                ":field=command.pages");
  // Two sends for each of the first two requests and one for this, which makes five. The look-ups
  // rise from three to five although nothing is sent again.
  EXPECT_EQ(requests_of(kPreview).size(), 5u);
  EXPECT_EQ(calls_of(kGetOperation), 5u);

  // Codes that cannot hide a lost reply are answered at once.
  EXPECT_EQ(error_of(route("POST", "pages/preview", kRotate)), "sidecar_transport_outcome_unknown");
  EXPECT_EQ(error_of(route("POST", "pages/preview", kRotate)), "sidecar_resource_exhausted");
  EXPECT_EQ(requests_of(kPreview).size(), 7u);
  EXPECT_EQ(calls_of(kGetOperation), 5u);

  // An empty request id names no operation: nothing to look up.
  EXPECT_EQ(error_of(route("POST", "pages/history", R"({"action": "undo", "requestId": ""})")),
            "sidecar_transport_outcome_unknown");
  EXPECT_EQ(requests_of(kHistory).size(), 1u);
  EXPECT_EQ(calls_of(kGetOperation), 5u);
  // Nothing of a failed route was recorded.
  EXPECT_EQ(cached_session().artifact_revision_id, kRevision);
}

TEST_F(PageRoutes, TheBookmarkSummaryIsAReadThatIsNeverLookedUpAndCanBeStale) {
  // The receipt is there so that a look-up would succeed and be counted. With none made, both
  // failures have to come straight from the bookmark call.
  connect_with_session(method(kBookmarks, {failing(14), failing(4), reply(R"({"levels": {}})")}) +
                       ", " + method(kGetOperation, {receipt("OPERATION_COMPLETED", 0)}));
  EXPECT_EQ(error_of(route("GET", "pages/bookmarks")), "sidecar_transport_outcome_unknown");
  EXPECT_EQ(error_of(route("GET", "pages/bookmarks")), "sidecar_response_timeout");
  EXPECT_EQ(calls_of(kBookmarks), 2u);
  EXPECT_EQ(calls_of(kGetOperation), 0u);

  EXPECT_EQ(text_of(route("GET", "pages/bookmarks")), R"({"levels":[]})");
  // The session has moved on from the revision this request expects, and the summary names no
  // revision of its own.
  EXPECT_EQ(error_of(route("GET", "pages/bookmarks", R"({"expectedRevision": "revision-1-0"})")),
            "editor_response_stale");
  // The snapshot sent names the revision the body expects, not the one in the client's table.
  EXPECT_EQ(requests_of(kBookmarks).back()["snapshot"]["artifactRevisionId"], "revision-1-0");
}

TEST_F(PageRoutes, AReplyLargerThanFourMebibytesFailsTheCallWithoutALookUp) {
  // Two replies on either side of the limit: 4194304 bytes, which is 4 times 1024 times 1024, is
  // still accepted, and one byte more is not.
  connect_with_session(
      method(
          kOutput,
          {entry(R"("reply": )" + std::string(kOutputReply) + R"(, "replyBytes": 4194304)", 1),
           entry(R"("reply": )" + std::string(kOutputReply) + R"(, "replyBytes": 4194305)", 1)}) +
      ", " + method(kGetOperation, {receipt("OPERATION_COMPLETED", 0)}));
  constexpr std::string_view kExtract = R"({"operation": "extract", "pages": [1]})";
  const auto largest = route("POST", "pages/output", kExtract);
  ASSERT_TRUE(largest) << largest.error().code;
  EXPECT_EQ(json::parse(std::get<JsonReply>(*largest).text)["outputs"][0]["outputId"], "output-1");
  EXPECT_EQ(error_of(route("POST", "pages/output", kExtract)),
            "sidecar_reply_too_large:detail_limit_bytes=4194304");
  // One call for each request: a reply that is too large is not asked for again, even though a
  // completed receipt is waiting.
  EXPECT_EQ(calls_of(kOutput), 2u);
  EXPECT_EQ(calls_of(kGetOperation), 0u);
}

TEST_F(PageRoutes, AHistoryReplyOutsideItsSchemaIsRefused) {
  // The members the three replies share. "canRedo" and "restoredAction" are left out because they
  // are what the replies vary.
  const std::string fields = R"("canUndo": true, "artifactRevisionId": "revision-1-5",
      "modelRevision": 5, "fileSize": 10, "pageCount": 1)";
  // The first reply is complete but names an action outside the schema. The second has an allowed
  // action but lacks "canRedo", which is not read as false. The third adds that one member to the
  // second and passes, which shows that its absence was the reason for the refusal.
  connect_with_session(method(
      kHistory,
      {reply(R"({"canRedo": false, "restoredAction": "crop", )" + fields + "}", 1),
       reply(R"({"restoredAction": "unknown_replace", )" + fields + "}", 1),
       reply(R"({"canRedo": false, "restoredAction": "unknown_replace", )" + fields + "}", 1)}));
  constexpr std::string_view kUndo = R"({"action": "undo"})";
  EXPECT_EQ(error_of(route("POST", "pages/history", kUndo)), "sidecar_protocol_payload_invalid");
  EXPECT_EQ(error_of(route("POST", "pages/history", kUndo)), "sidecar_protocol_payload_invalid");
  // Checked between the refusals and the good reply: a refused reply must not move the session,
  // though both named revision-1-5.
  EXPECT_EQ(cached_session().artifact_revision_id, kRevision);
  EXPECT_TRUE(route("POST", "pages/history", kUndo));
  EXPECT_EQ(cached_session().artifact_revision_id, "revision-1-5");
}

// A preview is made against the revision its request expects; when a commit moves the session
// on while the preview runs, its answer belongs to a revision the session no longer has.
TEST_F(PageRoutes, APreviewAnsweredAfterAConcurrentCommitIsStale) {
  // The delay of 800 ms is the time the commit has to finish while the preview is still
  // unanswered. The order of the whole test rests on it.
  connect_with_session(
      method(kPreview, {entry(R"("delayMs": 800, "reply": )" + std::string(kPreviewReply))}) +
      ", " + method(kCommit, {reply(R"({"canUndo": true, "canRedo": false, "artifactRevisionId":
          "revision-1-2", "modelRevision": 2, "fileSize": 120})")}));
  // route() blocks until its answer is there, so the preview needs a thread of its own. With a
  // deferred launch it would not start before get(), after the commit, and nothing would overlap.
  auto preview = std::async(std::launch::async, [&] {
    return route("POST", "pages/preview", R"({"operation": "delete", "pages": [1]})");
  });
  // Once the engine has logged the call, the preview has been sent with revision-1-1. Without this
  // wait the commit could come first, and the preview would start from the new revision and not be
  // stale.
  wait_for_call_of(kPreview);
  ASSERT_TRUE(route("POST", "pages/commit", R"({"previewId": "preview-0"})"));
  EXPECT_EQ(error_of(preview.get()), "editor_response_stale");
  // The stale answer is dropped completely: its preview id is not recorded, and the session stays
  // where the commit put it.
  EXPECT_FALSE(client_->preview_cache->find({std::string(kSession), "preview-1"}));
  EXPECT_EQ(cached_session().artifact_revision_id, "revision-1-2");
}

TEST_F(PageRoutes, ASidecarReplacedWhileAPreviewRunsEndsItWithInstanceChanged) {
  connect_with_session(
      method(kPreview, {entry(R"("delayMs": 500, "reply": )" + std::string(kPreviewReply))}));
  auto preview = std::async(std::launch::async, [&] {
    return route("POST", "pages/preview", R"({"operation": "insert_blank", "afterPage": 0})");
  });
  // The counter has to change after the call has gone out and before its reply comes back, so the
  // test waits for the call and then has the 500 ms of the scripted delay.
  wait_for_call_of(kPreview);
  // Raising the instance counter makes the client believe its sidecar was replaced, although the
  // same engine goes on running and still sends its reply.
  client_->instance_counter->fetch_add(1);
  EXPECT_EQ(error_of(preview.get()), "sidecar_instance_changed");
  // The counter is put back only after get() has returned. Any earlier, and the preview could find
  // the old number again and accept the reply.
  client_->instance_counter->fetch_sub(1);
  EXPECT_FALSE(client_->preview_cache->find({std::string(kSession), "preview-1"}));
}

}  // namespace
}  // namespace wendle::editor::router::page_routes_test
