// The editing flows end to end: routes through route_sidecar_request to the real stand-in engine,
// which finds the text sources of a real PDF and keeps candidates, tickets and revisions. Each
// preview's bytes are read back through the resource route; each commit moves the session.
#include <gtest/gtest.h>

#include <regex>

#include "base/sha256.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/editor/test_pdf.hpp"

// A namespace of its own: the test files are compiled several to a unit.
namespace wendle::editor::router::editing_flow_test {
namespace {

using wendle::editor::router::route_steps::open_session_route;
using wendle::editor::router::route_steps::session_route;

using namespace std::chrono_literals;
using nlohmann::json;
using route_answer_text::text_of;
using sidecar::test_support::ConnectedSidecarTest;

constexpr const char* kSession = "session-1";
constexpr const char* kRevision = "revision-1-1";

// The answer's error code without the request id the router made for it.
std::string error_of(const RouteAnswer& answer) {
  static const std::regex kMadeId{":request_id=[0-9a-f]{32}"};
  return std::regex_replace(route_answer_text::error_of(answer), kMadeId, "");
}

// One page with two text objects: "Hello world" in one string, "Two parts" in two.
std::string document_with_text() {
  return test_pdf::make_text_pdf(
      "BT /F1 12 Tf 20 250 Td (Hello world) Tj ET\n"
      "BT /F1 12 Tf 20 200 Td [(Two) -250 (parts)] TJ ET\n");
}

class EditingFlow : public ConnectedSidecarTest {
 protected:
  // Connects, opens session-1 on the document with text and puts one font into the library.
  void SetUp() override {
    ConnectedSidecarTest::SetUp();
    connect();
    std::ofstream(dir_.path() / "doc.pdf", std::ios::binary) << document_with_text();
    std::filesystem::create_directories(dir_.path() / "fonts");
    const std::string font = "stand-in font bytes";
    std::ofstream(dir_.path() / "fonts" / (base::sha256_hex(font) + ".ttf")) << font;
    font_ = "font-local-" + base::sha256_hex(font);
    const auto opened = open_session_route(*client_, dir_.path() / "doc.pdf");
    ASSERT_TRUE(opened) << opened.error().code;
  }

  RouteAnswer route(std::string_view verb, std::string_view rest,
                    std::optional<std::string> body = std::nullopt) {
    return session_route(*client_, kSession, verb, rest, body);
  }

  json post(std::string_view rest, const json& body) {
    const auto answer = route("POST", rest, body.dump());
    EXPECT_TRUE(answer) << rest << ": " << text_of(answer);
    return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
  }

  // The PDF bytes of a preview, read through the resource route.
  std::string preview_bytes(const json& preview) {
    const auto answer =
        route("GET", "previews/" + preview["previewId"].get<std::string>() + "/pdf");
    if (!answer) return "error " + answer.error().code;
    const auto& bytes = std::get<ByteReply>(*answer);
    return std::string(bytes.begin(), bytes.end());
  }

  // A preview's bytes are the readable PDF it announced: the current document and the edit.
  void expect_readable_preview(const json& preview, const std::string& base) {
    const std::string bytes = preview_bytes(preview);
    EXPECT_EQ(bytes.size(), preview["fileSize"].get<std::size_t>());
    EXPECT_TRUE(bytes.starts_with(base)) << bytes.substr(0, 40);
  }

  std::string current_revision() {
    const auto summary = route("GET", "");
    return summary ? json::parse(std::get<JsonReply>(*summary).text)["artifactRevisionId"]
                         .get<std::string>()
                   : "error " + summary.error().code;
  }

  json sources() {
    const auto answer = route("GET", "pages/0/sources");
    EXPECT_TRUE(answer) << text_of(answer);
    return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
  }

