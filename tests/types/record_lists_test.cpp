// Lists of records, read by the one list decoder wherever a record holds them: from a command's
// argument value (drag layer groups, merge output pages, table assignments) and from a reply's text
// (system font candidates).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record_cases.hpp"
#include "types/drag_layers_request.hpp"
#include "types/editor_table.hpp"
#include "types/page_output_requests.hpp"
#include "types/system_font_response.hpp"

namespace wendle::types {
namespace {

using testing::json;

std::string drag_groups(std::string_view groups) {
  auto request = RecordIo<DragLayersRequest>::from_value(
      json(R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":)" +
           std::string(groups) + "}"));
  return request ? "ok, " + std::to_string(request->groups.size()) : request.error().display();
}

std::string merge_pages(std::string_view request_json) {
  auto request = RecordIo<EditorMergeOutputRequest>::from_value(json(request_json));
  return request ? "ok, " + std::to_string(request->pages.size()) : request.error().display();
}

std::string table_assignments(std::string_view assignments) {
  auto recognition = base::decode_from_value<EditorTableRecognition>(
      json(R"({"excludedPaths":[],"assignments":)" + std::string(assignments) + "}"));
  return recognition ? "ok, " + std::to_string(recognition->assignments.size())
                     : recognition.error().display();
}

std::string font_candidates(std::string_view fonts) {
  auto response = parse_system_font_response(R"({"fonts":)" + std::string(fonts) + "}");
  return response ? "ok, " + std::to_string(response->fonts.size()) : response.error().display();
}

constexpr const char* kFont = R"({"fontId":"f","family":"F","displayName":"D","aliases":[],)"
                              R"("cjkPreferred":true,"category":"song"})";

TEST(RecordLists, EveryListReadsElementsInEitherFormAndStopsAtTheFirstBadOne) {
  const std::string font = kFont;
  const struct {
    std::string (*read)(std::string_view);
    std::string list;
    const char* outcome;
  } cases[] = {
      // Empty lists, and objects mixed with arrays.
      {drag_groups, "[]", "ok, 0"},
      {drag_groups, R"([{"key":"a","targetIds":["t"]},["b",[]],["a",["t"]]])", "ok, 3"},
      {merge_pages, R"({"pages":[]})", "ok, 0"},
      {merge_pages, R"([[{"sourceId":"current","page":1},["s2",0]]])", "ok, 2"},
      {font_candidates, "[]", "ok, 0"},
      {font_candidates, "[" + font + R"(,["g","G","E",["x"],false,"hei"]])", "ok, 2"},
      // Anything but an array is not a list.
      {drag_groups, "{}", "invalid type: map, expected a sequence"},
      {merge_pages, R"({"pages":"p"})", R"(invalid type: string "p", expected a sequence)"},
      {merge_pages, "[{}]", "invalid type: map, expected a sequence"},
      {table_assignments, "null", "invalid type: null, expected a sequence"},
      {font_candidates, "{}", "invalid type: map, expected a sequence at line 1 column 9"},
      // An element that is neither an object nor an array names the element's record.
      {drag_groups, "[null]", "invalid type: null, expected struct DragLayerGroup"},
      {drag_groups, R"(["a"])", R"(invalid type: string "a", expected struct DragLayerGroup)"},
      {merge_pages, R"({"pages":[3]})",
       "invalid type: integer `3`, expected struct EditorMergeOutputPage"},
      {table_assignments, "[true]",
       "invalid type: boolean `true`, expected struct EditorTableAssignment"},
      {table_assignments, R"([{"targetId":"e","row":1,"column":null},["f",null,2]])", "ok, 2"},
      {font_candidates, "[null]",
       "invalid type: null, expected struct EditorSystemFontCandidate at line 1 column 14"},
      // The first bad element ends the list with its own error; later ones are not looked at.
      {drag_groups, R"([{"key":"a","targetIds":[]},{"key":"b"},{"key":7},null])",
       "missing field `targetIds`"},
      {merge_pages, R"({"pages":[["s",1],["s",-1],5]})",
       "invalid value: integer `-1`, expected usize"},
      {font_candidates, "[" + font + R"(,{"fontId":"g"},null])",
       "missing field `family` at line 1 column 121"},
      {font_candidates, "[" + font + ",]", "trailing comma at line 1 column 108"},
      // After the last element the array must close.
      {font_candidates, "[" + font, "expected `,` or `]` at line 1 column 107"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.list), c.outcome) << c.list;
}

TEST(RecordLists, KeepTheOrderOfTheArrayDuplicatesIncluded) {
  auto request = RecordIo<DragLayersRequest>::from_value(
      json(R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":)"
           R"([["b",["t2"]],{"targetIds":[],"key":"a"},["b",["t2"]]]})"));
  ASSERT_TRUE(request) << request.error().display();
  EXPECT_EQ(request->groups, (std::vector<DragLayerGroup>{
                                 {.key = "b", .target_ids = {"t2"}},
                                 {.key = "a", .target_ids = {}},
                                 {.key = "b", .target_ids = {"t2"}},
                             }));
}

}  // namespace
}  // namespace wendle::types
