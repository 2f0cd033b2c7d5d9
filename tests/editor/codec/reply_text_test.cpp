// The reply text path (bridge_to_json_text) against the tree path (bridge_to_json, then the compact
// writer): the same text, the same refusals, and the recorded members as the tree holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "base/json_writer.hpp"
#include "codec_test_support.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/codec/schema_pool.hpp"
#include "editor/codec/sidecar_structs.hpp"
#include "sample_json.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;
using testing::refused;
using testing::tree_chain;

// Whether both paths accepted the reply they were given under `name` (the tree path's result
// `tree`, the text path's `text`), checking that they agree; on disagreement the test fails. It
// takes the results rather than the message so that it is compiled once, not once for every type.
bool results_agree(std::string_view name, const base::Result<base::JsonValue>& tree,
                   const base::Result<ReplyText>& text) {
  SCOPED_TRACE(std::string{name});
  if (!tree) {
    EXPECT_TRUE(refused(text)) << "the text path accepted what the tree path refuses";
    return false;
  }
  EXPECT_TRUE(text.has_value()) << "the text path refused what the tree path accepts";
  if (!text) return false;
  EXPECT_EQ(text->text, base::write_json(*tree));
  base::JsonValue recorded = base::JsonValue::object();
  if (tree->is_object()) {
    for (const std::string_view member : kRecordedReplyMembers) {
      if (const auto it = tree->find(member); it != tree->end())
        recorded[std::string{member}] = *it;
    }
  }
  EXPECT_TRUE(same_json(text->recorded, recorded)) << text->recorded.dump();
  return true;
}

// Whether both paths accept `reply` under `name`, checking that they agree.
template <class M>
bool paths_agree(std::string_view name, const M& reply) {
  return results_agree(name, bridge_to_json(name, reply), bridge_to_json_text(name, reply));
}

TEST(ReplyText, AgreesWithTheTreeOnTheReplyEdgeCases) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(paths_agree("AgentRunn", v2::AgentRun{}));
  EXPECT_FALSE(paths_agree("kelvor.sidecar.v2.AgentRun", v2::AgentRun{}));
  EXPECT_TRUE(paths_agree("ErrorDetail", v2::ErrorDetail{}));
  EXPECT_FALSE(paths_agree("AgentDeleted", v2::AgentDeleted{}));
  EXPECT_TRUE(paths_agree("AgentDeleted", v2::AgentDeleted{.deleted = false}));
  for (const double fraction :
       {3.0, 2.5, -4.0, -0.0, 9007199254740991.0, 9007199254740992.0, 1e300, 0.1 + 0.2, -1e-7})
    EXPECT_TRUE(paths_agree("TaskProgress", v2::TaskProgress{.stage = "s", .fraction = fraction}));
  for (const double fraction : {kNaN, kInfinity, -kInfinity})
    EXPECT_FALSE(paths_agree("TaskProgress", v2::TaskProgress{.stage = "s", .fraction = fraction}));
  EXPECT_TRUE(
      paths_agree("TaskProgress",
                  v2::TaskProgress{.stage = "quote \" back \\ tab \t nl \n \x01 \xE4\xB8\xAD"}));
  EXPECT_FALSE(paths_agree("TaskProgress", v2::TaskProgress{.stage = "\xC3("}));
  EXPECT_FALSE(paths_agree("ResourceData", v2::ResourceData{.content = {1, 2}}));
  EXPECT_TRUE(paths_agree(
      "DtoEditorTextCommitResult",
      v2::DtoEditorTextCommitResult{.can_undo = true,
                                    .artifact_revision_id = "r",
                                    .model_revision = std::numeric_limits<std::uint64_t>::max(),
                                    .file_size = 0}));

  using Tuple = v2::DtoEditorTextPreviewOperation3EndpointsTuple;
  EXPECT_TRUE(paths_agree("DtoEditorTextPreviewOperation3EndpointsTuple",
                          Tuple{.item_1 = 1, .item_2 = 2.5, .item_3 = 3, .item_4 = 4}));
  EXPECT_FALSE(paths_agree("DtoEditorTextPreviewOperation3EndpointsTuple",
                           Tuple{.item_1 = 1, .item_2 = 2.5, .item_4 = 4}));

  using Text = v2::NullableText;
  EXPECT_TRUE(paths_agree("NullableText", Text{.value = Text::Value{std::in_place_index<1>, "a"}}));
  EXPECT_TRUE(paths_agree("NullableText", Text{.value = Text::Value{std::in_place_index<2>}}));
  EXPECT_FALSE(paths_agree("NullableText", Text{}));
  EXPECT_TRUE(paths_agree("NullMarker", v2::NullMarker{}));

  using Value = v2::DtoRecordValueChoice;
  v2::DtoRecord record;
  EXPECT_TRUE(paths_agree("DtoRecord", record));
  record.items["b"] = Value{.value = Value::Value{std::in_place_index<3>, true}};
  record.items["a"] = Value{.value = Value::Value{std::in_place_index<2>, 2.0}};
  record.items["B"] = Value{.value = Value::Value{std::in_place_index<1>, "x"}};
  EXPECT_TRUE(paths_agree("DtoRecord", record));
  record.items["\xFF"] = Value{.value = Value::Value{std::in_place_index<3>, true}};
  EXPECT_FALSE(paths_agree("DtoRecord", record));

  v2::DtoEditorFontAssetAliasesList aliases;
  aliases.items.assign(100'000, "x");
  EXPECT_TRUE(paths_agree("DtoEditorFontAssetAliasesList", aliases));
  aliases.items.push_back("x");
  EXPECT_FALSE(paths_agree("DtoEditorFontAssetAliasesList", aliases));

  using Rotate = v2::DtoEditorPageMutationRequest5;
  for (const double degrees : {90.0, 90.5}) {
    EXPECT_EQ(paths_agree("DtoEditorPageMutationRequest5",
                          Rotate{.operation = "rotate",
                                 .pages = v2::DtoEditorPageMutationRequest5PagesList{.items = {1}},
                                 .degrees = degrees}),
              degrees == 90.0);
  }

  // Another type's bytes under the named type's rules.
  const v2::DtoWatermarkResponsesDiscardremoval discarded{.status = "discarded"};
  EXPECT_TRUE(paths_agree("DtoWatermarkResponsesDiscardremoval", discarded));
  EXPECT_FALSE(paths_agree("DtoWatermarkResponsesCancel", discarded));
  const v2::DtoEditorTextCommitResult without_undo{
      .can_redo = true, .artifact_revision_id = "r", .model_revision = 2, .file_size = 10};
  EXPECT_FALSE(paths_agree("DtoEditorPageCommitResult", without_undo));

  // 24 lists put the innermost tree at depth 48; 25 at 49.
  EXPECT_TRUE(paths_agree("DtoOptionalContentTree", tree_chain(24, false)));
  EXPECT_FALSE(paths_agree("DtoOptionalContentTree", tree_chain(25, false)));
}

