// The layer router against the real stand-in engine: which requests it serves, the "page" query
// of a layer list, what a view change moves and keeps, how a lost view reply is recovered, and
// that the reads are never looked up or sent again.
#include "editor/router/routes/layer_routes.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/editor/test_pdf.hpp"

// A namespace of its own: unity batches put other test files' helpers beside these.
namespace wendle::editor::router::layer_routes_test {
namespace {

using wendle::editor::router::route_steps::open_session_route;
using wendle::editor::router::route_steps::session_route;

using route_answer_text::error_of;

using namespace std::chrono_literals;
using nlohmann::json;
using sidecar::test_support::ConnectedSidecarTest;

constexpr std::string_view kListLayers = "/kelvor.sidecar.v2.OptionalContentService/ListLayers";
constexpr std::string_view kSetView = "/kelvor.sidecar.v2.OptionalContentService/SetView";
constexpr std::string_view kPreviewUpdate =
    "/kelvor.sidecar.v2.OptionalContentService/PreviewUpdate";
constexpr std::string_view kGetDragLayers =
    "/kelvor.sidecar.v2.OptionalContentService/GetDragLayers";
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";
constexpr std::string_view kRevision = "revision-1-1";
constexpr std::string_view kFirstView = "session-1-view-1";

json json_of(const RouteAnswer& answer) {
  return answer ? json::parse(std::get<JsonReply>(*answer).text)
                : json("error " + error_of(answer));
}

// A view change of page 0 from `view`, switching `states` ({"layer-2": true}, ...).
std::string view_body(std::string_view view, const json& states) {
  return json{{"expectedRevision", kRevision},
              {"expectedViewRevision", view},
              {"states", states},
              {"page", 0}}
      .dump();
}

TEST(LayerRouter, AnythingButItsFourRoutesIsNotFoundBeforeAnyCall) {
  // Never connected: a route that matched would fail on its call instead.
  sidecar::SidecarClient client;
  client.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(1);
  client.instance_number = 1;
  const base::JsonValue body = base::JsonValue::object();
  const QueryMap query;
  struct Case {
    std::string_view method;
    std::vector<std::string_view> rest;
  };
  const Case cases[] = {
      {"POST", {"optional-content"}},
      {"GET", {"optional-content", "view"}},
      {"GET", {"optional-content", "pdf"}},
      {"get", {"optional-content"}},
      {"POST", {"optional-content", "View"}},
      {"POST", {"drag-layers", "x"}},
      {"GET", {"drag-layers"}},
      {"POST", {"optional-content", "preview", "x"}},
      {"PUT", {"optional-content"}},
  };
  for (const Case& c : cases) {
    const SessionRouteContext route{.method = c.method,
                                    .rest = c.rest,
                                    .session_segment = "session-1",
                                    .body = body,
                                    .query = query,
                                    .deadline = 10s,
                                    .snapshot = {"session-1", "revision-1-1"}};
    EXPECT_EQ(error_of(route_layer_requests(client, route, {"request-1", route.snapshot})),
              "sidecar_rpc_not_found")
        << c.method << " " << c.rest.size();
  }
}

class LayerRoutes : public ConnectedSidecarTest {
 protected:
  // Connects with `methods` scripted and opens session-1 on a document of eight pages through the
  // router, so that the session's revision is in the client's table and no request asks the
  // engine for it.
  void connect_with_session(const std::string& methods = {}) {
    connect(methods);
    std::ofstream(dir_.path() / "eight.pdf", std::ios::binary) << test_pdf::make_layered_pdf(8);
    const auto opened = open_session_route(*client_, dir_.path() / "eight.pdf");
    ASSERT_EQ(json_of(opened).value("artifactRevisionId", ""), kRevision) << json_of(opened);
  }

  RouteAnswer route(std::string_view method, std::string_view rest,
                    std::optional<std::string_view> body = std::nullopt) {
    return session_route(*client_, "session-1", method, rest, body);
  }

