/*
 * Checks that a JSON array of text operations becomes a list of typed operations in the same
 * order, that an empty array gives an empty list, and that one bad item refuses the whole list.
 */
#include "editor/router/text_preview_operations.hpp"

#include <gtest/gtest.h>

#include "codec_test_support.hpp"

namespace wendle::editor::router {
namespace {

using codec::testing::json;
using codec::testing::refused;

TEST(TextPreviewOperations, ConvertsEachItemInOrder) {
  const auto items = json(R"([
    {"operation": "delete_graphic", "targetIds": ["a", "b"], "expectedRevision": "r1"},
    {"operation": "delete_graphic", "targetIds": [], "expectedRevision": "r2", "layerId": "l"}
  ])");
  const auto operations =
      collect_text_preview_operations(items.get_ref<const base::JsonValue::array_t&>());
  ASSERT_TRUE(operations.has_value());
  ASSERT_EQ(operations->size(), 2u);
  // std::get throws when another alternative is held, so index 4 also checks that delete_graphic
  // was read as the expected operation type.
  const auto& first = std::get<4>((*operations)[0].value);
  EXPECT_EQ(first.target_ids->items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(std::get<4>((*operations)[1].value).layer_id, "l");
  EXPECT_TRUE(collect_text_preview_operations({}).value().empty());
}

TEST(TextPreviewOperations, TheFirstRefusedItemFailsTheList) {
  // The valid first item shows that a partial result is not returned once the second is refused.
  const auto items = json(R"([
    {"operation": "delete_graphic", "targetIds": ["a"], "expectedRevision": "r1"},
    {"operation": "delete_everything"},
    "never read"
  ])");
  EXPECT_TRUE(
      refused(collect_text_preview_operations(items.get_ref<const base::JsonValue::array_t&>())));
}

}  // namespace
}  // namespace wendle::editor::router
