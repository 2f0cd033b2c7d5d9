// The layer and drag commands as the front end calls them, against the real stand-in engine: the
// layer state, a view change, a structural preview and the PDF seen through a view; the ids and
// drag bounds refused before the engine is started.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"
#include "tests/support/grpc_deadline.hpp"

namespace wendle::commands::test {
namespace layer_commands_test {

using nlohmann::json;

constexpr const char* kSession = "session-1";
constexpr const char* kRevision = "revision-1-1";

// Empty for a success, so comparing it with an expected code also fails when the call was wrongly
// accepted. The code is returned whole, with any detail behind a ":", which the stale view check
// below relies on.
std::string layer_code(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

// A refused call is recorded as a failure and gives a null json, so the error is never read as an
// answer. std::get throws if the command answered with bytes instead of JSON.
json layer_json(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << layer_code(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

// An answer that is not bytes gives an empty string without a failure of its own; the callers
// catch it because they look for "%PDF" at the start.
std::string layer_bytes(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << layer_code(result);
  const auto* bytes = result.answer ? std::get_if<app::CommandBytes>(&*result.answer) : nullptr;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A drag request that passes every bound: one group of one target.
json drag_request(const std::string& view_revision) {
  // The bounds tests copy this request and change one member at a time, so it has to stay valid in
  // all the others. json::array keeps the single group inside a list.
  return {{"revision", kRevision},
          {"viewRevision", view_revision},
          {"page", 0},
          {"scale", 1.0},
          {"groups", json::array({{{"key", "block-1"}, {"targetIds", {"target-1-1"}}}})}};
}

// Every layer and drag call has 120 s: a logged call arrives with a little less left.
void expect_layer_deadline(const json& call) {
  // A call logged without a deadline reads as 0 and fails the lower bound. That bound allows 20 s
  // of the 120 s to pass before the call arrives, so a slow machine does not fail the test.
  const int left = call.value("deadlineMs", 0);
  EXPECT_GT(left, 100'000) << call.dump().substr(0, 200);
  EXPECT_LE(left, wendle::test::grpc_deadline_ceiling_ms(120'000)) << call.dump().substr(0, 200);
}

// Adds a layered document and the two lookups the tests repeat: the state of a page and the view
// used for the last read.
class LayerCommands : public CommandFixture {
 protected:
  // The temporary stream closes at the end of its statement, so the file is complete before
  // open_session reads it. ASSERT_EQ leaves only this helper: after a failure here the calling
  // test still goes on.
  void open_document() {
    const auto path = dir.path() / "doc.pdf";
    std::ofstream(path, std::ios::binary) << editor::test_pdf::make_layered_pdf(2);
    const json opened = open_session(path);
    ASSERT_EQ(opened["sessionId"], kSession);
  }

  // The tests call this for the "viewRevision" it returns as much as for the layers, since later
  // calls must quote that value.
  json layer_state(int page) {
    return layer_json(call("editor_optional_content", {{"sessionId", kSession}, {"page", page}}));
  }

  // The layer view the engine was last asked to read.
  json last_layer_view() {
    // Takes the newest entry of the log, so call it straight after the command under check; a
    // later read would take its place.
    const auto reads = engine_calls("/kelvor.sidecar.v2.ResourceService/ReadResource");
    EXPECT_FALSE(reads.empty());
    return reads.empty() ? json() : reads.back()["request"]["layerView"];
  }
};

// Follows one view through its life: read it, change it with its own revision as the expected one,
// read the PDF through the new view, then try the old one again.
TEST_F(LayerCommands, AViewChangeMovesTheViewRevisionAndThePdfIsReadThroughIt) {
  open_document();
  const json state = layer_state(1);
  EXPECT_EQ(state["revision"], kRevision);
  EXPECT_EQ(state["page"], 1);
  // Page 1 is asked for rather than 0, so a page lost on the way and read as 0 would show.
  const auto listed = engine_calls("/kelvor.sidecar.v2.OptionalContentService/ListLayers");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["request"]["page"], 1);
  expect_layer_deadline(listed[0]);

  const std::string first_view = state["viewRevision"];
  // Both expected revisions must match the engine's current ones. The view revision was read with
  // page 1 and is used here with page 0, so it is not tied to a single page.
  const json changed =
      layer_json(call("editor_optional_content_view", {{"sessionId", kSession},
                                                       {"request",
                                                        {{"expectedRevision", kRevision},
                                                         {"expectedViewRevision", first_view},
                                                         {"states", {{"layer-2", true}}},
                                                         {"page", 0}}}}));
  const std::string second_view = changed["viewRevision"];
  EXPECT_NE(second_view, first_view);
  EXPECT_EQ(changed["revision"], kRevision) << "a view change commits nothing";

  const std::string pdf =
      layer_bytes(call("editor_optional_content_pdf", {{"sessionId", kSession},
                                                       {"revision", kRevision},
                                                       {"viewRevision", second_view},
                                                       {"previewId", nullptr}}));
  EXPECT_TRUE(pdf.starts_with("%PDF")) << pdf.substr(0, 20);
  // The whole object is compared, so a "previewId" member sent along, even an empty one, would
  // fail here.
  EXPECT_EQ(last_layer_view(), json({{"viewRevision", second_view}})) << "a null preview is none";

  // The old view is gone: the engine refuses it, and the refusal passes unchanged.
  auto stale =
      call("editor_optional_content_pdf",
           {{"sessionId", kSession}, {"revision", kRevision}, {"viewRevision", first_view}});
  // The detail names the revision that was sent, the one now current and the field at fault. This
  // call leaves "previewId" out, while the one above sent null; both forms get past the request
  // checks.
  EXPECT_EQ(layer_code(stale), "editor_revision_conflict:expected_revision=" + first_view +
                                   ":actual_revision=" + second_view +
                                   ":field=layer_view.view_revision");
}

// The preview is made against the committed revision, then its id is given to the PDF command
// together with the view revision read before the preview.
TEST_F(LayerCommands, AStructuralChangeIsAPreviewWhosePdfIsReadByItsId) {
  open_document();
  const std::string view = layer_state(0)["viewRevision"];
  const json preview =
      layer_json(call("editor_optional_content_preview", {{"sessionId", kSession},
                                                          {"request",
                                                           {{"expectedRevision", kRevision},
                                                            {"action", "rename"},
                                                            {"layerId", "layer-1"},
                                                            {"name", "Renamed"}}}}));
  // Fatal on purpose: the id is read from a const json further down, where a missing key must not
  // be looked up.
  ASSERT_TRUE(preview.contains("previewId")) << preview.dump();
  const auto updates = engine_calls("/kelvor.sidecar.v2.OptionalContentService/PreviewUpdate");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["request"]["command"]["name"], "Renamed");
  expect_layer_deadline(updates[0]);

  const std::string pdf =
      layer_bytes(call("editor_optional_content_pdf", {{"sessionId", kSession},
                                                       {"revision", kRevision},
                                                       {"viewRevision", view},
                                                       {"previewId", preview["previewId"]}}));
  EXPECT_TRUE(pdf.starts_with("%PDF"));
  // The id must arrive in the layer view of the read itself, since a PDF of the unchanged document
  // would also start with "%PDF".
  EXPECT_EQ(last_layer_view()["previewId"], preview["previewId"]);
  EXPECT_EQ(layer_state(0)["revision"], kRevision) << "only a commit moves the revision";
}

// No document is opened first, so the log starts empty and an entry in it could come only from the
// calls under check.
TEST_F(LayerCommands, MalformedIdsAreRefusedBeforeTheEngineStarts) {
  const std::string longest(128, 'r');
  struct Case {
    std::string command;
    json payload;
  };
  // The preview is a json and not a string, so that a case can pass null, which means no preview,
  // as well as "", which is refused.
  auto pdf = [](std::string session, std::string revision, std::string view, json preview) {
    return Case{"editor_optional_content_pdf",
                {{"sessionId", session},
                 {"revision", revision},
                 {"viewRevision", view},
                 {"previewId", preview}}};
  };
  // The revision cases are 129 characters, one over the limit, and none at all. The others hold
  // characters with a meaning in a path or query, such as "/", "?" and "&", or a space or a letter
  // outside ASCII. Session, revision, view and preview ids each have a bad case.
  const std::vector<Case> cases = {
      pdf(kSession, longest + "r", "v", nullptr),
      pdf(kSession, "", "v", nullptr),
      pdf(kSession, kRevision, "a/b", nullptr),
      pdf(kSession, kRevision, "a?b", nullptr),
      pdf(kSession, kRevision, "a&previewId=x", nullptr),
      pdf(kSession, kRevision, "a b", nullptr),
      pdf(kSession, kRevision, "\xc3\xa9", nullptr),
      pdf(kSession, kRevision, "v", ""),
      pdf(kSession, kRevision, "v", "../pdf"),
      pdf("session/1", kRevision, "v", nullptr),
      {"editor_optional_content", {{"sessionId", "../sessions"}, {"page", 0}}},
      {"editor_optional_content_view",
       {{"sessionId", ""}, {"request", {{"expectedRevision", kRevision}}}}},
      {"editor_optional_content_preview",
       {{"sessionId", "a.b"}, {"request", {{"expectedRevision", kRevision}}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layer_code(call(c.command, c.payload)), "optional_content_request_invalid")
        << c.command << " " << c.payload.dump();
  }
  // Must stand before the call below, which does reach the engine and fills the log.
  EXPECT_TRUE(engine_calls().empty()) << "the engine was started";

  // A revision of 128 letters is well formed: it reaches the engine, which does not know it.
  auto long_revision =
      call("editor_optional_content_pdf",
           {{"sessionId", kSession}, {"revision", longest}, {"viewRevision", "v"}});
  // No session is open, so this call cannot succeed. The two checks together show that the refusal
  // came from beyond the id check.
  EXPECT_NE(layer_code(long_revision), "optional_content_request_invalid");
  EXPECT_FALSE(engine_calls().empty());
}

TEST_F(LayerCommands, AViewRequestIsSentWithOnlyItsGivenMembersAndTheRouteJudgesThem) {
  open_document();
  // The route needs the expected view revision and the page: a request without them is refused
  // there, not here.
  auto bare = call("editor_optional_content_view",
                   {{"sessionId", kSession}, {"request", {{"expectedRevision", kRevision}}}});
  // The call fails, but with another code than the one for malformed ids, so the request got past
  // the command's own check. SetView is still not called.
  EXPECT_FALSE(bare.answer);
  EXPECT_NE(layer_code(bare), "optional_content_request_invalid");
  EXPECT_TRUE(engine_calls("/kelvor.sidecar.v2.OptionalContentService/SetView").empty());

  const auto too_far =
      call("editor_optional_content", {{"sessionId", kSession}, {"page", 4294967296ull}});
  // 4294967296 is 2^32, one more than an unsigned 32-bit number can hold. Cut down to 32 bits it
  // would become page 0 and be answered, so it has to be refused instead.
  EXPECT_EQ(layer_code(too_far), "sidecar_request_invalid");
}

// Two groups give three layers: the background first, with a null key, then one layer for each
// group in the order of the request, so "block-2" stands at index 2.
TEST_F(LayerCommands, TheDragProjectionAnswersABackgroundAndOneLayerPerGroup) {
  open_document();
  const std::string view = layer_state(0)["viewRevision"];
  json request = drag_request(view);
  request["groups"].push_back({{"key", "block-2"}, {"targetIds", {"target-1-2"}}});
  const json layers =
      layer_json(call("editor_drag_layers", {{"sessionId", kSession}, {"request", request}}));
  ASSERT_EQ(layers["layers"].size(), 3u) << layers.dump();
  EXPECT_TRUE(layers["layers"][0]["key"].is_null());
  EXPECT_EQ(layers["layers"][2]["key"], "block-2");
  EXPECT_EQ(layers["revision"], kRevision);
  const auto drags = engine_calls("/kelvor.sidecar.v2.OptionalContentService/GetDragLayers");
  ASSERT_EQ(drags.size(), 1u);
  expect_layer_deadline(drags[0]);
  EXPECT_EQ(drags[0]["request"]["command"]["groups"]["items"].size(), 2u);
}

TEST_F(LayerCommands, DragRequestsOutOfBoundsAreRefusedBeforeTheEngineStarts) {
  // Builds a fresh request for each case, so that one bound is broken at a time. "view-1" need not
  // exist, because these requests must be refused before a view is looked up.
  auto with = [](auto change) {
    json request = drag_request("view-1");
    change(request);
    return request;
  };
  // Starts from json::array() so that a count of 0 gives an empty list and not null. The keys
  // differ, "k0", "k1" and so on, so a repeated key cannot be the reason for a refusal.
  auto groups = [](int count) {
    json all = json::array();
    for (int i = 0; i < count; ++i) {
      all.push_back({{"key", "k" + std::to_string(i)}, {"targetIds", {"t"}}});
    }
    return all;
  };
  // 1001 targets, one more than a group may have; the accepted cases below reuse the list after
  // dropping one.
  json many_targets = json::array();
  for (int i = 0; i < 1001; ++i) many_targets.push_back("t" + std::to_string(i));
  // (A scale that is not finite cannot be written in JSON: the front end cannot send one.)
  const std::vector<json> refused = {
      with([&](json& r) { r["groups"] = groups(0); }),
      with([&](json& r) { r["groups"] = groups(9); }),
      with([](json& r) { r["scale"] = 0.0999; }),
      with([](json& r) { r["scale"] = 4.0001; }),
      with([](json& r) { r["revision"] = std::string(129, 'r'); }),
      with([](json& r) { r["revision"] = ""; }),
      with([](json& r) { r["viewRevision"] = ""; }),
      with([](json& r) { r["groups"][0]["key"] = ""; }),
      with([](json& r) { r["groups"][0]["key"] = std::string(201, 'k'); }),
      with([](json& r) { r["groups"][0]["targetIds"] = json::array(); }),
      with([&](json& r) { r["groups"][0]["targetIds"] = many_targets; }),
      with([](json& r) {
        // A good id first and an empty one second: looking at the first alone would let this
        // through.
        r["groups"][0]["targetIds"] = {"t", ""};
      }),
  };
  for (const json& request : refused) {
    EXPECT_EQ(
        layer_code(call("editor_drag_layers", {{"sessionId", kSession}, {"request", request}})),
        "drag_projection_request_invalid")
        << request.dump().substr(0, 200);
  }
  // A bad session id gets the same code as a request out of bounds.
  for (const char* session : {"", "a.b", "a/b"}) {
    EXPECT_EQ(layer_code(call("editor_drag_layers",
                              {{"sessionId", session}, {"request", drag_request("view-1")}})),
              "drag_projection_request_invalid")
        << session;
  }
  EXPECT_TRUE(engine_calls().empty()) << "the engine was started";

  // The bounds themselves pass and reach the engine.
  open_document();
  // From here on the requests reach the engine, so they need its real view revision in place of
  // "view-1".
  const std::string view = layer_state(0)["viewRevision"];
  auto at_view = [&](auto change) {
    json request = drag_request(view);
    change(request);
    return request;
  };
  // Leaves "t1" to "t1000", exactly the 1000 allowed.
  many_targets.erase(many_targets.begin());
  const std::vector<json> accepted = {
      at_view([&](json& r) { r["groups"] = groups(8); }),
      at_view([](json& r) { r["scale"] = 0.1; }),
      at_view([](json& r) { r["scale"] = 4.0; }),
      at_view([&](json& r) {
        // The longest key and the longest target list go together in one group, so neither limit
        // depends on the other being small.
        r["groups"][0]["key"] = std::string(200, 'k');
        r["groups"][0]["targetIds"] = many_targets;
      }),
  };
  for (const json& request : accepted) {
    EXPECT_TRUE(call("editor_drag_layers", {{"sessionId", kSession}, {"request", request}}).answer)
        << request.dump().substr(0, 200);
  }
  // Each accepted request makes exactly one engine call, four in all, and none of the refused
  // requests above adds to the count.
  EXPECT_EQ(engine_calls("/kelvor.sidecar.v2.OptionalContentService/GetDragLayers").size(),
            accepted.size());
}

}  // namespace layer_commands_test
}  // namespace wendle::commands::test