  std::vector<json> requests_of(std::string_view path) const {
    std::vector<json> out;
    for (const auto& call : logged_calls()) {
      if (call["method"] == path) out.push_back(call.value("request", json()));
    }
    return out;
  }

  std::string cached_revision() const {
    std::shared_lock lock{client_->session_cache->lock};
    return client_->session_cache->sessions.at("session-1").artifact_revision_id;
  }
};

// The query map holds form-decoded values: "+" in a raw query is a blank, so a plus sign reaches
// the route only written "%2B". Protobuf JSON leaves page 0 out of the logged request.
TEST_F(LayerRoutes, TheListedPageIsTheQuerysNumberTextOr0AndAnyOtherPageIsRefusedUnsent) {
  connect_with_session();
  struct Case {
    std::string_view query;
    std::optional<std::uint32_t> page;  // none: refused before the call
    std::string code;                   // the answer's error code, empty for an answer
  };
  const Case cases[] = {
      {"", 0, ""},
      {"?other=3", 0, ""},
      {"?page=%2B7", 7, ""},
      {"?page=007", 7, ""},
      {"?page=4294967295", 4294967295u, "editor_page_out_of_range:field=page"},
      {"?page=-1", std::nullopt, "sidecar_request_invalid"},
      {"?page=4294967296", std::nullopt, "sidecar_request_invalid"},
      {"?page=", std::nullopt, "sidecar_request_invalid"},
      {"?page=+7", std::nullopt, "sidecar_request_invalid"},
      {"?page=%2B", std::nullopt, "sidecar_request_invalid"},
      {"?page=-0", std::nullopt, "sidecar_request_invalid"},
      {"?page=1.0", std::nullopt, "sidecar_request_invalid"},
      {"?page=%201", std::nullopt, "sidecar_request_invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const std::size_t calls_before = logged_calls().size();
    auto answer = route("GET", "optional-content" + std::string(c.query));
    EXPECT_EQ(answer ? "" : answer.error().code, c.code);
    // A refused page reaches nothing; a read one is the only call.
    ASSERT_EQ(logged_calls().size(), calls_before + (c.page ? 1 : 0));
    if (!c.page) continue;
    const auto requests = requests_of(kListLayers);
    EXPECT_EQ(requests.back().value("page", 0u), *c.page);
    EXPECT_EQ(requests.back()["snapshot"],
              (json{{"sessionId", "session-1"}, {"artifactRevisionId", kRevision}}));
    if (answer) {
      EXPECT_EQ(json_of(answer)["page"], *c.page);
    }
  }
}

TEST_F(LayerRoutes, AViewChangeMovesTheViewAndKeepsTheArtifactRevision) {
  connect_with_session();
  const json listed = json_of(route("GET", "optional-content"));
  EXPECT_EQ(listed["viewRevision"], kFirstView);
  EXPECT_EQ(listed["visibility"], (json{{"target-0-1", true}, {"target-0-2", false}}));

  const json changed =
      json_of(route("POST", "optional-content/view",
                    view_body(kFirstView, {{"layer-1", false}, {"layer-2", true}})));
  EXPECT_EQ(changed["revision"], kRevision);
  EXPECT_EQ(changed["viewRevision"], "session-1-view-2");
  EXPECT_EQ(changed["visibility"], (json{{"target-0-1", false}, {"target-0-2", true}}));
  EXPECT_EQ(changed["groups"][1]["state"], true);
  EXPECT_EQ(cached_revision(), kRevision);
  // The next list reads the view as the change's reply left it.
  json relisted = json_of(route("GET", "optional-content"));
  EXPECT_EQ(relisted, changed);

  // Sent with the request id the router made and the body's command, in the engine's protobuf
  // JSON, where page 0 is left out.
  const json sent = requests_of(kSetView).at(0);
  EXPECT_EQ(sent["context"]["requestId"].get<std::string>().size(), 32u);
  EXPECT_EQ(sent["context"]["snapshot"]["artifactRevisionId"], kRevision);
  EXPECT_EQ(sent["command"]["expectedViewRevision"], kFirstView);

  // A change based on the view it replaced is the engine's to refuse.
  EXPECT_EQ(error_of(route("POST", "optional-content/view", view_body(kFirstView, json::object())))
                .rfind("editor_revision_conflict:", 0),
            0u);
  EXPECT_EQ(requests_of(kGetOperation).size(), 0u);
}

// Bodies are converted whole: a key the command does not declare ("requestId" among them) or a
// missing required one ends the request before anything is sent.
TEST_F(LayerRoutes, BodiesThatDoNotFitTheirCommandAreRefusedUnsent) {
  connect_with_session();
  const json view = json::parse(view_body(kFirstView, json::object()));
  const json drag = {{"revision", kRevision},
                     {"viewRevision", kFirstView},
                     {"page", 0},
                     {"scale", 1.0},
                     {"groups", json::array()}};
  auto with = [](json body, const json& more) {
    body.update(more);
    return body;
  };
  auto without = [](json body, std::string_view key) {
    body.erase(std::string(key));
    return body;
  };
  struct Case {
    std::string_view rest;
    json body;
  };
  const Case cases[] = {
      {"optional-content/view", with(view, {{"requestId", "r-1"}})},
      {"optional-content/view", with(view, {{"extra", 1}})},
      {"optional-content/view", without(view, "expectedViewRevision")},
      {"optional-content/preview", {{"expectedRevision", kRevision}, {"action", "paint"}}},
      {"optional-content/preview", {{"action", "create"}, {"name", "x"}}},
      {"optional-content/preview",
       {{"expectedRevision", kRevision}, {"action", "create"}, {"name", "x"}, {"requestId", "r"}}},
      {"drag-layers", with(drag, {{"expectedRevision", kRevision}})},
      {"drag-layers", with(drag, {{"page", -1}})},
  };
  const std::size_t calls_before = logged_calls().size();
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(route("POST", c.rest, c.body.dump())), "sidecar_protocol_payload_invalid")
        << c.rest << " " << c.body;
  }
  EXPECT_EQ(logged_calls().size(), calls_before);
}

TEST_F(LayerRoutes, ALayerPreviewIsRecordedAsTheEnginesCandidate) {
  connect_with_session();
  const json preview = json_of(route("POST", "optional-content/preview",
                                     json{{"expectedRevision", kRevision},
                                          {"action", "rename"},
                                          {"layerId", "layer-2"},
                                          {"name", "Ink"}}
                                         .dump()));
  EXPECT_EQ(preview["previewId"], "preview-1");
  EXPECT_EQ(preview["candidateArtifactRevisionId"], "candidate-1");
  EXPECT_EQ(preview["verificationStatus"], "pass");
  EXPECT_EQ(client_->preview_cache->find({"session-1", "preview-1"}),
            (sidecar::PreviewCandidate{"session-1", std::string(kRevision), "candidate-1"}));
  EXPECT_EQ(cached_revision(), kRevision);

  // The engine checks the action's fields; the codec only their types.
  const auto refused = route("POST", "optional-content/preview",
                             json{{"expectedRevision", kRevision},
                                  {"action", "rename"},
                                  {"layerId", "layer-9"},
                                  {"name", "Ink"}}
                                 .dump());
  EXPECT_EQ(error_of(refused),
            "editor_request_invalid:request_id=" +
                requests_of(kPreviewUpdate).back()["context"]["requestId"].get<std::string>() +
                ":field=command.layer_id");
}

TEST_F(LayerRoutes, DragLayersAnswerABackgroundAndOneLayerPerGroupForTheCurrentView) {
  connect_with_session();
  const json body = {{"revision", kRevision},
                     {"viewRevision", kFirstView},
                     {"page", 3},
                     {"scale", 1.5},
                     {"groups", {{{"key", "moved"}, {"targetIds", {"target-3-2"}}}}}};
  const json layers = json_of(route("POST", "drag-layers", body.dump()));
  EXPECT_EQ(layers["revision"], kRevision);
  EXPECT_EQ(layers["viewRevision"], kFirstView);
  EXPECT_EQ(layers["page"], 3);
  ASSERT_EQ(layers["layers"].size(), 2u) << layers;
  EXPECT_EQ(layers["layers"][0]["key"], nullptr);
  EXPECT_EQ(layers["layers"][0]["z"], 0);
  EXPECT_EQ(layers["layers"][1]["key"], "moved");
  EXPECT_EQ(layers["layers"][1]["z"], 1);
  EXPECT_EQ(layers["layers"][1]["png"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u);
  // The snapshot is the body's "revision".
  EXPECT_EQ(requests_of(kGetDragLayers).at(0)["snapshot"]["artifactRevisionId"], kRevision);

  json stale = body;
  stale["viewRevision"] = "session-1-view-0";
  EXPECT_EQ(error_of(route("POST", "drag-layers", stale.dump())),
            "editor_revision_conflict:expected_revision=session-1-view-0:actual_revision="
            "session-1-view-1:field=command.view_revision");
}

// A projection moves 1 to 8 groups: none, or 9, is no request the engine answers with layers.
TEST_F(LayerRoutes, DragLayersOfNoGroupOrOfNineAreRefused) {
  connect_with_session();
  json body = {{"revision", kRevision},
               {"viewRevision", kFirstView},
               {"page", 3},
               {"scale", 1.5},
               {"groups", json::array()}};
  EXPECT_EQ(error_of(route("POST", "drag-layers", body.dump())),
            "editor_request_invalid:field=command.groups");
  for (int i = 0; i < 9; ++i)
    body["groups"].push_back({{"key", "g" + std::to_string(i)}, {"targetIds", {"target-3-2"}}});
  EXPECT_EQ(error_of(route("POST", "drag-layers", body.dump())),
            "editor_request_invalid:field=command.groups");
  body["groups"].erase(8);
  EXPECT_EQ(json_of(route("POST", "drag-layers", body.dump()))["layers"].size(), 9u);
}

// Reads carry no request id: their first failure is the answer, whatever its code.
TEST_F(LayerRoutes, ALayerListOrDragProjectionThatFailsIsNeverLookedUpOrSentAgain) {
  connect_with_session(
      std::string("\"") + std::string(kListLayers) +
      R"(": [{"calls": 1, "loseReply": "unavailable"}, {"calls": 1, "status": {"code": 4}}],
         ")" +
      std::string(kGetDragLayers) + R"(": [{"calls": 1, "loseReply": "internal"}])");
  EXPECT_EQ(error_of(route("GET", "optional-content")), "sidecar_transport_outcome_unknown");
  EXPECT_EQ(error_of(route("GET", "optional-content")), "sidecar_response_timeout");
  const json drag = {{"revision", kRevision},
                     {"viewRevision", kFirstView},
                     {"page", 0},
                     {"scale", 1.0},
                     {"groups", json::array()}};
  EXPECT_EQ(error_of(route("POST", "drag-layers", drag.dump())),
            "sidecar_transport_outcome_unknown");
  EXPECT_EQ(requests_of(kListLayers).size(), 2u);
  EXPECT_EQ(requests_of(kGetDragLayers).size(), 1u);
  EXPECT_EQ(requests_of(kGetOperation).size(), 0u);
}

// A reply lost after the engine changed the view: the receipt says completed, the identical
// request goes once more, and the engine answers it from the first operation without a second
// change. Lost again (the first send's operation still running when it is looked up), the answer
// is the lost-reply text with what the receipt says by then.
TEST_F(LayerRoutes, ALostViewReplyIsLookedUpAndTheSameRequestSentOnce) {
  connect_with_session("\"" + std::string(kSetView) + R"(": [
      {"calls": 1, "loseReply": "unavailable"}, {"calls": 1},
      {"calls": 2, "loseReply": "unavailable", "performMs": 300}])");

  const json recovered =
      json_of(route("POST", "optional-content/view", view_body(kFirstView, {{"layer-2", true}})));
  EXPECT_EQ(recovered["viewRevision"], "session-1-view-2");
  auto sends = requests_of(kSetView);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0], sends[1]);
  EXPECT_EQ(requests_of(kGetOperation).size(), 1u);

