/*
 * Pins the JSON contract of editor tables: the table itself, its cells, its border, its source
 * border segments and the recognition result that assigns targets to cells. Valid tables are built
 * as value trees from two constant texts, then single members are changed to provoke one outcome
 * at a time. The expectations show that reading judges types, required keys and unknown keys,
 * while positions and spans are not compared with the grid. Written text is checked for key order,
 * for nulls and for the one key that may be left out.
 */
#include "types/editor_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_cases.hpp"

namespace wendle::types {
namespace {

using testing::decoded;
using testing::expect_outcomes;
using testing::json;

// Holds all twelve cell keys with valid values, so a case that changes one member can fail for
// that member only.
constexpr const char* kCell =
    R"({"row":0,"column":0,"rowSpan":1,"columnSpan":1,"text":"","fill":null,"color":[0,0,0,1],)"
    R"("fontAssetId":null,"fontSize":null,"padding":null,"alignment":"left","verticalAlignment":"top"})";

// It has all four border keys, so a table built with it decodes without relying on the border's
// optional color.
constexpr const char* kBorder =
    R"({"color":[0,0,0,1],"width":1,"lineStyle":"solid","scope":"all"})";

// The front end's new table: rows and columns all 1, one default cell per grid position.
base::JsonValue new_table(int rows, int columns) {
  // Only the scalar members come from this text; the three lists and the border are added below.
  auto table =
      json(R"({"fontAssetId":"font-noto-sans-cjk-sc","fontSize":10,"padding":3,"pattern":"grid"})");
  // The lists are created before the loops so that a count of zero would still leave an empty
  // array under each key, which the reader needs: null in place of `rows` is refused.
  table["rows"] = base::JsonValue::array();
  table["columns"] = base::JsonValue::array();
  table["cells"] = base::JsonValue::array();
  for (int r = 0; r < rows; ++r) table["rows"].push_back(1);
  for (int c = 0; c < columns; ++c) table["columns"].push_back(1);
  // Cells are laid out row by row, so the cell at row r and column c has index r * columns + c. In
  // a 3 by 3 table, row 2 and column 1 is index 7.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      auto cell = json(kCell);
      cell["row"] = r;
      cell["column"] = c;
      table["cells"].push_back(cell);
    }
  }
  table["border"] = json(kBorder);
  return table;
}

// A cell with one member replaced, or removed when `value` is empty.
std::string cell_with(const std::string& key, std::string_view value) {
  auto cell = json(kCell);
  // No JSON text is empty, so an empty `value` can mean removal without hiding a real value. A
  // null member has to be asked for with the text null, and the two differ: a missing color and a
  // null color give different errors.
  if (value.empty()) {
    cell.erase(key);
  } else {
    cell[key] = json(value);
  }
  return base::write_json(cell);
}

// The front end sends whole numbers for the sizes and the writer returns them as 1.0, so its text
// is compared with literals and not with the input.
TEST(EditorTable, ANewTableWritesEveryNullableCellKeyAndNoSourceBorders) {
  auto table = base::decode_from_value<EditorTable>(new_table(3, 3));
  ASSERT_TRUE(table) << table.error().display();
  const std::string text = base::encode_to_text(*table);
  EXPECT_TRUE(text.starts_with(R"({"rows":[1.0,1.0,1.0],"columns":[1.0,1.0,1.0],"cells":[)"))
      << text;
  // Absent choices such as the fill and the font are written as null and not dropped, so a written
  // cell has its full set of keys.
  EXPECT_NE(
      text.find(R"({"row":2,"column":1,"rowSpan":1,"columnSpan":1,"text":"","fill":null,)"
                R"("color":[0.0,0.0,0.0,1.0],"fontAssetId":null,"fontSize":null,"padding":null,)"
                R"("alignment":"left","verticalAlignment":"top"})"),
      std::string::npos);
  testing::expect_text_round_trip(*table);

  // An empty `sourceBorderStyles` list and a missing one are different states: the empty list is
  // written back, and as the first key.
  auto with_segments = new_table(1, 1);
  with_segments["sourceBorderStyles"] = base::JsonValue::array();
  EXPECT_TRUE(base::encode_to_text(decoded<EditorTable>(base::write_json(with_segments)))
                  .starts_with(R"({"sourceBorderStyles":[],"rows":)"));
  // Null is read as if the key were missing, so the text starts with `rows` again.
  with_segments["sourceBorderStyles"] = nullptr;
  EXPECT_TRUE(base::encode_to_text(decoded<EditorTable>(base::write_json(with_segments)))
                  .starts_with(R"({"rows":)"));
}