TEST(ReplyText, RecordsTheTopLevelMembersASessionRouteReads) {
  const auto reply = bridge_to_json_text(
      "DtoEditorTextCommitResult",
      v2::DtoEditorTextCommitResult{
          .can_redo = true, .artifact_revision_id = "r-2", .model_revision = 7, .file_size = 10});
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(testing::gives(
      reply->recorded, R"({"artifactRevisionId": "r-2", "modelRevision": 7, "fileSize": 10})"));
  const auto list = bridge_to_json_text("DtoEditorFontAssetAliasesList",
                                        v2::DtoEditorFontAssetAliasesList{.items = {"a"}});
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->text, R"(["a"])");
  EXPECT_EQ(list->recorded, base::JsonValue::object());
}

// Every message type with a sample payload, with its required members only and with every member
// filled: both paths agree. The types are gone through at run time, by their codec entries, so
// that the check is compiled once rather than once for every type.
TEST(ReplyText, AgreesWithTheTreeForEveryType) {
  int accepted = 0;
  for (const auto& [full_name, entry] : sidecar_struct_table()) {
    if (!full_name.starts_with(kSidecarPackagePrefix)) continue;
    const std::string_view name = full_name.substr(kSidecarPackagePrefix.size());
    const auto* descriptor = find_sidecar_message(name);
    ASSERT_NE(descriptor, nullptr) << name;
    for (const auto fill : {testing::SampleFill::required, testing::SampleFill::every}) {
      const auto sample = testing::sample_json(*descriptor, fill);
      if (!sample) continue;
      const std::unique_ptr<void, void (*)(void*)> message{entry.create(), entry.destroy};
      if (!detail::request_from_json(name, *sample, *entry.type, message.get(), entry.decode))
        continue;
      if (results_agree(name, detail::reply_to_json(name, *entry.type, message.get(), entry.encode),
                        detail::reply_to_text(name, *entry.type, message.get(), entry.encode)))
        ++accepted;
    }
  }
  EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace wendle::editor::codec
