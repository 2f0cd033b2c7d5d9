// The list elements of the sidecar's replies that are not fonts: text sources, merge sources,
// prepared outputs and bookmark levels, each read from JSON text.
#include <gtest/gtest.h>

#include <string>

#include "record_io_cases.hpp"
#include "reply_cases.hpp"
#include "types/editor_bookmark_summary.hpp"
#include "types/editor_merge_import_result.hpp"
#include "types/editor_source_inventory.hpp"
#include "types/prepared_page_output.hpp"

namespace wendle::types {
namespace {

using testing::expect_text_outcomes;
using testing::failure;

// All required keys except readOnly, without braces. The columns expected below depend on its
// length: it is 154 characters, so after the opening brace the first character added by a case
// stands at column 156.
constexpr const char* kItemKeys =
    R"("sourceId":"s","textPreview":"t","textTruncated":false,"decoding":"decoded",)"
    R"("location":"baseline_only","paintIntent":"paint","metricPageRelation":"inside")";

// Text passed in must begin with its own comma. An empty string gives an object that lacks
// readOnly.
std::string item_with(const std::string& more) { return "{" + std::string(kItemKeys) + more + "}"; }

TEST(EditorSourceItemRecord, OptionalFieldsAndPoints) {
  auto bare = base::decode_from_text<EditorSourceItem>(item_with(R"(,"readOnly":true)"));
  ASSERT_TRUE(bare) << failure(bare);
  EXPECT_FALSE(bare->origin);
  EXPECT_FALSE(bare->editable_unit_id);
  // A point is an array of exactly two numbers, and whole numbers such as 72 are taken as well as
  // fractions.
  auto placed = base::decode_from_text<EditorSourceItem>(
      item_with(R"(,"origin":[72,700.5],"editableUnitId":"u1","readOnly":false)"));
  ASSERT_TRUE(placed) << failure(placed);
  EXPECT_EQ(placed->origin, (base::Point{72.0, 700.5}));
  EXPECT_EQ(placed->editable_unit_id, "u1");
  // Values outside the protocol's lists read unchanged.
  auto odd = base::decode_from_text<EditorSourceItem>(
      R"(["s","t",true,"garbled","elsewhere","smudge","beside",null,null,false])");
  // In the array form null keeps the places of origin and editableUnitId, so that readOnly stays
  // tenth.
  ASSERT_TRUE(odd) << failure(odd);
  EXPECT_EQ(odd->location, "elsewhere");
  EXPECT_FALSE(odd->origin);
  EXPECT_FALSE(odd->editable_unit_id);
}

// Unlike an agent's source reference, this record cannot drop optional members from an array,
// since the required readOnly comes last.
TEST(EditorSourceItemRecord, Refusals) {
  // The text reader stops at the first surplus element, so a third coordinate or an eleventh
  // member is "trailing characters" at that element, not an invalid length. The length in a
  // message need not be the element count: arrays of nine and of eight both report 9, while one of
  // seven reports 7.
  expect_text_outcomes<EditorSourceItem>({
      {item_with(""), "missing field `readOnly` at line 1 column 156"},
      {item_with(R"(,"readOnly":true,"origin":[1])"),
       "invalid length 1, expected an array of length 2 at line 1 column 184"},
      {item_with(R"(,"readOnly":true,"origin":[1,2,3])"),
       "trailing characters at line 1 column 187"},
      {item_with(R"(,"readOnly":true,"origin":{"x":1,"y":2})"),
       "invalid type: map, expected an array of length 2 at line 1 column 181"},
      {R"(["s","t",true,"d","l","p","m",null,null])",
       "invalid length 9, expected struct EditorSourceItem with 10 elements at line 1 column 40"},
      {R"(["s","t",true,"d","l","p","m",null])",
       "invalid length 9, expected struct EditorSourceItem with 10 elements at line 1 column 35"},
      {R"(["s","t",true,"d","l","p","m"])",
       "invalid length 7, expected struct EditorSourceItem with 10 elements at line 1 column 30"},
      {R"(["s","t",true,"d","l","p","m",null,null,false,1])",
       "trailing characters at line 1 column 47"},
      {"5", "invalid type: integer `5`, expected struct EditorSourceItem at line 1 column 1"},
  });
}

TEST(ReplyListElements, CountsAreSizesAndByteSizesU64) {
  // 5368709120 is 5 * 2^30, above the 32-bit limit of 4294967295, so a file size cut to 32 bits
  // would fail here.
  auto source = base::decode_from_text<EditorMergeSource>(
      R"({"sourceId":"m1","name":"a.pdf","pageCount":3,"fileSize":5368709120})");
  ASSERT_TRUE(source) << failure(source);
  EXPECT_EQ(source->file_size, 5368709120u);
  // A bad number is reported at its last character: -1 fills columns 15 and 16, hence 16. The
  // repeated sourceId fails at the second key, before the missing keys can be noticed.
  expect_text_outcomes<EditorMergeSource>({
      {R"(["m1","a.pdf",-1,1])", "invalid value: integer `-1`, expected usize at line 1 column 16"},
      {R"(["m1","a.pdf",1,1.5])",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 19"},
      {R"(["m1","a.pdf",1])",
       "invalid length 3, expected struct EditorMergeSource with 4 elements at line 1 column 16"},
      {R"({"sourceId":"a","sourceId":"a"})", "duplicate field `sourceId` at line 1 column 26"},
  });
  // Fields are not checked against each other: a startPage of 3 with an endPage of 2 reads. A
  // whole number written as 1.0 is still a floating point and is refused, while
  // 18446744073709551615, the largest u64, fits.
  expect_text_outcomes<PreparedPageOutput>({
      {R"({"outputId":"o","startPage":3,"endPage":2,"pageCount":1,"fileSize":9})", "ok"},
      {R"(["o",1.0,1,1,9])",
       "invalid type: floating point `1.0`, expected usize at line 1 column 8"},
      {R"(["o",1,1,1])",
       "invalid length 4, expected struct PreparedPageOutput with 5 elements at line 1 column 11"},
      {R"(["o",1,1,1,18446744073709551615])", "ok"},
  });
  // All three members are required in both forms, and the counts cannot be negative.
  expect_text_outcomes<EditorBookmarkLevel>({
      {R"({"level":1,"title":"Chapter","boundaryCount":2,"outputCount":3})", "ok"},
      {R"({"level":1,"level":1})", "duplicate field `level` at line 1 column 18"},
      {R"([1,2])",
       "invalid length 2, expected struct EditorBookmarkLevel with 3 elements at line 1 column 5"},
      {R"([1,2,-3])", "invalid value: integer `-3`, expected usize at line 1 column 7"},
  });
}

}  // namespace
}  // namespace wendle::types
