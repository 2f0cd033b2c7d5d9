// The routes under /v1/editor/ that name no session (fonts, system fonts, image information, icon
// search and icons) through route_sidecar_request against the real stand-in engine: what each
// sends (read back from the engine's call log), the query and segment rules, and the replies the
// schema refuses.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"

// A namespace of its own: the test files are compiled several to a unit.
namespace wendle::editor::router::sessionless_routes_test {
namespace {

using route_answer_text::error_of;
using route_answer_text::text_of;

using namespace std::chrono_literals;
using nlohmann::json;
using sidecar::test_support::ConnectedSidecarTest;

constexpr std::string_view kListFonts = "/kelvor.sidecar.v2.ResourceService/ListFonts";
constexpr std::string_view kSearchIcons = "/kelvor.sidecar.v2.ResourceService/SearchIcons";
constexpr std::string_view kGetIcon = "/kelvor.sidecar.v2.ResourceService/GetIcon";
constexpr std::string_view kGetImageInfo = "/kelvor.sidecar.v2.ResourceService/GetImageInfo";

// One library font record as the engine would send it (protobuf JSON), every field set.
json font_record() {
  return json::parse(R"({
    "assetId": "font-local-1", "family": "Noto Sans SC", "source": "local",
    "displayName": "Noto Sans SC", "aliases": {"items": ["NotoSansSC"]}, "cjkPreferred": true,
    "category": "hei", "faceIndex": 0, "postscriptName": {"case1": {}}, "licenseId": "OFL-1.1",
    "embeddingMode": "installable", "embeddingAllowed": true, "subsettingAllowed": true,
    "writeSubsetMode": "subset"})");
}

std::string script_entries(std::string_view method, const json& entries) {
  return "\"" + std::string{method} + "\": " + entries.dump();
}

class SessionlessRoutes : public ConnectedSidecarTest {
 protected:
  RouteAnswer get(std::string_view path, std::chrono::nanoseconds deadline = 10s) {
    return route_sidecar_request(
        {.client = *client_, .method = "GET", .path = path, .deadline = deadline});
  }

  // The request of the last logged call of `method`, as protobuf JSON.
  json last_request(std::string_view method) const {
    json request;
    for (const auto& call : logged_calls())
      if (call["method"] == method) request = call.value("request", json());
    return request;
  }
};

TEST_F(SessionlessRoutes, FontListsAnswerTheirRecordsAndRefuseOnesTheSchemaDoesNot) {
  json missing_license = font_record();
  missing_license.erase("licenseId");
  json odd_category = font_record();
  odd_category["category"] = "serif";
  connect(script_entries(kListFonts, json::array({
                                         {{"calls", 1}, {"reply", {{"fonts", {font_record()}}}}},
                                         {{"calls", 1}, {"reply", {{"fonts", {missing_license}}}}},
                                         {{"calls", 1}, {"reply", {{"fonts", {odd_category}}}}},
                                     })));

  EXPECT_EQ(text_of(get("/v1/editor/fonts")),
            R"({"fonts":[{"aliases":["NotoSansSC"],"assetId":"font-local-1","category":"hei",)"
            R"("cjkPreferred":true,"displayName":"Noto Sans SC","embeddingAllowed":true,)"
            R"("embeddingMode":"installable","faceIndex":0,"family":"Noto Sans SC",)"
            R"("licenseId":"OFL-1.1","postscriptName":null,"source":"local",)"
            R"("subsettingAllowed":true,"writeSubsetMode":"subset"}]})");
  EXPECT_EQ(last_request(kListFonts), json::object());
  EXPECT_EQ(error_of(get("/v1/editor/fonts")), "sidecar_protocol_payload_invalid");
  EXPECT_EQ(error_of(get("/v1/editor/fonts")), "sidecar_protocol_payload_invalid");
  // The engine's own answer: its built-in font alone, as no font folder is given.
  const json own = json::parse(text_of(get("/v1/editor/fonts")));
  ASSERT_EQ(own["fonts"].size(), 1u);
  EXPECT_EQ(own["fonts"][0]["assetId"], "font-noto-sans-cjk-sc");
  // The engine lists the installed fonts, which differ from machine to machine.
  EXPECT_TRUE(json::parse(text_of(get("/v1/editor/system-fonts")))["fonts"].is_array());
  EXPECT_EQ(calls_of(kListFonts), 4u);
}

TEST_F(SessionlessRoutes, IconSearchQueriesSendExactlyWhatTheyName) {
  connect();
  const std::string invalid = "sidecar_request_invalid";
  struct Row {
    std::string_view query;
    json sent;
    // Icons on the answered page of the engine's catalogue.
    std::size_t found = 0;
    std::string refusal = {};
  };
  // Protobuf JSON leaves out an empty query and offset 0, but shows a prefix or style set empty.
  const Row rows[] = {
      {"", json::object(), 4},
      {"?prefix=", {{"prefix", ""}}, 4},
      {"?style=&prefix=mdi&query=%E5%AE%B6+1&x=y",
       {{"query", "家 1"}, {"prefix", "mdi"}, {"style", ""}}},
      {"?style=no-such-style", {{"style", "no-such-style"}}},
      {"?offset=%2B7", {{"offset", 7}}, 2},
      {"?offset=007", {{"offset", 7}}, 2},
      {"?offset=4294967295", {{"offset", 4294967295u}}},
      {"?offset=+7", {}, 0, invalid},
      {"?offset=4294967296", {}, 0, invalid},
      {"?offset=-1", {}, 0, invalid},
      {"?offset=-0", {}, 0, invalid},
      {"?offset=1.0", {}, 0, invalid},
      {"?offset=%2B", {}, 0, invalid},
      {"?offset=", {}, 0, invalid},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.query);
    const std::size_t before = calls_of(kSearchIcons);
    const auto answer = get("/v1/editor/icons/search" + std::string{row.query});
    if (!row.refusal.empty()) {
      EXPECT_EQ(error_of(answer), row.refusal);
      EXPECT_EQ(calls_of(kSearchIcons), before);
      continue;
    }
    if (row.found == 0) {
      EXPECT_EQ(text_of(answer),
                R"({"items":[],"nextOffset":null,"translatedTerms":[],"unmappedChinese":false})");
    } else {
      EXPECT_EQ(json::parse(text_of(answer))["items"].size(), row.found);
    }
    EXPECT_EQ(last_request(kSearchIcons), row.sent);
  }
}

