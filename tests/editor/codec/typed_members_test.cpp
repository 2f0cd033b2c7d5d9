// Every reply and request member of the typed families through the generic templates, and for
// every message type the struct walk against the road through bytes under the type's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "codec_test_support.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/codec/schema_pool.hpp"
#include "editor/codec/sidecar_plans.hpp"
#include "editor/codec/sidecar_structs.hpp"
#include "sample_json.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;

// The sample payload of the type `name`; none (and the test fails) when the schema has no such
// type or no payload for it.
std::optional<base::JsonValue> round_trip_sample(std::string_view name) {
  const auto* descriptor = find_sidecar_message(name);
  EXPECT_NE(descriptor, nullptr);
  if (descriptor == nullptr) return std::nullopt;
  auto sample = testing::sample_json(*descriptor);
  EXPECT_TRUE(sample.has_value());
  return sample;
}

// Whether `written`, the JSON written from the message `sample` was read into, holds the sample;
// the test fails when it does not.
bool holds_sample(const base::JsonValue& sample, const base::Result<base::JsonValue>& written) {
  EXPECT_TRUE(written.has_value()) << sample.dump();
  if (!written) return false;
  EXPECT_TRUE(testing::holds_json(*written, sample))
      << written->dump() << " lacks " << sample.dump();
  return true;
}

// A payload the type accepts, read into the typed message and written back: the members given
// come back unchanged (fields without presence come back too, at their defaults), and the JSON
// written reads back into the same message. The checks live in the helpers above so that each
// type compiles only the calls that need it.
template <class T>
void expect_round_trip(std::string_view name) {
  SCOPED_TRACE(name);
  const auto sample = round_trip_sample(name);
  if (!sample) return;
  const auto typed = bridge_from_json<T>(name, *sample);
  EXPECT_TRUE(typed.has_value()) << sample->dump();
  if (!typed) return;
  const auto written = bridge_to_json(name, *typed);
  if (!holds_sample(*sample, written)) return;
  EXPECT_TRUE(bridge_from_json<T>(name, *written) == typed)
      << "the written JSON reads back otherwise";
}

#define WENDLE_MEMBER(Type) expect_round_trip<v2::Type>(#Type)

TEST(TypedMembers, EveryReplyRoundTrips) {
  WENDLE_MEMBER(AgentMemory);
  WENDLE_MEMBER(SearchReply);
  WENDLE_MEMBER(AgentDeleted);
  WENDLE_MEMBER(AgentCancelled);
  WENDLE_MEMBER(AiInspection);
  WENDLE_MEMBER(DtoWordStyle);
  WENDLE_MEMBER(FontListReply);
  WENDLE_MEMBER(AiFailureReply);
  WENDLE_MEMBER(DtoWatermarkResponsesCancel);
  WENDLE_MEMBER(DtoWatermarkResponsesDiscardremoval);
  WENDLE_MEMBER(MergeRemoveReply);
  WENDLE_MEMBER(DtoIconifyIcon);
  WENDLE_MEMBER(ImageInfoReply);
  WENDLE_MEMBER(DtoStampLibrary);
  WENDLE_MEMBER(PageOutputReply);
  WENDLE_MEMBER(PropertiesReply);
  WENDLE_MEMBER(DtoWatermarkSeed);
  WENDLE_MEMBER(DtoAnnotationList);
  WENDLE_MEMBER(SourceChecksReply);
  WENDLE_MEMBER(TextPreflightReply);
  WENDLE_MEMBER(DtoEditorDragLayers);
  WENDLE_MEMBER(DtoEditorPageResult);
  WENDLE_MEMBER(DtoWatermarkRemoval);
  WENDLE_MEMBER(DtoWatermarkSimilar);
  WENDLE_MEMBER(SystemFontListReply);
  WENDLE_MEMBER(DtoEditorAgentReport);
  WENDLE_MEMBER(DtoEditorPagesResult);
  WENDLE_MEMBER(DtoWatermarkAiAdvice);
  WENDLE_MEMBER(DtoWatermarkAnalysis);
  WENDLE_MEMBER(DtoEditorSourceDetail);
  WENDLE_MEMBER(DtoSourceDeleteCommit);
  WENDLE_MEMBER(DtoWatermarkSeedDraft);
  WENDLE_MEMBER(DtoWatermarkSelection);
  WENDLE_MEMBER(DtoIconifySearchResult);
  WENDLE_MEMBER(DtoWatermarkAiManifest);
  WENDLE_MEMBER(DtoOptionalContentState);
  WENDLE_MEMBER(AgentConversationCreated);
  WENDLE_MEMBER(DtoEditorBookmarkSummary);
  WENDLE_MEMBER(DtoEditorSourceInventory);
  WENDLE_MEMBER(DtoEditorPageCommitResult);
  WENDLE_MEMBER(DtoEditorTextCommitResult);
  WENDLE_MEMBER(DtoEditorMergeImportResult);
  WENDLE_MEMBER(DtoEditorPageHistoryResult);
  WENDLE_MEMBER(DtoEditorTextPreviewResult);
  WENDLE_MEMBER(DtoSourceDeletePreparation);
  WENDLE_MEMBER(DtoWatermarkResponsesKeeps);
  WENDLE_MEMBER(EditorAgentCandidateChoice);
  WENDLE_MEMBER(DtoUnknownUnicodeInspection);
  WENDLE_MEMBER(EditorAgentChatResultChoice);
  WENDLE_MEMBER(DtoWatermarkAdditionResponse);
  WENDLE_MEMBER(DtoEditorAgentConversationList);
  WENDLE_MEMBER(DtoEditorSourceTextCheckResult);
  WENDLE_MEMBER(DtoEditorAgentChatResultWordTask);
  WENDLE_MEMBER(DtoEditorAgentConversationHistory);
  WENDLE_MEMBER(AgentRun);
}

