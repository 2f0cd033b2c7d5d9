// The watermark routes against the real stand-in engine on a document with real watermarks: the
// whole chain from the analysis to the commit, which really removes the marks; the addition
// dialog's path action; the bodies the codec refuses; the recovery of a lost reply at every step;
// the lost-reply texts and the four-call bound; the stale and conflicting replies that are never
// recorded; and a task watch that the program's end stops while a cancel still gets through.
#include "editor/router/routes/watermark_routes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "editor/router/route_sidecar_request.hpp"
#include "editor/sidecar/task_event_repeats.hpp"
#include "tests/editor/captured_task_events.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/router/watermark_document.hpp"
#include "tests/editor/script_entries.hpp"
#include "tests/editor/session_routes.hpp"

namespace wendle::editor::router::watermark_routes_test {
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

// Requests are addressed with this fixed id, so connect_with_document asserts that the engine
// really gave it to the first session.
constexpr std::string_view kSession = "session-1";
constexpr std::string_view kRevision = "revision-1-1";
// Ends in a slash so that path_of only has to append the method name. The results are both the
// keys of the script and the method names in the call log.
constexpr std::string_view kService = "/kelvor.sidecar.v2.WatermarkService/";
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";
constexpr std::string_view kWatchTask = "/kelvor.sidecar.v2.TaskService/WatchTask";

std::string path_of(std::string_view method) { return std::string(kService) + std::string(method); }

// A grey "CONFIDENTIAL" across the page's centre, every member of a text style written out.
json confidential_style() {
  // The style is passed on with its own snake_case names, unlike the camelCase members around it.
  // The tests change only its text, so the other members stay valid for both the previews and the
  // templates.
  return {{"kind", "text"},
          {"text", "CONFIDENTIAL"},
          {"font_asset_id", "f"},
          {"asset_id", nullptr},
          {"size_mode", "fixed"},
          {"font_size", 24},
          {"image_width", 0},
          {"width_ratio", 0.5},
          {"color", {0.5, 0.5, 0.5}},
          {"opacity", 0.3},
          {"angle", 45},
          {"underline", false},
          {"layout", "single"},
          {"density", "medium"},
          {"gap_x", 0},
          {"gap_y", 0},
          {"horizontal", "center"},
          {"vertical", "center"},
          {"offset_x", 0},
          {"offset_y", 0},
          {"layer", "foreground"},
          {"schema", "watermark_style/1"}};
}

// A failed answer turns into a JSON null. Callers that go on to index the result assert a member
// first, or go through step, which reports the failure itself.
json json_of(const RouteAnswer& answer) {
  return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
}

// Tests call connect_with_document first, since the helpers dereference the client it creates. The
// event recorder belongs to the fixture and has to outlive the client's use of its sink.
class WatermarkRoutes : public ConnectedSidecarTest {
 protected:
  // Connects with `methods` scripted and opens the watermarked document as the engine's first
  // session, which the client's session cache holds at its first revision.
  void connect_with_document(const std::string& methods = {}) {
    connect(methods);
    ASSERT_TRUE(client_) << diagnostics_.text();
    // Set before any route runs, so the first event of the first task is recorded. The wrapper
    // drops repeated events, which keeps the recorded list to distinct steps.
    client_->task_event_sink = sidecar::without_repeated_task_events(events_.sink());
    const auto pdf = dir_.path() / "marked.pdf";
    std::ofstream(pdf, std::ios::binary) << test_support::watermarked_pdf();
    protocol::v2::OpenSessionRequest request;
    request.request_id = "open-1";
    request.authorized_pdf_path = pdf.string();
    auto session = calls::call_unary<protocol::v2::rpc::SessionService::OpenSession>(
        client_->channel, prepared(request));
    ASSERT_TRUE(session);
    ASSERT_EQ(session->session_id, kSession);
    std::unique_lock lock{client_->session_cache->lock};
    // The session was opened outside the routes, so it is recorded by hand. Its revision is what
    // later replies are compared with, and a commit moves it on.
    client_->session_cache->sessions.insert_or_assign(session->session_id, *session);
  }