  const auto lost =
      route("POST", "optional-content/view", view_body("session-1-view-2", {{"layer-1", false}}));
  sends = requests_of(kSetView);
  ASSERT_EQ(sends.size(), 4u);
  EXPECT_EQ(sends[2], sends[3]);
  EXPECT_EQ(error_of(lost),
            "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:"
            "request_id=" +
                sends[3]["context"]["requestId"].get<std::string>() +
                ":outcome=completed:rpc_status=14");
  EXPECT_EQ(requests_of(kGetOperation).size(), 3u);
  // Each change was carried out once, whatever the client saw.
  EXPECT_EQ(json_of(route("GET", "optional-content"))["viewRevision"], "session-1-view-3");
}

// A lost preview reply is recovered the same way; the engine answers the second send from the
// first operation, so the change makes one candidate, not two.
TEST_F(LayerRoutes, ALostPreviewReplyIsAnsweredFromTheFirstOperation) {
  connect_with_session("\"" + std::string(kPreviewUpdate) +
                       R"(": [{"calls": 1, "loseReply": "unavailable"}])");
  const std::string body =
      json{{"expectedRevision", kRevision}, {"action", "create"}, {"name", "Ink"}}.dump();

  const json recovered = json_of(route("POST", "optional-content/preview", body));
  EXPECT_EQ(recovered["previewId"], "preview-1");
  const auto sends = requests_of(kPreviewUpdate);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0], sends[1]);
  EXPECT_EQ(requests_of(kGetOperation).size(), 1u);
  EXPECT_TRUE(client_->preview_cache->find({"session-1", "preview-1"}).has_value());

  EXPECT_EQ(json_of(route("POST", "optional-content/preview", body))["previewId"], "preview-2");
}