// Ranges are not judged here: a row span of 0 and row 99 both decode. A missing font size is
// accepted as well, while a missing color is an error because a cell must have one.
TEST(EditorTable, CellAndTableErrors) {
  const std::string cell_unknown =
      "unknown field `colspan`, expected one of `row`, `column`, `rowSpan`, `columnSpan`, `text`, "
      "`fill`, `color`, `fontAssetId`, `fontSize`, `padding`, `alignment`, `verticalAlignment`";
  // The strings made by cell_with are temporaries that live until the end of this whole call.
  // Their c_str() pointers are therefore good inside it, but would dangle if the table were stored
  // in a variable first.
  expect_outcomes<EditorTableCell>({
      {cell_with("color", "null").c_str(), "invalid type: null, expected an array of length 4"},
      {cell_with("color", "").c_str(), "missing field `color`"},
      {cell_with("rowSpan", "0").c_str(), "ok"},
      {cell_with("row", "99").c_str(), "ok"},
      {cell_with("fontSize", "").c_str(), "ok"},
      {cell_with("colspan", "2").c_str(), cell_unknown.c_str()},
      {R"([0,0,1,1,"",null,[0,0,0,1],null,null,null,"left"])",
       "invalid length 11, expected struct EditorTableCell with 12 elements"},
  });
  // Sets one member of a valid 1 by 1 table, adding the key if it is new, as with `borders`. It
  // has no way to remove a key, unlike cell_with.
  auto table_with = [](const std::string& key, std::string_view value) {
    auto table = new_table(1, 1);
    table[key] = json(value);
    return base::write_json(table);
  };
  // Two faults are planted so that the message reveals which member is read first. Although
  // `cells` is declared before `border`, a value tree is walked in byte order of its keys, so the
  // border's fault is reported and the row of -1 is never reached.
  auto bad_border_and_cell = new_table(1, 1);
  bad_border_and_cell["border"] = 5;
  bad_border_and_cell["cells"][0]["row"] = -1;
  // An empty `rows` list is accepted although the table still has a cell in row 0, since the lists
  // aren't compared with each other. The array form has no such freedom in its length: all nine
  // elements are needed, with null standing in for missing source borders.
  expect_outcomes<EditorTable>({
      {table_with("rows", R"(["a"])").c_str(), "invalid type: string \"a\", expected f64"},
      {table_with("rows", "null").c_str(), "invalid type: null, expected a sequence"},
      {table_with("rows", "[]").c_str(), "ok"},
      {table_with("cells", "[5]").c_str(),
       "invalid type: integer `5`, expected struct EditorTableCell"},
      {table_with("border", R"([null,1,"solid","outer"])").c_str(), "ok"},
      {table_with("border", R"("solid")").c_str(),
       "invalid type: string \"solid\", expected struct EditorTableBorder"},
      {table_with("sourceBorderStyles", "[[]]").c_str(),
       "invalid length 0, expected struct EditorTableSourceBorder with 7 elements"},
      // border sorts before cells.
      {base::write_json(bad_border_and_cell).c_str(),
       "invalid type: integer `5`, expected struct EditorTableBorder"},
      {table_with("borders", "null").c_str(),
       "unknown field `borders`, expected one of `sourceBorderStyles`, `rows`, `columns`, `cells`, "
       "`fontAssetId`, `fontSize`, `padding`, `pattern`, `border`"},
      {R"([null,[1],[1],[],"f",10,3,"grid"])",
       "invalid length 8, expected struct EditorTable with 9 elements"},
      {R"([null,[1],[1],[],"f",10,3,"grid",[null,1,"solid","all"]])", "ok"},
  });
}