  // Takes the whole path after the session, for the text and addition routes and for failures that
  // a test expects. The step helper adds the "watermarks/" prefix and expects success.
  RouteAnswer post(std::string_view rest, const json& body) {
    const std::string text = body.dump();
    return session_route(*client_, kSession, "POST", rest, text);
  }

  json step(std::string_view action, const json& body) {
    const RouteAnswer answer = post("watermarks/" + std::string(action), body);
    // A plain EXPECT, because a fatal assertion cannot be used in a function that returns a value.
    // After a failure the caller gets null and the log names the action and the error.
    EXPECT_TRUE(answer) << action << ": " << text_of(answer);
    return json_of(answer);
  }

  std::string recorded_revision() {
    // A shared lock is enough for reading. The revision is returned by value, so the copy is made
    // while the lock is still held.
    std::shared_lock lock{client_->session_cache->lock};
    return client_->session_cache->sessions.at(std::string(kSession)).artifact_revision_id;
  }

  std::vector<json> requests_of(std::string_view path) const {
    std::vector<json> out;
    for (const auto& call : logged_calls()) {
      // Keeps the order of the log, so for a recovered call the first element is the send whose
      // reply was lost and the second is its repeat. A logged call without a request gives null.
      if (call["method"] == path) out.push_back(call.value("request", json()));
    }
    return out;
  }

  // What the chain leaves behind for the removal: the analysis, its two candidates (page 1's
  // annotation, page 2's marked content) and the search from a seed of the first.
  struct Found {
    std::string analysis_id;
    std::vector<std::string> candidates;
    std::string search_id;
  };

  Found analyse_and_search() {
    const json analysis = step("analyze", {{"pages", {0, 1}}, {"revision", kRevision}});
    Found found{analysis.value("analysisId", ""), {}, {}};
    for (const auto& item : analysis.value("items", json::array()))
      found.candidates.push_back(item["candidateId"]);
    // Stops early with an empty search id, since the seed needs the first candidate. Callers
    // assert the number of candidates, so they fail there and not on a bad index.
    if (found.candidates.size() != 2) return found;
    const json draft = step("seed-prepare", {{"mode", "exact"},
                                             {"analysisId", found.analysis_id},
                                             {"candidateIds", {found.candidates[0]}}});
    // The draft's own revision goes back with its id, and the seed's revision goes with the seed
    // into the search below. Taking them from the replies keeps the chain free of assumed numbers.
    const json seed = step(
        "seed-confirm", {{"draftId", draft["draftId"]}, {"draftRevision", draft["draftRevision"]}});
    const json similar = step("find-similar", {{"analysisId", found.analysis_id},
                                               {"seedId", seed["seedId"]},
                                               {"seedRevision", seed["seedRevision"]}});
    found.search_id = similar.value("searchId", "");
    return found;
  }