// A list answered after the session moved on (a commit recorded while the call ran) is refused,
// and the newer revision stays cached.
TEST_F(LayerRoutes, AListAnsweredAfterTheSessionMovedOnIsStale) {
  connect_with_session("\"" + std::string(kListLayers) + R"(": [{"calls": 1, "delayMs": 600}])");
  auto committed = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(200ms);
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.at("session-1").artifact_revision_id = "revision-1-2";
  });
  EXPECT_EQ(error_of(route("GET", "optional-content")), "editor_response_stale");
  committed.get();
  EXPECT_EQ(cached_revision(), "revision-1-2");
}

TEST_F(LayerRoutes, AViewWhoseSidecarIsReplacedMidCallIsRefused) {
  connect_with_session("\"" + std::string(kSetView) + R"(": [{"calls": 1, "delayMs": 600}])");
  auto replaced = std::async(std::launch::async, [&] {
    wait_for_call_of(kSetView);
    client_->instance_counter->fetch_add(1);
  });
  EXPECT_EQ(
      error_of(route("POST", "optional-content/view", view_body(kFirstView, {{"layer-2", true}}))),
      "sidecar_instance_changed");
  replaced.get();
  client_->instance_counter->fetch_sub(1);
  EXPECT_EQ(requests_of(kSetView).size(), 1u);
  EXPECT_EQ(cached_revision(), kRevision);
}

}  // namespace
}  // namespace wendle::editor::router::layer_routes_test
