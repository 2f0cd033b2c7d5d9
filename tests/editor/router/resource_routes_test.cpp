// The session resource routes through route_sidecar_request against the real stand-in engine: the
// session summary, the document's bytes by range, the resource reads and what each sends for its
// path, query and body (read back from the engine's call log), the stream faults each route meets
// with their exact codes and the byte budget whole afterwards, previews read under the snapshot
// they were made on, and the image asset as a read that is never looked up.
#include "editor/router/routes/resource_routes.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

#include "base/sha256.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/editor/test_pdf.hpp"

// A namespace of its own: the test files are compiled several to a unit.
namespace wendle::editor::router::resource_routes_test {
namespace {

using wendle::editor::router::route_steps::open_session_route;
using wendle::editor::router::route_steps::session_route;

using route_answer_text::error_of;

using namespace std::chrono_literals;
using nlohmann::json;
using sidecar::test_support::ConnectedSidecarTest;

// These full method paths are used both as keys of the script given to connect and as the text
// compared with each logged call's "method", so they have to match the engine's spelling exactly.
constexpr std::string_view kReadArtifact = "/kelvor.sidecar.v2.ArtifactService/ReadArtifact";
constexpr std::string_view kReadResource = "/kelvor.sidecar.v2.ResourceService/ReadResource";
constexpr std::string_view kExtractImage = "/kelvor.sidecar.v2.ResourceService/ExtractSourceImage";
constexpr std::string_view kGetSession = "/kelvor.sidecar.v2.SessionService/GetSession";
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";
// Held in 64 bits so that byte sums stay exact: 300 * kMiB is 314,572,800, the length announced in
// the budget test's script.
constexpr std::uint64_t kMiB = 1024 * 1024;

// The stand-in's first session, and the document the tests open in it.
constexpr const char* kSession = "session-1";
// The revision a freshly opened session-1 stands at. Previews are remembered under it, and it
// still names their snapshot after a commit has moved the session on.
constexpr const char* kRevision = "revision-1-1";

// Gives a failed route as "error " plus its code, so that a failed comparison shows the code. An
// answer that succeeds but holds something other than a ByteReply makes std::get throw.
std::string bytes_text(const RouteAnswer& answer) {
  if (!answer) return "error " + answer.error().code;
  const auto& bytes = std::get<ByteReply>(*answer);
  return std::string(bytes.begin(), bytes.end());
}

// Each test opens session-1 first, with open_document for scripted streams or open_blank for the
// engine's own results; the other helpers then work on that client and session.
class ResourceRoutes : public ConnectedSidecarTest {
 protected:
  // Connects with `methods` scripted and opens session-1 on `document`, which the client then
  // knows at kRevision.
  void open_document(const std::string& document, const std::string& methods = {}) {
    // `methods` is the inside of a JSON object, path keys with their lists but no outer braces.
    // The script has to be given here, before the first call it bends.
    connect(methods);
    document_ = document;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the open route needs it. Binary mode keeps the bytes equal to document_.
    std::ofstream(dir_.path() / "doc.pdf", std::ios::binary) << document_;
    const auto opened = open_session_route(*client_, dir_.path() / "doc.pdf");
    // A fatal failure here returns from this helper only; the test body that called it runs on.
    ASSERT_TRUE(opened) << opened.error().code;
  }

  // A session on a real one-page PDF made by the engine, for the reads of its previews and outputs.
  void open_blank() {
    // Connects without a script and leaves document_ empty, so tests that start here compare with
    // sizes and headers from the engine's replies instead.
    connect();
    const base::JsonValue body = base::JsonValue::object();
    // Called directly because route() addresses paths below session-1, which this request has yet
    // to create.
    const auto opened = route_sidecar_request({.client = *client_,
                                               .method = "POST",
                                               .path = "/v1/editor/sessions/blank",
                                               .body = &body,
                                               .deadline = 10s});
    ASSERT_TRUE(opened) << opened.error().code;
  }

  // `rest` is what follows the session in the path; an empty one asks for the session itself. A
  // body or range left at nullopt is not sent.
  RouteAnswer route(std::string_view verb, std::string_view rest,
                    std::optional<std::string_view> body = std::nullopt,
                    std::optional<std::string_view> range = std::nullopt) {
    return session_route(*client_, kSession, verb, rest, body, range);
  }