  CapturedTaskEvents events_;
};

TEST_F(WatermarkRoutes, TheChainFromAnalysisToCommitRemovesTheMarksForReal) {
  connect_with_document();
  const json analysis = step("analyze", {{"pages", {0, 1}}, {"revision", kRevision}});
  EXPECT_EQ(analysis["artifactRevisionId"], kRevision);
  EXPECT_EQ(analysis["total"], 2);
  ASSERT_EQ(analysis["items"].size(), 2u);
  EXPECT_EQ(analysis["items"][0]["pageIndex"], 0);
  EXPECT_EQ(analysis["items"][1]["pageIndex"], 1);
  EXPECT_EQ(analysis["items"][1]["contentPreview"], "DRAFT");
  // Both items fit in the first page of results, so there is no offset to go on from.
  EXPECT_EQ(analysis["nextOffset"], nullptr);
  // The reply is compact with its keys in byte order.
  const std::string text = text_of(post(
      "watermarks/result", {{"analysisId", analysis["analysisId"]}, {"offset", 1}, {"limit", 1}}));
  EXPECT_EQ(text, json::parse(text).dump());
  // Offset 1 with limit 1 skips the first item, so the only item of this page is the second one of
  // the full analysis.
  EXPECT_EQ(json::parse(text)["items"][0]["candidateId"], analysis["items"][1]["candidateId"]);
  // The analysis task's events reached the front end: its start, its progress, its end.
  std::vector<std::string> kinds = sidecar::test_support::kinds_of(events_.events());
  EXPECT_EQ(kinds.front(), "snapshot");
  EXPECT_GE(kinds.size(), 3u);
  EXPECT_EQ(events_.events().back().at("state"), 4);

  // A new recorder and a new repeat filter, so the later check that events arrived can only be met
  // by what runs from here on, not by leftovers of the analysis.
  events_ = CapturedTaskEvents{};
  client_->task_event_sink = sidecar::without_repeated_task_events(events_.sink());
  const std::string analysis_id = analysis["analysisId"];
  const std::string first = analysis["items"][0]["candidateId"];
  const std::string second = analysis["items"][1]["candidateId"];
  const json draft = step(
      "seed-prepare", {{"mode", "exact"}, {"analysisId", analysis_id}, {"candidateIds", {first}}});
  // The text was read from the page 1 annotation, the candidate the seed is made from.
  EXPECT_EQ(draft["members"][0]["text"], "DRAFT");
  const json seed = step(
      "seed-confirm", {{"draftId", draft["draftId"]}, {"draftRevision", draft["draftRevision"]}});
  EXPECT_EQ(seed["authorizesRemoval"], true);
  const json similar = step("find-similar", {{"analysisId", analysis_id},
                                             {"seedId", seed["seedId"]},
                                             {"seedRevision", seed["seedRevision"]}});
  // The seed came from the first candidate, so the search returns only the other one, the marked
  // content on page 2. The two match although the PDF stores them in different forms.
  ASSERT_EQ(similar["items"].size(), 1u);
  EXPECT_EQ(similar["items"][0]["candidateId"], second);
  EXPECT_FALSE(events_.events().empty());
  const json page = step("similar-result", {{"searchId", similar["searchId"]}});
  EXPECT_EQ(page["total"], 1);
  // An empty list protects nothing, yet the call still raises the protection revision from 1 to 2.
  // The selection below has to name 2, the revision in force.
  const json kept = step("keeps", {{"analysisId", analysis_id},
                                   {"candidateIds", json::array()},
                                   {"protectionRevision", analysis["protectionRevision"]}});
  EXPECT_EQ(kept["protectionRevision"], 2);
  const json selection = step("selection-confirm", {{"analysisId", analysis_id},
                                                    {"candidateIds", {first, second}},
                                                    {"protectionRevision", 2},
                                                    {"searchId", similar["searchId"]}});
  EXPECT_EQ(selection["targetCount"], 2);
  // Takes only the selection id: the candidates were fixed when the selection was confirmed. The
  // two targets become two operations.
  const json removal = step("prepare-removal", {{"selectionId", selection["selectionId"]}});
  EXPECT_EQ(removal["operationCount"], 2);
  EXPECT_EQ(removal["baseRevision"], kRevision);
  // The preview entered the preview cache against the revision it was made on.
  const auto cached = client_->preview_cache->find({std::string(kSession), removal["previewId"]});
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->base_revision_id, kRevision);
  EXPECT_EQ(cached->candidate_revision_id, removal["candidateArtifactRevisionId"]);
  // A preview leaves the session where it was. Only the commit below moves the recorded revision.
  EXPECT_EQ(recorded_revision(), kRevision);

