// Typed messages to JSON on the carried schema's own types.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "codec_test_support.hpp"
#include "editor/codec/bridge_json.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;
using testing::gives;
using testing::refused;
using testing::tree_chain;

// The message is the same empty AgentRun throughout, so the name alone decides. It has to be the
// exact short name: one letter too many, a leading space, another case, the package-qualified form
// and the empty string are each refused, not trimmed or completed.
TEST(ReplyToJson, UnknownNamesFail) {
  const v2::AgentRun run{};
  for (const char* name : {"AgentRunn", "TaskState", "TaskService", "kelvor.sidecar.v2.AgentRun",
                           "", " AgentRun", "agentRun"}) {
    EXPECT_TRUE(refused(bridge_to_json(name, run))) << name;
  }
}

// Presence decides what is written. A field without it cannot tell unset from zero, so its zero
// value appears as an empty string, false or an empty array. A field with presence disappears when
// unset, unless the schema requires it.
TEST(ReplyToJson, ObjectsWriteFieldsWithoutPresenceAndLeaveOutAbsentOptionalOnes) {
  EXPECT_TRUE(gives(bridge_to_json("ErrorDetail", v2::ErrorDetail{}),
                    R"({"reasonCode": "", "requestId": "", "outcomeUnknown": false,
                        "affectedPageNumbers": [], "numericDetails": []})"));
  // The enum goes out as its plain number, not as a name.
  EXPECT_TRUE(gives(bridge_to_json("TaskStatus", v2::TaskStatus{.state = 3}), R"({"state": 3})"));
  // An absent required field fails; an absent optional one is left out.
  EXPECT_TRUE(refused(bridge_to_json("AgentDeleted", v2::AgentDeleted{})));
  // A set false is a value, not an absence, so the required member is satisfied and written.
  EXPECT_TRUE(gives(bridge_to_json("AgentDeleted", v2::AgentDeleted{.deleted = false}),
                    R"({"deleted": false})"));
}

TEST(ReplyToJson, NumbersTakeTheirExactForms) {
  struct Case {
    double value;
    const char* json;  // nullptr: refused
  };
  // A whole double is expected as an integer up to 9007199254740991, which is 2^53 - 1. From 2^53
  // on neighbouring integers share a double, so the value keeps its floating form with ".0".
  // Negative zero loses its sign, and NaN and the infinities are refused because JSON has no
  // number for them.
  const Case cases[] = {
      {3.0, "3"},
      {2.5, "2.5"},
      {-4.0, "-4"},
      {-0.0, "0"},
      {9007199254740991.0, "9007199254740991"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e300, "1e300"},
      {std::numeric_limits<double>::quiet_NaN(), nullptr},
      {std::numeric_limits<double>::infinity(), nullptr},
      {-std::numeric_limits<double>::infinity(), nullptr},
  };
  for (const auto& c : cases) {
    // The stage is the same valid text in each row, so a refusal comes from the fraction.
    const auto converted =
        bridge_to_json("TaskProgress", v2::TaskProgress{.stage = "s", .fraction = c.value});
    if (c.json == nullptr) {
      EXPECT_TRUE(refused(converted)) << c.value;
    } else {
      EXPECT_TRUE(gives(converted, R"({"stage": "s", "fraction": )" + std::string{c.json} + "}"))
          << c.value;
    }
  }
  // Integer fields do not follow the 2^53 rule for doubles: 2^64 - 1 must keep every digit, which
  // a pass through a double would round to 2^64. The false and the 0 are set explicitly and so are
  // written.
  EXPECT_TRUE(gives(bridge_to_json("DtoEditorTextCommitResult",
                                   v2::DtoEditorTextCommitResult{
                                       .can_undo = true,
                                       .can_redo = false,
                                       .artifact_revision_id = "r",
                                       .model_revision = std::numeric_limits<std::uint64_t>::max(),
                                       .file_size = 0}),
                    R"({"canUndo": true, "canRedo": false, "artifactRevisionId": "r",
                        "modelRevision": 18446744073709551615, "fileSize": 0})"));
}