// Each record is read on its own here, which shows its rules without those of the table around it.
// In object form some keys may be left out, but the array form needs its full length for each of
// these records.
TEST(EditorTable, BordersSegmentsAndRecognitions) {
  // The border is read from any value: an object, an array, else an invalid type.
  expect_outcomes<EditorTableBorder>({
      {"true", "invalid type: boolean `true`, expected struct EditorTableBorder"},
      {"null", "invalid type: null, expected struct EditorTableBorder"},
      {R"([null,1,"solid"])",
       "invalid length 3, expected struct EditorTableBorder with 4 elements"},
      {R"([null,1,"solid","all",0])", "invalid length 5, expected fewer elements in array"},
      {R"({"width":1,"lineStyle":"solid","scope":"all","colour":[0,0,0,1]})",
       "unknown field `colour`, expected one of `color`, `width`, `lineStyle`, `scope`"},
      {R"({"width":1,"scope":"all"})", "missing field `lineStyle`"},
  });
  // A missing color is accepted and comes back as an explicit null, so reading and writing a
  // border can add a key to it.
  EXPECT_EQ(base::encode_to_text(
                decoded<EditorTableBorder>(R"({"width":1,"lineStyle":"solid","scope":"all"})")),
            R"({"color":null,"width":1.0,"lineStyle":"solid","scope":"all"})");

  // Boundary, start and end are unsigned, so -1 is refused by type. A segment whose start equals
  // its end still decodes, as the first case shows with 1 and 1.
  expect_outcomes<EditorTableSourceBorder>({
      {R"({"axis":"v","boundary":2,"start":1,"end":1,"width":0.5,"lineStyle":"solid"})", "ok"},
      {R"({"axis":"v","boundary":2,"start":1,"end":-1,"width":0.5,"lineStyle":"solid"})",
       "invalid value: integer `-1`, expected usize"},
      {R"(["h",0,0,1,null,1])",
       "invalid length 6, expected struct EditorTableSourceBorder with 7 elements"},
      {R"({"axis":"h","boundary":0,"start":0,"end":1,"width":1})", "missing field `lineStyle`"},
  });

  // An assignment may leave out its row and column as an object, but ["e",null] is refused because
  // the array form counts elements: it has 2 and needs 3. A row of 1.5 is refused, not rounded.
  expect_outcomes<EditorTableRecognition>({
      {R"({"assignments":[{"targetId":"e","row":2,"column":null}],"excludedPaths":[]})", "ok"},
      {R"({"assignments":[],"excludedPaths":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"assignments":[],"excludedPaths":[],"mode":"x"})",
       "unknown field `mode`, expected `assignments` or `excludedPaths`"},
      {R"({"assignments":["e"],"excludedPaths":[]})",
       "invalid type: string \"e\", expected struct EditorTableAssignment"},
      {R"({"assignments":[{"row":1}],"excludedPaths":[]})", "missing field `targetId`"},
      {R"({"assignments":[{"targetId":"e","row":1.5}],"excludedPaths":[]})",
       "invalid type: floating point `1.5`, expected usize"},
      {R"({"assignments":[["e",null]],"excludedPaths":[]})",
       "invalid length 2, expected struct EditorTableAssignment with 3 elements"},
      {R"({"assignments":[{"targetId":"e","page":1}],"excludedPaths":[]})",
       "unknown field `page`, expected one of `targetId`, `row`, `column`"},
      {R"([[]])", "invalid length 1, expected struct EditorTableRecognition with 2 elements"},
  });
  // Both forms are mixed on purpose. The array ["e",2,null] and the object with only a target id
  // both end up as objects with all three keys, the unset ones as null.
  EXPECT_EQ(base::encode_to_text(
                decoded<EditorTableRecognition>(R"([[["e",2,null],{"targetId":"f"}],["p"]])")),
            R"({"assignments":[{"targetId":"e","row":2,"column":null},)"
            R"({"targetId":"f","row":null,"column":null}],"excludedPaths":["p"]})");
}

}  // namespace
}  // namespace wendle::types