  std::string document() {
    std::ifstream in(dir_.path() / "doc.pdf", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string font_;
};

TEST_F(EditingFlow, TheSourcesOfAPageAreItsTextObjectsUnderIdsOfTheRevision) {
  const json listed = sources();
  const std::string index = listed["revision"];
  EXPECT_TRUE(std::regex_match(index, std::regex("[0-9a-f]{64}"))) << index;
  EXPECT_EQ(listed["total"], 2);
  ASSERT_EQ(listed["items"].size(), 2u);
  EXPECT_EQ(listed["items"][0]["textPreview"], "Hello world");
  EXPECT_EQ(listed["items"][1]["textPreview"], "Two parts");
  EXPECT_EQ(listed["items"][0]["origin"], json::array({20, 250}));
  for (const json& item : listed["items"]) {
    EXPECT_TRUE(std::regex_match(item["sourceId"].get<std::string>(), std::regex("[0-9a-f]{64}")));
  }
  EXPECT_EQ(sources(), listed) << "the same revision gives the same ids";

  const std::string first_id = listed["items"][0]["sourceId"];
  const auto detail =
      route("GET", "pages/0/sources/" + first_id + "?revision=" + index + "&offset=6");
  ASSERT_TRUE(detail) << text_of(detail);
  const json read = json::parse(std::get<JsonReply>(*detail).text);
  EXPECT_EQ(read["revision"], index);
  EXPECT_EQ(read["text"], "world");
  EXPECT_EQ(read["textLength"], 11);

  // A later page of the listing names the index it continues; any other index is refused, the
  // artifact revision included.
  const auto later = route("GET", "pages/0/sources?offset=1&limit=1&revision=" + index);
  ASSERT_TRUE(later) << text_of(later);
  EXPECT_EQ(json::parse(std::get<JsonReply>(*later).text)["items"][0]["sourceId"],
            listed["items"][1]["sourceId"]);
  const std::string conflict =
      "editor_revision_conflict:expected_revision=" + std::string{kRevision} +
      ":actual_revision=" + index + ":field=source_revision";
  EXPECT_EQ(error_of(route("GET", "pages/0/sources?offset=1&revision=" + std::string{kRevision})),
            conflict);
  EXPECT_EQ(error_of(route("GET", "pages/0/sources/" + first_id + "?revision=" + kRevision)),
            conflict);
}

TEST_F(EditingFlow, PreflightMeasuresByTheFixedAdvanceAndSuggestsASizeThatFits) {
  const struct {
    json body;
    json expected;  // the members of the reply that tell the outcome
  } cases[] = {
      {{{"page", 0},
        {"bbox", {0, 0, 100, 20}},
        {"text", "Hello"},
        {"fontAssetId", font_},
        {"fontSize", 12}},
       {{"fits", true}, {"width", 30}, {"suggestedFontSize", 12}, {"reasonCode", nullptr}}},
      // Two lines of 20 characters at 12 pt: 120 wide, 28.8 tall in a 100 x 20 box.
      {{{"page", 0},
        {"bbox", {0, 0, 100, 20}},
        {"text", "aaaaaaaaaaaaaaaaaaaa\nb"},
        {"fontAssetId", font_},
        {"fontSize", 12}},
       {{"fits", false},
        {"width", 120},
        {"suggestedFontSize", 8},
        {"reasonCode", "text_overflow"}}},
      {{{"page", 0},
        {"bbox", {0, 0, 100, 0.1}},
        {"text", "a"},
        {"fontAssetId", font_},
        {"fontSize", 12}},
       {{"fits", false}, {"suggestedFontSize", nullptr}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    const json reply = post("text/preflight", c.body);
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(reply[key], value) << key;
  }
  const std::pair<json, std::string> refusals[] = {
      {{{"page", 0},
        {"bbox", {10, 0, 5, 20}},
        {"text", "a"},
        {"fontAssetId", font_},
        {"fontSize", 12}},
       "editor_request_invalid:field=command.bbox"},
      {{{"page", 1},
        {"bbox", {0, 0, 5, 20}},
        {"text", "a"},
        {"fontAssetId", font_},
        {"fontSize", 12}},
       "editor_page_out_of_range:field=command.page"},
      {{{"page", 0},
        {"bbox", {0, 0, 5, 20}},
        {"text", "a"},
        {"fontAssetId", "font-local-" + std::string(64, 'b')},
        {"fontSize", 12}},
       "editor_asset_not_found:field=command.font_asset_id"},
  };
  for (const auto& [body, code] : refusals) {
    EXPECT_EQ(error_of(route("POST", "text/preflight", body.dump())), code) << body.dump();
  }
}

TEST_F(EditingFlow, SourceChecksAnswerOneReadyResultPerOperationUpToSixteen) {
  const json update = {{"operation", "update"}, {"targetElementId", "e"}, {"text", "x"}};
  const json single =
      post("text/source-check", {{"expectedRevision", kRevision}, {"operation", update}});
  EXPECT_EQ(single["status"], "ready");

  const json batch = post("text/source-check", {{"operations", json::array({update, update})}});
  ASSERT_EQ(batch["results"].size(), 2u);
  EXPECT_EQ(batch["results"][1]["status"], "ready");

  json too_many = json::array();
  for (int i = 0; i < 17; ++i) too_many.push_back(update);
  EXPECT_EQ(error_of(route("POST", "text/source-check", json{{"operations", too_many}}.dump())),
            "editor_request_invalid:affected_instance_count=17:field=operations");
}

TEST_F(EditingFlow, ATextPreviewIsReadableAndItsCommitMovesTheSession) {
  const std::string before = document();
  const json preview =
      post("text/preview",
           {{"operations", {{{"operation", "update"}, {"targetElementId", "e"}, {"text", "Hi"}}}}});
  expect_readable_preview(preview, before);

  const json committed = post("text/commit", {{"previewId", preview["previewId"]}});
  EXPECT_EQ(committed["artifactRevisionId"], "revision-1-2");
  EXPECT_EQ(committed["canUndo"], true);
  EXPECT_EQ(current_revision(), "revision-1-2");
  // Still readable under the revision it was made on, but no longer committable.
  expect_readable_preview(preview, before);
  EXPECT_EQ(
      error_of(route("POST", "text/commit", json{{"previewId", preview["previewId"]}}.dump())),
      "editor_revision_conflict:expected_revision=revision-1-2:actual_revision=revision-1-1:"
      "field=command.preview_id");

  const json deletion = post("delete/preview", {{"elementId", "element-7"}});
  expect_readable_preview(deletion, before);
  EXPECT_EQ(error_of(route("POST", "text/commit", json{{"previewId", "preview-9"}}.dump())),
            "editor_preview_not_found:field=command.preview_id");
}

TEST_F(EditingFlow, UnknownCharactersAreInspectedPreviewedAndCommitted) {
  const json listed = sources();
  const json source = listed["items"][1];
  const json target = {
      {"page", 0}, {"sourceId", source["sourceId"]}, {"revision", listed["revision"]}};
  const json inspected = post("sources/unicode/inspect", target);
  EXPECT_EQ(inspected["sourceId"], source["sourceId"]);
  // Each code as its font splits the operand (one byte in this simple font), with its character.
  EXPECT_EQ(inspected["codesByOperand"], json::parse(R"([["<54>=T","<77>=w","<6F>=o"],
                             ["<70>=p","<61>=a","<72>=r","<74>=t","<73>=s"]])"));
  EXPECT_EQ(inspected["operandSha256"], base::sha256_hex("Twoparts"));

  json body = target;
  body["text"] = "Two parts";
  body["fontAssetId"] = font_;
  const json preview = post("sources/unicode/preview", body);
  expect_readable_preview(preview, document());
  // A character-mapping candidate is not a text commit's.
  EXPECT_EQ(
      error_of(route("POST", "text/commit", json{{"previewId", preview["previewId"]}}.dump())),
      "editor_preview_not_found:field=command.preview_id");
  const json committed = post("sources/unicode/commit",
                              {{"previewId", preview["previewId"]}, {"acceptWarnings", true}});
  EXPECT_EQ(committed["artifactRevisionId"], "revision-1-2");
  EXPECT_EQ(current_revision(), "revision-1-2");

  // The ids belong to the index they were issued under, and the index to its revision.
  const std::string fresh = sources()["revision"];
  EXPECT_NE(fresh, listed["revision"]);
  json stale = target;
  stale["revision"] = fresh;
  EXPECT_EQ(error_of(route("POST", "sources/unicode/inspect", stale.dump())),
            "editor_source_not_found:field=source_id");
  const std::pair<json, std::string> refusals[] = {
      {target,
       "editor_revision_conflict:expected_revision=" + listed["revision"].get<std::string>() +
           ":actual_revision=" + fresh + ":field=source_revision"},
      {{{"page", 3}, {"sourceId", source["sourceId"]}, {"revision", fresh}},
       "editor_page_out_of_range:affected_page_numbers=3:field=page"},
  };
  for (const auto& [request, code] : refusals) {
    EXPECT_EQ(error_of(route("POST", "sources/unicode/inspect", request.dump())), code);
  }
}

TEST_F(EditingFlow, ASourceIsDeletedOnlyWithALiveTicketAndTheUsersConfirmation) {
  const json listed = sources();
  const json prepared =
      post("sources/delete/prepare", {{"page", 0},
                                      {"sourceId", listed["items"][0]["sourceId"]},
                                      {"revision", listed["revision"]}});
  EXPECT_EQ(prepared["textPreview"], "Hello world");
  EXPECT_EQ(prepared["textLength"], 11);
  EXPECT_EQ(prepared["artifactRevisionId"], kRevision);
  EXPECT_GT(prepared["expiresInSeconds"].get<int>(), 0);
  const json ticket = prepared["confirmationId"];

  // The route sends "confirmed": false as it stands; the engine refuses it and keeps the ticket.
  EXPECT_EQ(error_of(route("POST", "sources/delete/commit",
                           json{{"confirmationId", ticket}, {"confirmed", false}}.dump())),
            "editor_confirmation_required:field=confirmed");
  EXPECT_EQ(current_revision(), kRevision);

  const json deleted =
      post("sources/delete/commit", {{"confirmationId", ticket}, {"confirmed", true}});
  EXPECT_EQ(deleted["artifactRevisionId"], "revision-1-2");
  EXPECT_EQ(deleted["recoveryRequired"], false);
  EXPECT_EQ(current_revision(), "revision-1-2");

  // A ticket is used once, and one the engine never issued is no ticket.
  for (const json& used : {ticket, json("delete-made-up")}) {
    EXPECT_EQ(error_of(route("POST", "sources/delete/commit",
                             json{{"confirmationId", used}, {"confirmed", true}}.dump())),
              "editor_confirmation_not_found:field=confirmation_id");
  }
}

// Layer views need no script: the engine serves the document under the session's current view;
// a document without layers is shown as it is, and only under the current view revision.
TEST_F(EditingFlow, ALayerViewIsTheDocumentAsTheCurrentViewShowsIt) {
  const std::string before = document();
  const auto first = route("GET", "optional-content/pdf?viewRevision=session-1-view-1");
  ASSERT_TRUE(first) << text_of(first);
  const auto& shown = std::get<ByteReply>(*first);
  EXPECT_EQ(std::string(shown.begin(), shown.end()), before);

  post("optional-content/view", {{"expectedRevision", kRevision},
                                 {"expectedViewRevision", "session-1-view-1"},
                                 {"reset", true},
                                 {"page", 0}});
  const auto second = route("GET", "optional-content/pdf?viewRevision=session-1-view-2");
  ASSERT_TRUE(second) << text_of(second);
  EXPECT_EQ(error_of(route("GET", "optional-content/pdf?viewRevision=session-1-view-1")),
            "editor_revision_conflict:expected_revision=session-1-view-1:"
            "actual_revision=session-1-view-2:field=layer_view.view_revision");
}

}  // namespace
}  // namespace wendle::editor::router::editing_flow_test
