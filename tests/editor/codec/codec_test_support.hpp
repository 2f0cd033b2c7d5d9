// What the codec's tests share: JSON from text, the one refusal, and strict comparison.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "base/json_text_reader.hpp"
#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/literal_list.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::codec::testing {

// JSON text read as the program reads the front end's payloads (non-negative integers unsigned).
inline base::JsonValue json(std::string_view text) {
  auto value = base::parse_json_value(text);
  if (!value) ADD_FAILURE() << "test JSON does not parse: " << text;
  return value ? *value : base::JsonValue{};
}

// The codec's one failure: its code and no detail.
template <class T>
::testing::AssertionResult refused(const base::Result<T>& result) {
  if (result) return ::testing::AssertionFailure() << "the payload was accepted";
  if (result.error().code != "sidecar_protocol_payload_invalid" || !result.error().detail.empty())
    return ::testing::AssertionFailure()
           << "failed with " << result.error().code << " / " << result.error().detail;
  return ::testing::AssertionSuccess();
}

// The same JSON, number forms included.
inline ::testing::AssertionResult gives(const base::Result<base::JsonValue>& result,
                                        std::string_view expected_text) {
  if (!result) return ::testing::AssertionFailure() << "refused: " << result.error().code;
  const base::JsonValue expected = json(expected_text);
  if (!same_json(*result, expected))
    return ::testing::AssertionFailure() << "gave " << result->dump() << ", not " << expected_text;
  return ::testing::AssertionSuccess();
}

// Whether `whole` holds all of `part`: the same scalars (number forms included), arrays of the
// same length whose elements hold `part`'s, objects with at least `part`'s keys.
inline bool holds_json(const base::JsonValue& whole, const base::JsonValue& part) {
  if (part.is_object()) {
    if (!whole.is_object()) return false;
    for (auto it = part.begin(); it != part.end(); ++it) {
      const auto found = whole.find(it.key());
      if (found == whole.end() || !holds_json(*found, it.value())) return false;
    }
    return true;
  }
  if (part.is_array()) {
    if (!whole.is_array() || whole.size() != part.size()) return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (!holds_json(whole[i], part[i])) return false;
    }
    return true;
  }
  return same_json(whole, part);
}

// A chain of optional-content trees: each tree (at an even depth) holds a list (at the next odd
// depth) of one tree, down to the innermost tree.
inline protocol::v2::DtoOptionalContentTree tree_chain(int lists, bool innermost_list_empty) {
  using Tree = protocol::v2::DtoOptionalContentTree;
  Tree tree{.value = Tree::Value{std::in_place_index<1>, "leaf"}};
  if (innermost_list_empty) {
    tree.value.emplace<4>(protocol::Owned<protocol::v2::DtoOptionalContentTree3List>{
        protocol::v2::DtoOptionalContentTree3List{}});
    --lists;
  }
  for (int i = 0; i < lists; ++i) {
    protocol::v2::DtoOptionalContentTree3List list;
    list.items.push_back(std::move(tree));
    tree = Tree{};
    tree.value.emplace<4>(
        protocol::Owned<protocol::v2::DtoOptionalContentTree3List>{std::move(list)});
  }
  return tree;
}

}  // namespace wendle::editor::codec::testing