  // The commit needs the token from the same prepare-removal reply as the preview id. The file
  // size must equal the one the preview announced.
  const json committed = step("commit", {{"previewId", removal["previewId"]},
                                         {"confirmationToken", removal["confirmationToken"]}});
  EXPECT_EQ(committed["artifactRevisionId"], "revision-1-2");
  EXPECT_EQ(committed["fileSize"], removal["fileSize"]);
  EXPECT_EQ(recorded_revision(), "revision-1-2");
  // The new revision really has no watermark left: a fresh analysis finds nothing.
  const json again = step("analyze", {{"pages", {0, 1}}, {"revision", "revision-1-2"}});
  EXPECT_EQ(again["total"], 0);
}

TEST_F(WatermarkRoutes, ATextWatermarkAddedByAPreviewIsFoundByTheNextAnalysis) {
  connect_with_document();
  const json style = confidential_style();
  // Page ids count from one while the analysis counts pages from zero, so "page-1" here is page 0
  // in the analyses below. The expected revision sits in the operation itself.
  const json preview = json_of(post("text/preview", {{"operations",
                                                      {{{"operation", "add_watermark"},
                                                        {"expectedRevision", kRevision},
                                                        {"groupId", "group-1"},
                                                        {"pageIds", {"page-1"}},
                                                        {"watermarkStyle", style}}}}}));
  ASSERT_TRUE(preview.contains("previewId")) << preview.dump();
  const json committed = json_of(post("text/commit", {{"previewId", preview["previewId"]}}));
  ASSERT_EQ(committed["artifactRevisionId"], "revision-1-2") << committed.dump();
  const json analysis = step("analyze", {{"pages", {0}}, {"revision", "revision-1-2"}});
  // Page 0 already had its DRAFT annotation, so the added mark is the second item. A total of 1
  // would mean that the new mark was not recognised.
  ASSERT_EQ(analysis["total"], 2);
  EXPECT_EQ(analysis["items"][1]["contentPreview"], "CONFIDENTIAL");
  // The added mark is recognised by the marked content it was written with, not guessed from its
  // look, size or angle.
  EXPECT_EQ(analysis["items"][1]["positiveRules"], json::array({"pdf_watermark_artifact"}));
  // Chinese text, drawn in an embedded font, reads as itself too.
  json chinese = style;
  chinese["text"] = "仅供参考";
  // The first commit moved the session on, so this operation has to expect "revision-1-2". The old
  // revision would no longer fit.
  const json again = json_of(post("text/preview", {{"operations",
                                                    {{{"operation", "add_watermark"},
                                                      {"expectedRevision", "revision-1-2"},
                                                      {"groupId", "group-2"},
                                                      {"pageIds", {"page-1"}},
                                                      {"watermarkStyle", chinese}}}}}));
  ASSERT_TRUE(again.contains("previewId")) << again.dump();
  ASSERT_EQ(json_of(post("text/commit", {{"previewId", again["previewId"]}}))["artifactRevisionId"],
            "revision-1-3");
  const json both = step("analyze", {{"pages", {0}}, {"revision", "revision-1-3"}});
  // DRAFT, CONFIDENTIAL and the Chinese text: the second commit added to the page and replaced
  // nothing.
  ASSERT_EQ(both["total"], 3);
  EXPECT_EQ(both["items"][2]["contentPreview"], "仅供参考");
  // A page the document does not have is refused, naming the operation.
  const std::string refused =
      error_of(post("text/preview", {{"operations",
                                      {{{"operation", "add_watermark"},
                                        {"expectedRevision", "revision-1-3"},
                                        {"groupId", "group-1"},
                                        {"pageIds", {"page-3"}},
                                        {"watermarkStyle", style}}}}}));
  // The document has two pages, so "page-3" is the first id out of range. Only the start of the
  // text is compared, and the index 0 points at the single operation in the list.
  EXPECT_TRUE(refused.starts_with("editor_page_out_of_range:operation_index=0:")) << refused;
}

