// The icon picker's command against the stand-in engine's own icon catalogue, with no script:
// a search finds an icon, that icon's name fetches its drawing, and the catalogue pages and
// filters as the search values ask.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace icon_catalogue_test {

using nlohmann::json;

// Checks the icon search command against the engine's built-in catalogue, from a search to a
// single drawing. Requests go through icons(), which wraps them in the command's payload and
// returns the parsed answer; a refusal is read with icon_error() instead. The expected lists
// follow the catalogue's order, so a change to its icons or page size changes the table of
// searches.
std::string icon_error(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

// A refusal or an answer that is not JSON text records a failure where it applies and yields a
// null json, so nothing is parsed from it.
json icon_answer(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer.has_value()) << icon_error(result);
  const auto* text = result.answer ? std::get_if<app::JsonText>(&*result.answer) : nullptr;
  return text ? json::parse(text->text) : json();
}

std::vector<std::string> icon_names(const json& page) {
  std::vector<std::string> names;
  for (const json& item : page["items"]) names.push_back(item["name"].get<std::string>());
  return names;
}

class IconCatalogue : public CommandFixture {
 protected:
  json icons(const json& request) {
    return icon_answer(call("editor_icons", {{"request", request}}));
  }
};

TEST_F(IconCatalogue, ASearchedIconFetchesItsDrawingAndAnUnknownNameIsNotFound) {
  // The search ignores case: "HOME" finds "mdi:home". The prefix leaves out the icon of the same
  // name in the other collection.
  const json found = icons({{"query", "HOME"}, {"prefix", "mdi"}});
  ASSERT_EQ(icon_names(found), std::vector<std::string>{"mdi:home"});
  EXPECT_EQ(found["items"][0]["collection"], "mdi");
  EXPECT_EQ(found["items"][0]["style"], "filled");
  EXPECT_EQ(found["nextOffset"], nullptr);

  // The name is taken from the search result unchanged, which proves that search results can be
  // used as they are for fetching.
  const json icon = icons({{"name", found["items"][0]["name"]}});
  EXPECT_EQ(icon["name"], "mdi:home");
  EXPECT_EQ(icon["license"], found["items"][0]["license"]);
  ASSERT_EQ(icon["components"].size(), 1u);
  const json& drawing = icon["components"][0];
  EXPECT_TRUE(drawing["fill"]);
  EXPECT_FALSE(drawing["stroke"]);
  const json& segments = drawing["segments"];
  // More than two segments means that something is drawn between the opening move and the closing
  // one.
  ASSERT_GT(segments.size(), 2u);
  EXPECT_EQ(segments.front()[0], "M");
  EXPECT_EQ(segments.back(), json::array({"Z", json::array()}));
  // The drawing is measured in icon box units.
  for (const json& segment : segments) {
    // A segment is a pair of a letter and its coordinates. The closing "Z" has an empty list, so
    // this loop skips it.
    for (const json& coordinate : segment[1]) {
      EXPECT_GE(coordinate.get<double>(), 0.0);
      EXPECT_LE(coordinate.get<double>(), 1.0);
    }
  }

  // Unlike the search, a fetch by name is exact: neither a capital prefix nor a name without its
  // prefix finds the icon.
  for (const char* unknown : {"mdi:no-such-icon", "MDI:home", "home"}) {
    const auto refused = call("editor_icons", {{"request", {{"name", unknown}}}});
    EXPECT_TRUE(icon_error(refused).starts_with("editor_resource_not_found"))
        << unknown << ": " << icon_error(refused);
  }
}

TEST_F(IconCatalogue, SearchesPageThroughTheMatchesOfTheirCollectionAndStyle) {
  struct Row {
    json request;
    std::vector<std::string> names;
    json next_offset;
  };
  // A page holds four of the nine icons: offsets 0 and 4 give full pages and name 4 and 8 as the
  // next, and offset 8 gives the last icon and null. An offset past the end, an unknown collection
  // or a search without matches gives an empty page, not an error.
  const Row rows[] = {
      {json::object(), {"tabler:home", "tabler:star", "tabler:heart", "tabler:check"}, 4},
      {{{"offset", 4}}, {"tabler:arrow-right", "mdi:home", "mdi:star", "mdi:heart"}, 8},
      {{{"offset", 8}}, {"mdi:check"}, nullptr},
      {{{"offset", 20}}, {}, nullptr},
      {{{"query", "heart"}}, {"tabler:heart", "mdi:heart"}, nullptr},
      {{{"query", "heart"}, {"style", "outline"}}, {"tabler:heart"}, nullptr},
      {{{"query", "e"}, {"prefix", "tabler"}, {"style", "all"}},
       {"tabler:home", "tabler:heart", "tabler:check"},
       nullptr},
      {{{"prefix", "lucide"}}, {}, nullptr},
      {{{"query", "no such icon"}}, {}, nullptr},
  };
  for (const Row& row : rows) {
    // Names the request in failure messages, as the rows share the same expectations.
    SCOPED_TRACE(row.request.dump());
    const json page = icons(row.request);
    EXPECT_EQ(icon_names(page), row.names);
    EXPECT_EQ(page["nextOffset"], row.next_offset);
    EXPECT_EQ(page["translatedTerms"], json::array());
  }
}

}  // namespace icon_catalogue_test
}  // namespace wendle::commands::test
