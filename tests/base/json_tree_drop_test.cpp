#include "base/json_tree_drop.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wendle::base {
namespace {

TEST(JsonTreeDrop, EmptiesAMixedTreeAndLeavesNull) {
  JsonValue tree = JsonValue::object();
  tree["units"] = JsonValue::array();
  for (int i = 0; i < 100; ++i) {
    tree["units"].push_back({{"id", "unit-with-a-long-identifier-" + std::to_string(i)},
                             {"box", {1, 2.5, -3, 4}},
                             {"empty", JsonValue::object()},
                             {"nested", {{"list", {JsonValue::array(), {{"k", nullptr}}}}}}});
  }
  tree["scalar"] = "text";
  drop_json_tree(std::move(tree));
  EXPECT_TRUE(tree.is_null());

  for (JsonValue plain :
       {JsonValue{}, JsonValue{7}, JsonValue{"text"}, JsonValue::array(), JsonValue::object()}) {
    drop_json_tree(std::move(plain));
    EXPECT_TRUE(plain.is_null());
  }
}

// The walk keeps its own path instead of recursing, so a chain far deeper than any stack could
// take drops as well as a flat tree.
TEST(JsonTreeDrop, DropsAChainDeeperThanTheStackCouldRecurse) {
  JsonValue tree = JsonValue::array();
  JsonValue* tip = &tree;
  for (int level = 0; level < 200'000; ++level) {
    JsonValue& next =
        level % 2 == 0 ? tip->emplace_back(JsonValue::object()) : (*tip)["k"] = JsonValue::array();
    tip = &next;
  }
  tip->push_back(1);
  drop_json_tree(std::move(tree));
  EXPECT_TRUE(tree.is_null());
}

}  // namespace
}  // namespace wendle::base