TEST(TypedMembers, EveryRequestRoundTrips) {
  WENDLE_MEMBER(AgentChatCommand);
  WENDLE_MEMBER(AgentMemoryCommand);
  WENDLE_MEMBER(AiPrepareCommand);
  WENDLE_MEMBER(AiInspectCommand);
  WENDLE_MEMBER(AiBeginCommand);
  WENDLE_MEMBER(AiAcceptCommand);
  WENDLE_MEMBER(AiFailCommand);
  WENDLE_MEMBER(DtoWordRequest);
  WENDLE_MEMBER(DtoStampLibraryRequest);
  WENDLE_MEMBER(DtoEditorDragLayersRequest);
  WENDLE_MEMBER(DtoOptionalContentUpdateRequest);
  WENDLE_MEMBER(DtoOptionalContentViewRequest);
  WENDLE_MEMBER(EditorPageMutationRequestChoice);
  WENDLE_MEMBER(EditorPageOutputRequestChoice);
  WENDLE_MEMBER(DtoEditorTextCommitRequest);
  WENDLE_MEMBER(DtoEditorTextPreflightRequest);
  WENDLE_MEMBER(DtoEditorTextPreviewRequest);
  WENDLE_MEMBER(DtoEditorDeletePreviewRequest);
  WENDLE_MEMBER(DtoEditorSourceTextCheckRequest);
  WENDLE_MEMBER(DtoEditorTextPreviewRequestOperationsItemChoice);
  WENDLE_MEMBER(DtoUnknownUnicodePreviewRequest);
  WENDLE_MEMBER(DtoWatermarkAdditionRequest);
  WENDLE_MEMBER(DtoWatermarkRequestsAnalyze);
  WENDLE_MEMBER(DtoWatermarkRequestsFindsimilar);
  WENDLE_MEMBER(DtoWatermarkRequestsResult);
  WENDLE_MEMBER(DtoWatermarkRequestsSeedprepare);
  WENDLE_MEMBER(DtoWatermarkRequestsSeedconfirm);
  WENDLE_MEMBER(DtoWatermarkRequestsSimilarresult);
  WENDLE_MEMBER(DtoWatermarkRequestsKeeps);
  WENDLE_MEMBER(DtoWatermarkRequestsSelectionconfirm);
  WENDLE_MEMBER(DtoWatermarkRequestsDiscardremoval);
  WENDLE_MEMBER(DtoWatermarkRequestsPrepareremoval);
  WENDLE_MEMBER(DtoWatermarkRequestsRemove);
  WENDLE_MEMBER(DtoWatermarkRequestsCommit);
  WENDLE_MEMBER(DtoWatermarkRequestsCancel);
}

#undef WENDLE_MEMBER

// The struct walk of `message` and the road through its own bytes `encoded` give the same JSON,
// which holds `sample`; false when the walk refuses the message (both refuse one with a bytes
// field that is always written).
bool walk_and_bytes_agree(std::string_view full_name, const MessagePlan& plan,
                          const base::JsonValue& sample, const void* message,
                          std::span<const std::uint8_t> encoded) {
  base::JsonValue walked, decoded;
  const bool walks = plan.entry->to_json(plan, message, 0, walked);
  const bool decodes = plan.entry->bytes_to_json(plan, encoded, decoded);
  EXPECT_EQ(walks, decodes) << full_name;
  if (!walks || !decodes) return false;
  EXPECT_TRUE(same_json(walked, decoded)) << full_name;
  EXPECT_TRUE(testing::holds_json(walked, sample)) << full_name;
  return true;
}

// For every message type with a sample payload: the struct walk and the road through the type's
// own bytes (encode, decode as the named type, walk) give the same JSON, which holds the sample.
// The types are gone through at run time, by their codec entries.
TEST(TypedMembers, StructWalkAndBytesRoadAgreeForEveryType) {
  int compared = 0;
  for (const auto& [full_name, entry] : sidecar_struct_table()) {
    const MessagePlan* plan = sidecar_plans().find(full_name);
    EXPECT_NE(plan, nullptr) << full_name;
    if (plan == nullptr || !full_name.starts_with(kSidecarPackagePrefix)) continue;
    const auto* descriptor = sidecar_schema_pool().FindMessageTypeByName(std::string{full_name});
    const auto sample = testing::sample_json(*descriptor);
    const std::unique_ptr<void, void (*)(void*)> message{entry.create(), entry.destroy};
    if (!sample || !plan->entry->from_json(*plan, *sample, 0, message.get())) continue;
    if (walk_and_bytes_agree(full_name, *plan, *sample, message.get(), entry.encode(message.get())))
      ++compared;
  }
  // Every type but those that hold bytes somewhere on their required way.
  EXPECT_GT(compared, 590);
}

}  // namespace
}  // namespace wendle::editor::codec