  // Goes through the whole log and keeps the last match; null means no such call was logged. After
  // a refused route it still gives the request of an earlier call, so refusals are checked by
  // counting calls instead.
  json last_request_of(std::string_view path) const {
    json request;
    for (const auto& call : logged_calls())
      if (call["method"] == path) request = call.value("request", json());
    return request;
  }

  // False while a read holds part of the budget. The tests use it after a route to show that
  // everything was given back, and once as the sign that a running read has made its reservation.
  bool budget_is_whole() const {
    return client_->byte_budget->available() == client_->byte_budget->capacity();
  }

  // Records a preview as its route reply would, made on kRevision.
  void remember_preview(std::string preview_id, std::string candidate) {
    // The key is session and preview id; the value holds the revision and candidate that a later
    // preview read sends and checks the stream's metadata against.
    client_->preview_cache->remember(
        {std::string(kSession), std::move(preview_id)},
        {std::string(kSession), std::string(kRevision), std::move(candidate)});
  }

  // The bytes last opened by open_document, kept as the expected result of the document reads.
  std::string document_;
};

// A real one-page document of 1,000 bytes.
std::string thousand_bytes() { return test_pdf::make_test_pdf_of_size(1, 1000); }

TEST_F(ResourceRoutes, TheSessionSummaryIsTheSidecarsWithoutItsModelRevision) {
  open_document(thousand_bytes());
  const auto summary = route("GET", "");
  ASSERT_TRUE(summary) << summary.error().code;
  // The whole object is compared, so a model revision let through, or any other added member,
  // would fail here.
  EXPECT_EQ(json::parse(std::get<JsonReply>(*summary).text),
            (json{{"sessionId", "session-1"},
                  {"documentId", "document-1"},
                  {"artifactRevisionId", "revision-1-1"},
                  {"pageCount", 1},
                  {"fileSize", 1000}}));
  // Its own 15 s, not the request's 10 s.
  json get_session;
  // The whole call is kept because "deadlineMs" stands beside "request" in the log, where
  // last_request_of does not look.
  for (const auto& call : logged_calls())
    if (call["method"] == kGetSession) get_session = call;
  // Only a lower bound is tested, since some of the time is spent before the engine sees the call.
  // A deadline of 10 s could never show more than 10,000.
  EXPECT_GT(get_session["deadlineMs"].get<int>(), 10'000);

  {
    // The inner block releases the lock before the next route, which needs the same session table.
    std::unique_lock lock{client_->session_cache->lock};
    // Only the model revision changes; the artifact revision stays the same, so the stale answer
    // below comes from the model revision alone.
    client_->session_cache->sessions.at("session-1").model_revision = 5;
  }
  EXPECT_EQ(error_of(route("GET", "")), "editor_response_stale");
}

TEST_F(ResourceRoutes, TheDocumentIsReadWholeOrByItsRange) {
  open_document(thousand_bytes());
  EXPECT_EQ(bytes_text(route("GET", "pdf")), document_);
  // A read without a range sends the snapshot alone, with neither offset nor length.
  EXPECT_EQ(last_request_of(kReadArtifact),
            (json{{"snapshot", {{"sessionId", kSession}, {"artifactRevisionId", kRevision}}}}));

  struct Case {
    std::string_view range;
    json offset_and_length;
    std::string bytes;
  };
  // Both ends of a range are included: 100-199 gives offset 100 and length 199 - 100 + 1 = 100. An
  // open end sends no length. Offset 0 is missing from the last row because protobuf JSON leaves
  // out a zero, and the numbers are texts because it writes 64-bit integers as strings.
  const Case cases[] = {
      {"bytes=100-199", {{"offset", "100"}, {"length", "100"}}, document_.substr(100, 100)},
      {"bytes=100-", {{"offset", "100"}}, document_.substr(100)},
      {"bytes=0-999", {{"length", "1000"}}, document_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(bytes_text(route("GET", "pdf", std::nullopt, c.range)), c.bytes);
    json sent = last_request_of(kReadArtifact);
    sent.erase("snapshot");
    EXPECT_EQ(sent, c.offset_and_length);
  }
  EXPECT_EQ(error_of(route("GET", "pdf", std::nullopt, "bytes=5-4")), "sidecar_range_invalid");
  EXPECT_TRUE(budget_is_whole());
}

// A read to the end that the sidecar answers with fewer bytes than the rest of the document must
// not pass: without a digest test the cut document would look whole.
TEST_F(ResourceRoutes, AReadToTheEndRefusesMetadataAnnouncingLessThanTheRest) {
  // The announced length and the bytes sent agree at 999, so the stream is complete in itself;
  // only comparing it with the 1,000 bytes of the document shows the cut.
  const std::string cut =
      R"({"calls": 1, "stream": {"metadata": {"length": 999}, "stopAfterBytes": 999}})";
  // From offset 100 the rest is 1000 - 100 = 900 bytes, so 899 is one too few.
  const std::string cut_tail =
      R"({"calls": 1, "stream": {"metadata": {"length": 899}, "stopAfterBytes": 899}})";
  // Each entry serves one call, in this order: the whole read, the open range, the closed range.
  // The routes below have to keep that order.
  open_document(thousand_bytes(), "\"" + std::string(kReadArtifact) + "\": [" + cut + ", " +
                                      cut_tail + ", " + cut + "]");
  EXPECT_EQ(error_of(route("GET", "pdf")), "sidecar_bytes_identity_mismatch");
  EXPECT_EQ(error_of(route("GET", "pdf", std::nullopt, "bytes=100-")),
            "sidecar_bytes_identity_mismatch");
  // A range with an end may come back shorter, from the offset asked for.
  EXPECT_EQ(bytes_text(route("GET", "pdf", std::nullopt, "bytes=0-999")), document_.substr(0, 999));
  EXPECT_TRUE(budget_is_whole());
}

// Each row is one route read whose stream the engine bends as scripted for that call.
TEST_F(ResourceRoutes, EachStreamFaultEndsTheRouteWithItsCodeAndTheBudgetWhole) {
  // `entry` has to begin with its brace, because the code below inserts and cuts text right after
  // it.
  struct Case {
    std::string_view method;  // the stream the script bends
    std::string_view route;
    std::string entry;
    std::string_view code;
  };
  // Names a revision other than the one the session was opened at, with the right session id.
  const std::string wrong_snapshot =
      R"({"stream": {"metadata": {"snapshot": {"sessionId": "session-1", "artifactRevisionId": "revision-1-9"}}}})";
  // Rows of the same method are used up in the order they stand here. The row with 262,145-byte
  // chunks brings its own 300,000 bytes, since the usual 1,000 would never fill one such chunk.
  // The output route asks for no candidate, so metadata that names one is a mismatch, just as
  // candidate-9 is for a preview remembered with candidate-1.
  const Case cases[] = {
      {kReadResource, "page-outputs/output-1/pdf", R"({"stream": {"skipMetadata": true}})",
       "sidecar_bytes_metadata_missing"},
      {kReadArtifact, "pdf", R"({"stream": {"skipMetadata": true}})",
       "sidecar_bytes_metadata_missing"},
      {kReadResource, "page-outputs/output-1/pdf", R"({"stream": {"repeatMetadata": true}})",
       "sidecar_bytes_sequence_invalid"},
      {kReadArtifact, "pdf", R"({"stream": {"repeatMetadata": true}})",
       "sidecar_bytes_sequence_invalid"},
      {kReadResource, "page-outputs/output-1/pdf",
       R"({"resourceBytes": 300000, "stream": {"chunkBytes": 262145}})",
       "sidecar_bytes_sequence_invalid"},
      {kReadResource, "page-outputs/output-1/pdf", R"({"stream": {"stopAfterBytes": 999}})",
       "sidecar_bytes_incomplete"},
      {kReadArtifact, "pdf", R"({"stream": {"stopAfterBytes": 999}})", "sidecar_bytes_incomplete"},
      {kReadResource, "previews/preview-1/pdf",
       R"({"stream": {"metadata": {"candidateRevision": "candidate-9"}}})",
       "sidecar_bytes_identity_mismatch"},
      {kReadResource, "page-outputs/output-1/pdf",
       R"({"stream": {"metadata": {"candidateRevision": "candidate-1"}}})",
       "sidecar_bytes_identity_mismatch"},
      {kReadResource, "page-outputs/output-1/pdf", wrong_snapshot,
       "sidecar_bytes_identity_mismatch"},
      {kReadArtifact, "pdf", wrong_snapshot, "sidecar_bytes_identity_mismatch"},
      {kReadArtifact, "pdf", R"({"stream": {"metadata": {"noSnapshot": true}}})",
       "sidecar_bytes_identity_mismatch"},
      {kReadResource, "page-outputs/output-1/pdf", R"({"stream": {"upperCaseDigest": true}})",
       "sidecar_bytes_digest_mismatch"},
      {kReadArtifact, "pdf", R"({"stream": {"upperCaseDigest": true}})",
       "sidecar_bytes_digest_mismatch"},
  };
  // Collects one list per method, since the script names each path once. The keys are views of the
  // constants above, which outlive the map.
  std::map<std::string_view, std::string> entries;
  for (const Case& c : cases) {
    std::string entry = c.entry;
    // Resource reads get a size of 1,000 unless the row sets one, so that stopping after 999 falls
    // one byte short. Artifact reads need none: they send the opened document, itself 1,000 bytes.
    if (c.method == kReadResource && entry.find("resourceBytes") == std::string::npos)
      entry.insert(1, R"("resourceBytes": 1000, )");
    std::string& list = entries[c.method];
    // Replaces the entry's opening brace: {"stream": ...} becomes {"calls": 1, "stream": ...}, so
    // each fault bends a single call and the next row meets the next entry.
    list += (list.empty() ? R"({"calls": 1, )" : R"(, {"calls": 1, )") + entry.substr(1);
  }
  std::string methods;
  for (const auto& [path, list] : entries)
    methods += (methods.empty() ? "\"" : ", \"") + std::string(path) + "\": [" + list + "]";
  open_document(thousand_bytes(), methods);
  // Without this the preview row would be refused before any call, and its script entry would be
  // left for the row after it.
  remember_preview("preview-1", "candidate-1");

  // Has to run in the order the script was built. The budget is tested after every row, so a
  // reservation that is not given back shows at the row that caused it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.entry);
    EXPECT_EQ(error_of(route("GET", c.route)), c.code);
    EXPECT_TRUE(budget_is_whole());
  }
}

// One script entry covers both reads. Ten pieces of 100 bytes at 100 ms each keep the first read
// open for about a second, during which the second has to be refused.
TEST_F(ResourceRoutes, TwoLargeReadsAtOnceDoNotFitTheBudgetAndTheSecondFailsAtOnce) {
  // The first announces 300 MiB and sends 1,000 bytes slowly before it ends short.
  open_document(
      thousand_bytes(),
      "\"" + std::string(kReadResource) +
          R"(": [{"calls": 2, "resourceBytes": 1000, "stream": {"announcedLength": 314572800, "chunkBytes": 100, "pieceDelayMs": 100}}])");
  // The lambda uses the fixture by reference. Should an assertion end the test early, the future's
  // destructor still waits for the read to finish.
  auto first =
      std::async(std::launch::async, [&] { return route("GET", "page-outputs/output-1/pdf"); });
  // Waits up to 200 times 10 ms, two seconds, for the first read to reserve its bytes; if it never
  // does, the next assertion fails.
  for (int i = 0; i < 200 && budget_is_whole(); ++i) std::this_thread::sleep_for(10ms);
  // The reservation is for the full announced length, although at most 1,000 bytes ever arrive.
  ASSERT_EQ(client_->byte_budget->available(), client_->byte_budget->capacity() - 300 * kMiB);

  // Has to come before first.get(), while the first reservation is still held.
  EXPECT_EQ(error_of(route("GET", "page-outputs/output-2/pdf")),
            "sidecar_bytes_resource_exhausted");
  EXPECT_EQ(error_of(first.get()), "sidecar_bytes_incomplete");
  EXPECT_TRUE(budget_is_whole());
}

// What each read sends for its path, query and body, or the refusal that sends nothing.
TEST_F(ResourceRoutes, EachReadSendsItsBranchOrIsRefusedBeforeAnyCall) {
  // The entry has no call count and gives every resource read of this test 64 bytes.
  open_document(thousand_bytes(),
                "\"" + std::string(kReadResource) + R"(": [{"resourceBytes": 64}])");
  remember_preview("preview-1", "candidate-1");
  // `branch` is the request expected at the engine without its snapshot; a row with a `refusal`
  // expects no call and leaves `branch` null.
  struct Row {
    std::string_view verb;
    std::string_view rest;
    std::optional<std::string_view> body;
    json branch;
    std::string refusal = {};
  };
  const std::string invalid = "sidecar_request_invalid";
  const std::string not_found = "sidecar_rpc_not_found";
  // An empty viewRevision is sent, a missing one is refused. Page 4294967295 is the largest 32-bit
  // number, and one more is refused. For annotations, missing or null hiddenIds hide all, while an
  // empty list, or a value that is no list, sends an empty view; a list with an item that is not
  // text is refused. A previewId that is not text is left out.
  const Row rows[] = {
      {"GET",
       "optional-content/pdf?viewRevision=v-2&previewId=p-1",
       {},
       {{"layerView", {{"viewRevision", "v-2"}, {"previewId", "p-1"}}}}},
      {"GET", "optional-content/pdf?viewRevision=", {}, {{"layerView", json::object()}}},
      {"GET", "optional-content/pdf?previewId=p-1", {}, {}, invalid},
      {"GET",
       "pages/merge/thumbnail?sourceId=current&page=3",
       {},
       {{"mergeThumbnail", {{"sourceId", "current"}, {"pageNumber", 3}}}}},
      {"GET",
       "pages/merge/thumbnail?sourceId=s-1&page=4294967295",
       {},
       {{"mergeThumbnail", {{"sourceId", "s-1"}, {"pageNumber", 4294967295u}}}}},
      {"GET", "pages/merge/thumbnail?sourceId=s-1&page=-1", {}, {}, invalid},
      {"GET", "pages/merge/thumbnail?sourceId=s-1&page=3.0", {}, {}, invalid},
      {"GET", "pages/merge/thumbnail?sourceId=s-1&page=", {}, {}, invalid},
      {"GET", "pages/merge/thumbnail?sourceId=s-1&page=%203", {}, {}, invalid},
      {"GET", "pages/merge/thumbnail?sourceId=s-1&page=4294967296", {}, {}, invalid},
      {"GET", "pages/merge/thumbnail?page=3", {}, {}, invalid},
      {"GET", "pages/merge/thumbnail?sourceId=s-1", {}, {}, invalid},
      {"GET", "page-outputs/output-7/pdf", {}, {{"pageOutput", {{"outputId", "output-7"}}}}},
      {"GET",
       "previews/preview-1/pdf",
       {},
       {{"preview", {{"previewId", "preview-1"}, {"candidateRevision", "candidate-1"}}}}},
      {"GET", "previews/preview-2/pdf", {}, {}, "editor_preview_not_found"},
      {"POST", "annotations/view", "{}", {{"annotationView", {{"hideAll", true}}}}},
      {"POST",
       "annotations/view",
       R"({"hiddenIds": null, "previewId": 7})",
       {{"annotationView", {{"hideAll", true}}}}},
      {"POST", "annotations/view", R"({"hiddenIds": []})", {{"annotationView", json::object()}}},
      {"POST",
       "annotations/view",
       R"({"hiddenIds": ["a-1"], "previewId": "preview-1"})",
       {{"annotationView", {{"hiddenIds", {"a-1"}}, {"previewId", "preview-1"}}}}},
      {"POST", "annotations/view", R"({"hiddenIds": "a-1"})", {{"annotationView", json::object()}}},
      {"POST", "annotations/view", R"({"hiddenIds": ["a-1", 2]})", {}, invalid},
      {"POST", "annotations/view/more", "{}", {}, not_found},
      {"GET", "annotations/view", {}, {}, not_found},
      {"GET", "previews/preview-1", {}, {}, not_found},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.verb) + " " + std::string(row.rest));
    const std::size_t before = calls_of(kReadResource);
    const auto answer = route(row.verb, row.rest, row.body);
    if (!row.refusal.empty()) {
      EXPECT_EQ(error_of(answer), row.refusal);
      // An unchanged count shows that the refusal came before the engine was asked.
      EXPECT_EQ(calls_of(kReadResource), before);
      continue;
    }
    EXPECT_EQ(bytes_text(answer).size(), 64u);
    json sent = last_request_of(kReadResource);
    EXPECT_EQ(sent["snapshot"], (json{{"sessionId", kSession}, {"artifactRevisionId", kRevision}}));
    // With the snapshot taken out, the rest has to equal the branch exactly, so a stray offset or
    // length would show as well.
    sent.erase("snapshot");
    EXPECT_EQ(sent, row.branch);
  }