TEST(ReplyToJson, TuplesNeedEveryItem) {
  using Tuple = v2::DtoEditorTextPreviewOperation3EndpointsTuple;
  // A tuple becomes an array by position, and its item names do not appear. Its whole doubles
  // follow the same number rule, so 2.5 stays a fraction while 1 has none.
  EXPECT_TRUE(gives(bridge_to_json("DtoEditorTextPreviewOperation3EndpointsTuple",
                                   Tuple{.item_1 = 1, .item_2 = 2.5, .item_3 = 3, .item_4 = 4}),
                    "[1, 2.5, 3, 4]"));
  // With item_3 unset, leaving it out would move item_4 into third place, so the whole tuple is
  // refused.
  EXPECT_TRUE(refused(bridge_to_json("DtoEditorTextPreviewOperation3EndpointsTuple",
                                     Tuple{.item_1 = 1, .item_2 = 2.5, .item_4 = 4})));
}

TEST(ReplyToJson, UnionsGiveTheirBranchAndNeedOne) {
  using Text = v2::NullableText;
  // The union adds no wrapper: the chosen branch is the whole JSON value. Index 1 is the text
  // branch and index 2 the null branch.
  EXPECT_TRUE(gives(
      bridge_to_json("NullableText", Text{.value = Text::Value{std::in_place_index<1>, "abc"}}),
      R"("abc")"));
  EXPECT_TRUE(gives(
      bridge_to_json("NullableText", Text{.value = Text::Value{std::in_place_index<2>}}), "null"));
  // A default-constructed value sits at index 0, which is no branch, so there is nothing to write.
  // That differs from choosing the null branch.
  EXPECT_TRUE(refused(bridge_to_json("NullableText", Text{})));
  EXPECT_TRUE(gives(bridge_to_json("NullMarker", v2::NullMarker{}), "null"));
}

TEST(ReplyToJson, ListsAndMapsWrapTheirItems) {
  // List and map messages turn into a bare array or object with no "items" member around it, also
  // when empty.
  EXPECT_TRUE(gives(
      bridge_to_json("DtoEditorFontAssetAliasesList", v2::DtoEditorFontAssetAliasesList{}), "[]"));
  EXPECT_TRUE(gives(bridge_to_json("DtoRecord", v2::DtoRecord{}), "{}"));
  using Value = v2::DtoRecordValueChoice;
  v2::DtoRecord record;
  // "b" goes in before "a", but the output has them in key order. The dump below compares text, so
  // it pins that order and the form of 2.0 as 2.
  record.items["b"] = Value{.value = Value::Value{std::in_place_index<3>, true}};
  record.items["a"] = Value{.value = Value::Value{std::in_place_index<2>, 2.0}};
  const auto converted = bridge_to_json("DtoRecord", record);
  EXPECT_TRUE(gives(converted, R"({"a": 2, "b": true})"));
  EXPECT_EQ(converted->dump(), R"({"a":2,"b":true})");
}