TEST_F(WatermarkRoutes, NearMissesAreNotFoundAndUnfitBodiesAreRefusedUnsent) {
  connect_with_document();
  // Opening the session is already in the log, so the test compares against this count and not
  // against zero.
  const std::size_t calls_before = logged_calls().size();
  const base::JsonValue body = base::JsonValue::object();
  const QueryMap query;
  const protocol::v2::SnapshotRef snapshot{.session_id = std::string(kSession),
                                           .artifact_revision_id = std::string(kRevision)};
  const protocol::v2::OperationContext context{.request_id = "r", .snapshot = snapshot};
  struct Case {
    std::string_view method;
    std::vector<std::string_view> rest;
  };
  // Each case is close to a real route: another HTTP method or the method in lower case, one
  // segment too many or too few, a different case, the singular name. "ai-prepare" is a real
  // action, but it is not one that this function handles.
  const Case cases[] = {
      {"GET", {"watermarks", "analyze"}},
      {"post", {"watermarks", "cancel"}},
      {"POST", {"watermarks", "analyze", "x"}},
      {"POST", {"watermarks"}},
      {"POST", {"watermarks", "Analyze"}},
      {"POST", {"watermarks", "ai-prepare"}},
      {"POST", {"watermark", "cancel"}},
      {"POST", {"watermark-addition"}},
      {"POST", {}},
  };
  for (const Case& c : cases) {
    // The context is built by hand and given straight to this route function. Through
    // session_route another set of routes could take "ai-prepare", and the not-found answer would
    // not be known to come from here.
    const SessionRouteContext route{.method = c.method,
                                    .rest = c.rest,
                                    .session_segment = kSession,
                                    .body = body,
                                    .query = query,
                                    .deadline = 10s,
                                    .range = {},
                                    .snapshot = snapshot};
    EXPECT_EQ(error_of(route_watermark_requests(*client_, route, context)), "sidecar_rpc_not_found")
        << c.method << " " << c.rest.size();
  }
  struct Refused {
    std::string rest;
    json body;
    std::string error;
  };
  // Two codes, two levels: a body that is no JSON object gives the request error, while an object
  // with wrong members gives the payload error. The latter covers an extra member, a missing one,
  // an unknown mode and a negative revision.
  const Refused refused[] = {
      {"watermark-addition/templates", json::array(), "sidecar_request_invalid"},
      {"watermark-addition/templates", nullptr, "sidecar_request_invalid"},
      {"watermarks/analyze",
       {{"pages", {0}}, {"revision", kRevision}, {"expectedRevision", kRevision}},
       "sidecar_protocol_payload_invalid"},
      {"watermarks/analyze", {{"revision", kRevision}}, "sidecar_protocol_payload_invalid"},
      {"watermarks/result",
       {{"analysisId", "a"}, {"requestId", "r-1"}},
       "sidecar_protocol_payload_invalid"},
      {"watermarks/result", json::object(), "sidecar_protocol_payload_invalid"},
      {"watermarks/seed-prepare",
       {{"mode", "loose"}, {"analysisId", "a"}, {"candidateIds", {"c"}}},
       "sidecar_protocol_payload_invalid"},
      {"watermarks/seed-confirm",
       {{"draftId", "d"}, {"draftRevision", -1}},
       "sidecar_protocol_payload_invalid"},
      // The path's action is the body's, and the dialog knows five.
      {"watermark-addition/Templates",
       {{"expectedRevision", kRevision}},
       "sidecar_protocol_payload_invalid"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(error_of(post(r.rest, r.body)), r.error) << r.rest << " " << r.body.dump();
  }
  // The same count as before proves that these refusals were made here, without any call to the
  // engine.
  EXPECT_EQ(logged_calls().size(), calls_before);
}

TEST_F(WatermarkRoutes, TheAdditionDialogsActionIsThePathsWhateverTheBodySays) {
  connect_with_document();
  // The body asks for "cancel" while the path says "capabilities". The logged command below shows
  // which of the two was sent.
  const json capabilities = json_of(post("watermark-addition/capabilities",
                                         {{"expectedRevision", kRevision}, {"action", "cancel"}}));
  ASSERT_EQ(capabilities["pages"].size(), 2u);
  // Matches the MediaBox of the test document, which is 200 by 300 on both pages.
  EXPECT_EQ(capabilities["pages"][1]["height"], 300);
  EXPECT_EQ(capabilities["revision"], kRevision);
  const auto sent = requests_of(path_of("Addition"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["command"]["action"], "capabilities");
  EXPECT_EQ(sent[0]["command"]["expectedRevision"], kRevision);

  const json style = confidential_style();
  const json saved =
      json_of(post("watermark-addition/save-template",
                   {{"expectedRevision", kRevision}, {"name", "Secret"}, {"style", style}}));
  ASSERT_TRUE(saved.contains("item")) << saved.dump();
  // The version is a string in this reply, not a number. A new template starts at "1".
  EXPECT_EQ(saved["item"]["version"], "1");
  EXPECT_EQ(saved["item"]["style"]["text"], "CONFIDENTIAL");
  const json listed =
      json_of(post("watermark-addition/templates", {{"expectedRevision", kRevision}}));
  ASSERT_EQ(listed["items"].size(), 1u);
  EXPECT_EQ(listed["items"][0]["name"], "Secret");
  // A revision the session is no longer at is refused by the sidecar, naming the member.
  const RouteAnswer stale =
      post("watermark-addition/delete-template",
           {{"expectedRevision", "revision-old"}, {"templateId", saved["item"]["id"]}});
  // The body gave no request id, so the route made one. It is read from the last logged Addition
  // call, because the error text has to name exactly that id.
  const std::string request_id = requests_of(path_of("Addition")).back()["context"]["requestId"];
  EXPECT_EQ(error_of(stale), "editor_revision_conflict:request_id=" + request_id +
                                 ":field=command.expected_revision");
}

// Every changing member loses its first reply: each is found running or completed in the
// operation record and sent once more with the same request id and input, and the chain goes on
// as if nothing had happened.
TEST_F(WatermarkRoutes, TheWholeChainSurvivesALostReplyAtEveryStep) {
  // These calls are sent a second time after a loss. The two Start calls are scripted apart
  // because they begin tasks and must not be repeated.
  const std::vector<std::string> unary = {"Result",         "SeedPrepare",    "SeedConfirm",
                                          "SimilarResult",  "Keeps",          "SelectionConfirm",
                                          "PrepareRemoval", "DiscardRemoval", "Commit",
                                          "Cancel",         "Addition"};
  std::string methods;
  for (const auto& name : unary) {
    // The entry applies to one call, so the first send loses its reply and the repeat is answered
    // normally.
    methods += (methods.empty() ? "" : ", ") +
               method(path_of(name), {entry(R"("loseReply": "unavailable")", 1)});
  }
  for (const char* start : {"StartAnalyze", "StartFindSimilar"}) {
    // Another status than for the calls above, so recovery is exercised for a timeout as well as
    // for a lost connection.
    methods += ", " + method(path_of(start), {entry(R"("loseReply": "deadline-exceeded")", 1)});
  }
  connect_with_document(methods);
  const Found found = analyse_and_search();
  ASSERT_EQ(found.candidates.size(), 2u);
  ASSERT_FALSE(found.search_id.empty());
  step("result", {{"analysisId", found.analysis_id}});
  step("similar-result", {{"searchId", found.search_id}});
  // A fresh analysis has protection revision 1. The selection below uses the revision from this
  // reply, so a keep applied twice by the repeated send would not go by unseen if it left a stale
  // number.
  const json kept = step("keeps", {{"analysisId", found.analysis_id},
                                   {"candidateIds", json::array()},
                                   {"protectionRevision", 1}});
  const json selection =
      step("selection-confirm", {{"analysisId", found.analysis_id},
                                 {"candidateIds", found.candidates},
                                 {"protectionRevision", kept["protectionRevision"]}});
  const json discarded_preview =
      step("prepare-removal", {{"selectionId", selection["selectionId"]}});
  EXPECT_EQ(step("discard-removal", {{"previewId", discarded_preview["previewId"]}})["status"],
            "discarded");
  // Prepares from the same selection again, which shows that discarding a preview does not use the
  // selection up. The scripted loss was spent on the first PrepareRemoval, so this one goes
  // through at once.
  const json removal = step("prepare-removal", {{"selectionId", selection["selectionId"]}});
  const json committed = step("commit", {{"previewId", removal["previewId"]},
                                         {"confirmationToken", removal["confirmationToken"]}});
  EXPECT_EQ(committed["artifactRevisionId"], "revision-1-2");
  EXPECT_EQ(step("cancel", json::object())["status"], "cancel_requested");
  EXPECT_TRUE(post("watermark-addition/templates", {{"expectedRevision", "revision-1-2"}}));

  for (const auto& name : unary) {
    // At least two and not exactly two, because PrepareRemoval is called twice by the test itself:
    // two sends for the first call and one for the second make three.
    const auto sent = requests_of(path_of(name));
    // The first of each is the one whose reply was lost.
    ASSERT_GE(sent.size(), 2u) << name;
    EXPECT_EQ(sent[0], sent[1]) << name;
    // Needed beside the comparison above, which two requests with empty ids would also pass.
    EXPECT_FALSE(sent[0]["context"]["requestId"].get<std::string>().empty()) << name;
  }
  for (const char* start : {"StartAnalyze", "StartFindSimilar"}) {
    // A lost reply to a Start call is recovered without sending it again. Since the search still
    // gave a result above, the task already under way was picked up.
    EXPECT_EQ(requests_of(path_of(start)).size(), 1u) << "a task is never started twice";
  }
}

TEST_F(WatermarkRoutes, ALostReplyIsNamedByTheOperationRecordAndNoRouteSendsMoreThanFourCalls) {
  // The script field holds the inside of the first method's list. It closes that list, names
  // GetOperation and opens a second list, which the test closes. A single string can thus script
  // both methods.
  struct Case {
    std::string name;
    std::string script;
    std::string reason;
    std::string outcome;
    int code;
    std::size_t sends;
  };
  // Counted with the lookups, the first case makes 1 send and 2 lookups, three calls. The second
  // makes 2 sends and 2 lookups, four calls, which is the bound. Codes 14 and 4 are gRPC's
  // UNAVAILABLE and DEADLINE_EXCEEDED.
  const Case cases[] = {
      // Both lookups fail: one probe, no re-send, a second lookup for the final text.
      {"Cancel",
       failing(14, 1) + "]," + R"("/kelvor.sidecar.v2.TaskService/GetOperation": [)" +
           failing(14, 2),
       "sidecar_transport_outcome_unknown", "unknown", 14, 1},
      // Running all along: one re-send that times out again; send, probe, re-send, lookup.
      {"Cancel",
       failing(4, 2) + "]," + R"("/kelvor.sidecar.v2.TaskService/GetOperation": [)" +
           receipt("OPERATION_RUNNING", 2),
       "sidecar_response_timeout", "running", 4, 2},
  };
  for (const Case& c : cases) {
    // Written out by hand instead of with method(), because the script text runs over the end of
    // the first list. The last bracket here closes the list of GetOperation.
    connect_with_document("\"" + path_of(c.name) + "\": [" + c.script + "]");
    const RouteAnswer answer = post("watermarks/cancel", json::object());
    const auto sent = requests_of(path_of(c.name));
    ASSERT_EQ(sent.size(), c.sends);
    const std::string request_id = sent[0]["context"]["requestId"];
    // The id comes from the logged request, as the route chose it. The text combines the reason of
    // the failed send with the outcome from the last lookup, "unknown" when that lookup failed
    // too.
    EXPECT_EQ(error_of(answer), "sidecar_operation_response_lost:reason_code=" + c.reason +
                                    ":request_id=" + request_id + ":outcome=" + c.outcome +
                                    ":rpc_status=" + std::to_string(c.code));
    EXPECT_EQ(requests_of(kGetOperation).size(), 2u);
    // Guards the sum as well as the single counts, so a change that adds a lookup or a repeat has
    // to stay within four calls.
    EXPECT_LE(sent.size() + requests_of(kGetOperation).size(), 4u);
    start_over();
  }
}

TEST_F(WatermarkRoutes, AReplyForAnotherRevisionIsStaleAndARemovalFromAnOldOneConflicts) {
  connect_with_document();
  const Found found = analyse_and_search();
  ASSERT_EQ(found.candidates.size(), 2u);
  // No keeps call was made in this test, so the protection revision is still 1. Only one candidate
  // is chosen, which is enough to move the session to a new revision.
  const json selection = step("selection-confirm", {{"analysisId", found.analysis_id},
                                                    {"candidateIds", {found.candidates[0]}},
                                                    {"protectionRevision", 1}});
  const json removal = step("prepare-removal", {{"selectionId", selection["selectionId"]}});
  step("commit",
       {{"previewId", removal["previewId"]}, {"confirmationToken", removal["confirmationToken"]}});
  // The rest of the test relies on the session having left the first revision; without that the
  // requests below would simply be valid.
  ASSERT_EQ(recorded_revision(), "revision-1-2");

  // The session has moved on: an analysis of its first revision is no answer for it.
  EXPECT_EQ(error_of(post("watermarks/analyze", {{"pages", {0}}, {"revision", kRevision}})),
            "editor_response_stale");
  // The stale reply must not set the session back: the recorded revision is still the committed
  // one.
  EXPECT_EQ(recorded_revision(), "revision-1-2");
  // The selection was made on the first revision: the sidecar refuses to remove from it, and no
  // preview is remembered.
  const std::size_t previews = client_->preview_cache->size();
  const std::string refused =
      error_of(post("watermarks/prepare-removal", {{"selectionId", selection["selectionId"]}}));
  EXPECT_TRUE(refused.starts_with("editor_revision_conflict:")) << refused;
  EXPECT_EQ(client_->preview_cache->size(), previews);
  EXPECT_EQ(recorded_revision(), "revision-1-2");
}

TEST_F(WatermarkRoutes, ACancelReachesTheSidecarWhileAnAnalysisIsWatchedAndTheEndStopsTheWatch) {
  // The watched task pauses for 60 seconds, far longer than the test waits. If the analysis ends
  // sooner, it is the shutdown that ended it.
  connect_with_document(
      method(path_of("StartAnalyze"), {entry(R"("task": {"events": [{"pauseMs": 60000}]})", 1)}));
  // Runs on a thread of its own because the route blocks until the task ends. The main thread
  // stays free to send the cancel.
  auto analysis = std::async(std::launch::async, [&] {
    return post("watermarks/analyze", {{"pages", {0}}, {"revision", kRevision}});
  });
  // Without this wait the cancel could run before the watch is open, and the test would not show
  // that the two work side by side.
  wait_for_call_of(kWatchTask);
  EXPECT_EQ(json_of(post("watermarks/cancel", json::object()))["status"], "cancel_requested");
  // A wait of zero seconds only looks at the state. The analysis must still be running after the
  // cancel was answered, so it is the steps below that stop it.
  EXPECT_EQ(analysis.wait_for(0s), std::future_status::timeout) << "the watch ended early";
  // What the program's shutdown does to the sidecar's clients and their calls.
  const auto began = std::chrono::steady_clock::now();
  // The counter is raised before the running calls are cancelled, so by the time the watch is
  // interrupted its client already belongs to a past instance.
  state_->instance_counter->fetch_add(1);
  state_->in_flight_work->cancel_all();
  // Ten seconds bound the wait, and the next check demands less than five. Both lie well under the
  // scripted 60, so running out the pause cannot pass for a stop.
  ASSERT_EQ(analysis.wait_for(10s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
  // The interrupted analysis ends as an error, not as an empty or partial result.
  EXPECT_FALSE(analysis.get());
}

}  // namespace
}  // namespace wendle::editor::router::watermark_routes_test