  // The range becomes the read's offset and length.
  ASSERT_TRUE(route("GET", "page-outputs/output-7/pdf", std::nullopt, "bytes=10-19"));
  const json ranged = last_request_of(kReadResource);
  EXPECT_EQ(ranged["offset"], "10");
  EXPECT_EQ(ranged["length"], "10");
}

// The engine's own previews, outputs and thumbnails, read back on a real PDF.
TEST_F(ResourceRoutes, PreviewsOutputsAndThumbnailsAreReadFromTheEngine) {
  open_blank();
  // Pages count from 1 in this body, so [1] is the only page of the blank document.
  const auto preview =
      route("POST", "pages/preview", R"({"operation": "rotate", "pages": [1], "degrees": 90})");
  ASSERT_TRUE(preview) << preview.error().code;
  const json made = json::parse(std::get<JsonReply>(*preview).text);
  // Nothing is remembered by hand here: the preview route's own reply has recorded the candidate
  // this read needs.
  const std::string preview_pdf = "previews/" + made["previewId"].get<std::string>() + "/pdf";
  const auto before_commit = route("GET", preview_pdf);
  EXPECT_EQ(bytes_text(before_commit).substr(0, 5), "%PDF-");
  EXPECT_EQ(bytes_text(before_commit).size(), made["fileSize"].get<std::size_t>());

  // Committed, the session moves on; the preview is still read under the revision it was made on.
  ASSERT_TRUE(route("POST", "pages/commit", json{{"previewId", made["previewId"]}}.dump()));
  EXPECT_EQ(bytes_text(route("GET", preview_pdf)), bytes_text(before_commit));
  EXPECT_EQ(last_request_of(kReadResource)["snapshot"]["artifactRevisionId"], kRevision);

  const auto output = route("POST", "pages/output", R"({"operation": "extract", "pages": [1]})");
  ASSERT_TRUE(output) << output.error().code;
  const json item = json::parse(std::get<JsonReply>(*output).text)["outputs"][0];
  const auto output_bytes =
      route("GET", "page-outputs/" + item["outputId"].get<std::string>() + "/pdf");
  EXPECT_EQ(bytes_text(output_bytes).substr(0, 5), "%PDF-");
  EXPECT_EQ(bytes_text(output_bytes).size(), item["fileSize"].get<std::size_t>());

  // A PNG begins with one byte that is not text, followed by "PNG". An error text would give "rro"
  // here and fail.
  EXPECT_EQ(bytes_text(route("GET", "pages/merge/thumbnail?sourceId=current&page=1")).substr(1, 3),
            "PNG");
  // The document has one page. The number itself is well formed, so the request reaches the
  // engine, whose refusal names the field.
  EXPECT_EQ(error_of(route("GET", "pages/merge/thumbnail?sourceId=current&page=2")),
            "editor_page_out_of_range:field=merge_thumbnail.page_number");
  EXPECT_TRUE(budget_is_whole());

  // A restarted sidecar comes with a new client whose cache knows no earlier preview.
  client_->preview_cache = std::make_shared<sidecar::PreviewCandidateCache>();
  // The same preview was readable a moment ago, so the refusal comes from the empty cache alone.
  EXPECT_EQ(error_of(route("GET", preview_pdf)), "editor_preview_not_found");
}

TEST_F(ResourceRoutes, AnImageAssetIsAReadThatIsNeverLookedUp) {
  const std::string asset = "image-local-" + std::string(64, 'a');
  // Three entries for three calls in order: a good reply, one with a different kind of id and no
  // height, and gRPC status 14, UNAVAILABLE.
  open_document(thousand_bytes(), "\"" + std::string(kExtractImage) +
                                      R"(": [{"calls": 1, "reply": {"assetId": ")" + asset +
                                      R"(", "width": 2, "height": 3}}, )" +
                                      R"({"calls": 1, "reply": {"assetId": "x", "width": 2}}, )" +
                                      R"({"calls": 1, "status": {"code": 14}}])");
  const auto made = route("GET", "images/element-1/asset");
  ASSERT_TRUE(made) << made.error().code;
  // Compared as text, which also fixes the form: no spaces, and members in alphabetical order
  // rather than in the order of the scripted reply.
  EXPECT_EQ(std::get<JsonReply>(*made).text,
            R"({"assetId":")" + asset + R"(","height":3,"width":2})");
  EXPECT_EQ(last_request_of(kExtractImage),
            (json{{"snapshot", {{"sessionId", kSession}, {"artifactRevisionId", kRevision}}},
                  {"elementId", "element-1"}}));

  EXPECT_EQ(error_of(route("GET", "images/e-1/asset")), "sidecar_protocol_payload_invalid");
  EXPECT_EQ(error_of(route("GET", "images/e-1/asset")), "sidecar_transport_outcome_unknown");
  // One call for each route shows that the failed read was not tried again either.
  EXPECT_EQ(calls_of(kExtractImage), 3u);
  EXPECT_EQ(calls_of(kGetOperation), 0u);
}

}  // namespace
}  // namespace wendle::editor::router::resource_routes_test