TEST(ReplyToJson, ItemLimitsAreOneHundredThousand) {
  v2::DtoEditorFontAssetAliasesList aliases;
  // The limit is inclusive: 100,000 items pass and one more fails the whole reply instead of being
  // cut off.
  aliases.items.assign(100'000, "x");
  const auto full = bridge_to_json("DtoEditorFontAssetAliasesList", aliases);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->size(), 100'000u);
  aliases.items.push_back("x");
  EXPECT_TRUE(refused(bridge_to_json("DtoEditorFontAssetAliasesList", aliases)));

  using Value = v2::DtoRecordValueChoice;
  v2::DtoRecord record;
  // The branch at index 3 is a bool, here value-initialized to false. The distinct numeric keys
  // matter, because emplace ignores a key that is already there.
  for (int i = 0; i < 100'000; ++i)
    record.items.emplace(std::to_string(i), Value{.value = Value::Value{std::in_place_index<3>}});
  EXPECT_TRUE(bridge_to_json("DtoRecord", record).has_value());
  // This key cannot equal a number's text, so it does add entry 100,001.
  record.items.emplace("one more", Value{.value = Value::Value{std::in_place_index<3>}});
  EXPECT_TRUE(refused(bridge_to_json("DtoRecord", record)));
}

TEST(ReplyToJson, BytesAndInvalidTextAreRefused) {
  // The bytes field is refused even when empty, so the refusal does not depend on its content.
  EXPECT_TRUE(refused(bridge_to_json("ResourceData", v2::ResourceData{})));
  EXPECT_TRUE(refused(bridge_to_json("ResourceData", v2::ResourceData{.content = {1, 2}})));
  // 0xC3 opens a two-byte UTF-8 sequence, and "(" cannot continue one.
  EXPECT_TRUE(refused(bridge_to_json("TaskProgress", v2::TaskProgress{.stage = "\xC3("})));
}

TEST(ReplyToJson, LiteralsAreCheckedOnTheProducedValue) {
  using Rotate = v2::DtoEditorPageMutationRequest5;
  // Only the degrees vary; the operation and the pages stay valid.
  const auto rotate = [](double degrees) {
    return Rotate{.operation = "rotate",
                  .pages = v2::DtoEditorPageMutationRequest5PagesList{.items = {1}},
                  .degrees = degrees};
  };
  // The double 90.0 is first written as the integer 90 and then matched against the literal, so
  // the check sees the JSON form and not the C++ one.
  EXPECT_TRUE(gives(bridge_to_json("DtoEditorPageMutationRequest5", rotate(90.0)),
                    R"({"operation": "rotate", "pages": [1], "degrees": 90})"));
  EXPECT_TRUE(refused(bridge_to_json("DtoEditorPageMutationRequest5", rotate(90.5))));
}

TEST(ReplyToJson, TheNamedTypesRulesDecideForSharedBytes) {
  const v2::DtoWatermarkResponsesDiscardremoval discarded{.status = "discarded"};
  EXPECT_TRUE(gives(bridge_to_json("DtoWatermarkResponsesDiscardremoval", discarded),
                    R"({"status": "discarded"})"));
  // The struct still says "discarded", but the name given selects the rules, and those of the
  // cancel response do not allow that text.
  EXPECT_TRUE(refused(bridge_to_json("DtoWatermarkResponsesCancel", discarded)));
  const v2::DtoWatermarkResponsesCancel cancelled{.status = "cancel_requested"};
  // The cancel name does accept its own literal, so the refusal above came from the text and not
  // from the name.
  EXPECT_TRUE(gives(bridge_to_json("DtoWatermarkResponsesCancel", cancelled),
                    R"({"status": "cancel_requested"})"));

  // can_undo is left unset. The same message then passes under one name and fails under the other,
  // which shows that the name's rules make the difference.
  const v2::DtoEditorTextCommitResult without_undo{
      .can_redo = true, .artifact_revision_id = "r", .model_revision = 2, .file_size = 10};
  EXPECT_TRUE(gives(bridge_to_json("DtoEditorTextCommitResult", without_undo),
                    R"({"canRedo": true, "artifactRevisionId": "r", "modelRevision": 2,
                        "fileSize": 10})"));
  EXPECT_TRUE(refused(bridge_to_json("DtoEditorPageCommitResult", without_undo)));
}

TEST(ReplyToJson, MessagesConvertFortyEightLevelsDeep) {
  // 24 lists: the innermost tree sits at depth 48.
  const auto deepest = bridge_to_json("DtoOptionalContentTree", tree_chain(24, false));
  ASSERT_TRUE(deepest.has_value());
  // Each list adds two levels, itself and the tree inside it, so 24 lists take the tree from depth
  // 0 to 48. The trees leave no mark in the JSON, hence 24 brackets and not 48.
  std::string expected = std::string(24, '[') + "\"leaf\"" + std::string(24, ']');
  EXPECT_EQ(deepest->dump(), expected);
  // 25 lists, the innermost empty, at depth 49.
  EXPECT_TRUE(refused(bridge_to_json("DtoOptionalContentTree", tree_chain(25, true))));
}

}  // namespace
}  // namespace wendle::editor::codec