TEST_F(SessionlessRoutes, AnIconNameHasOnlyItsEscapedColonsDecoded) {
  const json icon = {{"name", "mdi:home"},      {"collection", "mdi"},
                     {"license", "Apache-2.0"}, {"licenseUrl", "https://example.org/l"},
                     {"aspect", 1.5},           {"components", json::object()}};
  connect(script_entries(kGetIcon, json::array({{{"reply", icon}}})));
  struct Row {
    std::string_view path;
    std::string_view name;
  };
  const Row rows[] = {
      {"/v1/editor/icons/mdi%3Ahome", "mdi:home"},
      {"/v1/editor/icons/mdi%3ahome", "mdi:home"},
      {"/v1/editor/icons/a%3A%3Ab", "a::b"},
      {"/v1/editor/icons/x%253Ay", "x%253Ay"},
      {"/v1/editor/icons/a%20b", "a%20b"},
      {"/v1/editor/icons/Search", "Search"},
      {"/v1/editor/icons/%3A", ":"},
      {"/v1/editor/icons/%3", "%3"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(text_of(get(row.path)),
              R"({"aspect":1.5,"collection":"mdi","components":[],"license":"Apache-2.0",)"
              R"("licenseUrl":"https://example.org/l","name":"mdi:home"})")
        << row.path;
    EXPECT_EQ(last_request(kGetIcon), (json{{"name", row.name}})) << row.path;
  }
  // A trailing slash asks for the empty name, which protobuf JSON leaves out.
  EXPECT_TRUE(get("/v1/editor/icons/"));
  EXPECT_EQ(last_request(kGetIcon), json::object());
  EXPECT_EQ(calls_of(kGetIcon), std::size(rows) + 1);
  // "search" is always the search.
  EXPECT_TRUE(get("/v1/editor/icons/search"));
  EXPECT_EQ(calls_of(kGetIcon), std::size(rows) + 1);
  EXPECT_EQ(calls_of(kSearchIcons), 1u);
}

TEST_F(SessionlessRoutes, ImageInfoPassesTheIdOnAndTheSidecarsRefusalBack) {
  connect(script_entries(
      kGetImageInfo,
      json::array({
          {{"calls", 1}, {"reply", {{"assetId", "image-local-1"}, {"width", 640}, {"height", 0}}}},
          {{"calls", 1}, {"reply", {{"assetId", "image-local-1"}, {"width", 640}}}},
          {{"calls", 1},
           {"status",
            {{"code", 5},
             {"message", "no such image"},
             {"errorDetail", {{"reasonCode", "editor_asset_not_found"}, {"field", "asset_id"}}}}}},
      })));
  EXPECT_EQ(text_of(get("/v1/editor/images/image-local-1/info")),
            R"({"assetId":"image-local-1","height":0,"width":640})");
  EXPECT_EQ(last_request(kGetImageInfo), (json{{"assetId", "image-local-1"}}));
  // A reply without its height breaks the schema.
  EXPECT_EQ(error_of(get("/v1/editor/images/x/info")), "sidecar_protocol_payload_invalid");
  // Any id goes to the sidecar as it stands; the sidecar's refusal is the answer.
  EXPECT_EQ(error_of(get("/v1/editor/images/..%2Fetc%3A/info")),
            "editor_asset_not_found:field=asset_id");
  EXPECT_EQ(last_request(kGetImageInfo), (json{{"assetId", "..%2Fetc%3A"}}));
  EXPECT_EQ(calls_of("/kelvor.sidecar.v2.TaskService/GetOperation"), 0u);
}

TEST_F(SessionlessRoutes, ASidecarReplacedBeforeOrDuringTheCallEndsTheRoute) {
  connect(script_entries("/kelvor.sidecar.v2.ResourceService/ListSystemFonts",
                         json::array({{{"calls", 1}, {"delayMs", 600}}})));
  auto replaced = std::async(std::launch::async, [&] {
    wait_for_call_of("/kelvor.sidecar.v2.ResourceService/ListSystemFonts");
    client_->instance_counter->fetch_add(1);
  });
  EXPECT_EQ(error_of(get("/v1/editor/system-fonts")), "sidecar_instance_changed");
  replaced.get();
  EXPECT_EQ(error_of(get("/v1/editor/fonts")), "sidecar_instance_changed");
  EXPECT_EQ(calls_of("/kelvor.sidecar.v2.ResourceService/ListSystemFonts"), 1u);
  EXPECT_EQ(calls_of(kListFonts), 0u);
  client_->instance_counter->fetch_sub(1);
}

}  // namespace
}  // namespace wendle::editor::router::sessionless_routes_test
