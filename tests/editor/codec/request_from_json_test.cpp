// JSON to typed requests on the carried schema's own types.
#include <gtest/gtest.h>

#include <string>

#include "codec_test_support.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/codec/sidecar_plans.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;
using testing::json;
using testing::refused;

// A preflight request with one member replaced (or, for a null value, removed).
base::JsonValue preflight_with(const char* key, const char* value) {
  // The base body is valid by itself, so a refusal can be put down to the replaced member. A key
  // it lacks, such as "overflow" or "rotation", is added.
  auto body = json(R"({"page": 1, "bbox": [0, 0.5, 10, 12], "text": "t", "fontAssetId": "f",
                       "fontSize": 12})");
  // A null pointer removes the member, while the text "null" would store a JSON null, which is a
  // different case for the reader.
  if (value == nullptr)
    body.erase(key);
  else
    body[key] = json(value);
  return body;
}

// The qualified name is refused even though it ends in the name of the very type asked for: lookup
// takes the short name only.
TEST(RequestFromJson, UnknownNamesFailWithoutLookingAtTheJson) {
  for (const char* name : {"TaskState", "TaskService", "kelvor.sidecar.v2.AiFailCommand", ""})
    EXPECT_TRUE(refused(bridge_from_json<v2::AiFailCommand>(name, json("{}")))) << name;
}

TEST(RequestFromJson, ObjectsTakeExactlyTheirJsonNames) {
  const auto snapshot =
      bridge_from_json<v2::SnapshotRef>("SnapshotRef", json(R"({"sessionId": "s1"})"));
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->session_id, "s1");
  // The schema's snake_case field name is not accepted as a second spelling of sessionId.
  EXPECT_TRUE(
      refused(bridge_from_json<v2::SnapshotRef>("SnapshotRef", json(R"({"session_id": "s1"})"))));
  // JSON names come from the plan and cannot be worked out by camel-casing: this member's JSON
  // name is itself snake_case.
  const auto* unit = find_sidecar_plan("DtoEditorEditableTextUnit");
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->field(11)->json_name, "writing_mode");

  // An unknown member fails the request instead of being skipped. The empty object after it is
  // accepted, so the extra key is what causes the refusal.
  EXPECT_TRUE(refused(bridge_from_json<v2::DtoWatermarkRequestsCancel>("DtoWatermarkRequestsCancel",
                                                                       json(R"({"x": 1})"))));
  EXPECT_TRUE(
      bridge_from_json<v2::DtoWatermarkRequestsCancel>("DtoWatermarkRequestsCancel", json("{}"))
          .has_value());
  // Only an object will do. The array holds values that would suit previewId and acceptWarnings in
  // turn, and the lone string would suit previewId, yet neither is matched to members by position.
  for (const char* body : {"[]", R"(["p", true])", R"("p")", "null", "1"}) {
    EXPECT_TRUE(refused(
        bridge_from_json<v2::DtoEditorTextCommitRequest>("DtoEditorTextCommitRequest", json(body))))
        << body;
  }
}

// The members' names sort as "context" < "pages" < "sourceIds" < "sources", against their numbers
// (1, 3, 4, 2): of the oneof branches given, the one of the highest number is kept, and a key
// that names no member is refused wherever it sorts among the names.
TEST(RequestFromJson, ObjectMembersAreReadInNumberOrderWhateverTheirNamesOrder) {
  using Request = v2::MergeOutputRequest;
  using Selection = Request::Selection;
  // Giving several branches is no error; they are read in number order and a later one replaces an
  // earlier one. In the first row sources (2) is read before pages (3), so pages is kept, although
  // "sources" comes last by name.
  const struct {
    const char* body;
    std::size_t kept;
  } kept_cases[] = {
      {R"({"sources": {"sources": []}, "pages": {"pages": []}})", Selection::pages},
      {R"({"sources": {"sources": []}, "sourceIds": {"sourceIds": []}})", Selection::source_ids},
      {R"({"pages": {"pages": []}, "sourceIds": {"sourceIds": []}, "sources": {"sources": []}})",
       Selection::source_ids},
      {R"({"context": {"requestId": "q"}, "sources": {"sources": []}})", Selection::sources},
  };
  for (const auto& c : kept_cases) {
    const auto request = bridge_from_json<Request>("MergeOutputRequest", json(c.body));
    ASSERT_TRUE(request.has_value()) << c.body;
    EXPECT_EQ(request->selection.index(), c.kept) << c.body;
  }
  // The keys fall into different gaps of the name order: "a" before "context", "d" before "pages",
  // "pagez" after it, "sourceids" between "sourceIds" and "sources" because lower case sorts after
  // upper case, "sourcesX" after "sources", and "~" last. A merge of the two sorted sequences that
  // misses one gap would let that key through.
  for (const char* key : {"a", "d", "pagez", "sourceids", "sourcesX", "~"}) {
    auto body = json(R"({"context": {"requestId": "q"}, "pages": {"pages": []}})");
    body[key] = 1;
    EXPECT_TRUE(refused(bridge_from_json<Request>("MergeOutputRequest", body))) << key;
  }
}

TEST(RequestFromJson, RequiredMembersMustAppearAndNullIsNeverAbsence) {
  using Commit = v2::DtoEditorTextCommitRequest;
  const auto bare =
      bridge_from_json<Commit>("DtoEditorTextCommitRequest", json(R"({"previewId": "p"})"));
  ASSERT_TRUE(bare.has_value());
  // Comparing the whole struct shows that no member besides preview_id was filled in.
  EXPECT_EQ(*bare, (Commit{.preview_id = "p"}));
  EXPECT_FALSE(bare->accept_warnings.has_value());
  EXPECT_TRUE(refused(bridge_from_json<Commit>("DtoEditorTextCommitRequest", json("{}"))));
  // A null for an optional member is a value of the wrong kind, so it is refused and not read as
  // unset. Callers must leave the member out.
  EXPECT_TRUE(refused(bridge_from_json<Commit>(
      "DtoEditorTextCommitRequest", json(R"({"previewId": "p", "acceptWarnings": null})"))));
  EXPECT_TRUE(
      refused(bridge_from_json<v2::TaskProgress>("TaskProgress", json(R"({"fraction": null})"))));
  // With no required members, an empty object gives the default message.
  EXPECT_EQ(bridge_from_json<v2::TaskProgress>("TaskProgress", json("{}")), v2::TaskProgress{});
}

TEST(RequestFromJson, ValuesMustFitTheirFieldsKind) {
  struct Case {
    const char* key;
    const char* value;  // nullptr: the member is left out
    bool accepted;
  };
  // The page is a uint32, so 4294967295 (2^32 - 1) fits, and the next value is refused instead of
  // wrapping to 0. Its integer check looks at the JSON form: 1.0 is refused though it is whole. A
  // double field is looser and takes 5 as well as -2.25, but no string or bool. Allowed texts are
  // matched with their case, and a tuple needs exactly four items in an array, never an object.
  const Case cases[] = {
      {"page", "4294967295", true},
      {"page", "0", true},
      {"page", "4294967296", false},
      {"page", "-1", false},
      {"page", "1.0", false},
      {"page", R"("1")", false},
      {"page", nullptr, false},
      {"fontSize", "5", true},
      {"fontSize", "-2.25", true},
      {"fontSize", R"("5")", false},
      {"fontSize", "true", false},
      {"text", "5", false},
      {"text", R"("")", true},
      {"overflow", R"("shrink_to_fit")", true},
      {"overflow", R"("Shrink_to_fit")", false},
      {"bbox", "[1, 2.5, 3, 4]", true},
      {"bbox", "[1, 2, 3]", false},
      {"bbox", "[1, 2, 3, 4, 5]", false},
      {"bbox", R"(["1", 2, 3, 4])", false},
      {"bbox", R"({"item1": 1, "item2": 2, "item3": 3, "item4": 4})", false},
      {"rotation", "1e300", true},
  };
  for (const auto& c : cases) {
    const auto request = bridge_from_json<v2::DtoEditorTextPreflightRequest>(
        "DtoEditorTextPreflightRequest", preflight_with(c.key, c.value));
    if (c.accepted)
      EXPECT_TRUE(request.has_value()) << c.key << " " << (c.value ? c.value : "absent");
    else
      EXPECT_TRUE(refused(request)) << c.key << " " << (c.value ? c.value : "absent");
  }
  const auto five = bridge_from_json<v2::DtoEditorTextPreflightRequest>(
      "DtoEditorTextPreflightRequest", preflight_with("fontSize", "5"));
  ASSERT_TRUE(five.has_value());
  // The JSON integer 5 arrives as the double 5.0.
  EXPECT_EQ(five->font_size, 5.0);
  // This is the second bbox entry of the base body, so array positions map to the items in order,
  // counted from 1.
  EXPECT_EQ(five->bbox->item_2, 0.5);
}

TEST(RequestFromJson, IntegersKeepTheirRanges) {
  // The state of a task status is an enum: an int32 number.
  struct Case {
    const char* value;
    bool accepted;
  };
  // Both ends of the int32 range are accepted and one step beyond either is refused, so nothing
  // wraps or is clamped. As with the page, 1.0 does not count as an integer.
  for (const auto& c :
       {Case{"-2147483648", true}, Case{"2147483647", true}, Case{"2147483648", false},
        Case{"-2147483649", false}, Case{"1.0", false}}) {
    auto status = json(R"({"state": 0})");
    status["state"] = json(c.value);
    const auto read = bridge_from_json<v2::TaskStatus>("TaskStatus", status);
    EXPECT_EQ(read.has_value(), c.accepted) << c.value;
  }
  // An enum takes any int32 number, declared or not, and never a name.
  EXPECT_EQ(bridge_from_json<v2::TaskStatus>("TaskStatus", json(R"({"state": 7})"))->state, 7);
  EXPECT_TRUE(
      refused(bridge_from_json<v2::TaskStatus>("TaskStatus", json(R"({"state": "TASK_FAILED"})"))));
  const auto revision = bridge_from_json<v2::DtoEditorTextCommitResult>(
      "DtoEditorTextCommitResult",
      json(R"({"canUndo": true, "canRedo": true, "artifactRevisionId": "r",
                                            "modelRevision": 18446744073709551615, "fileSize": 1})"));
  ASSERT_TRUE(revision.has_value());
  // This is 2^64 - 1. Reading it through a signed integer or a double would change it, so the
  // exact comparison guards the unsigned path.
  EXPECT_EQ(revision->model_revision, 18446744073709551615u);
}

TEST(RequestFromJson, UnionsTakeTheFirstBranchThatAcceptsTheValue) {
  using Text = v2::NullableText;
  // The index tells which branch took the value. Index 0 would mean that none was chosen.
  EXPECT_EQ(bridge_from_json<Text>("NullableText", json(R"("abc")"))->value.index(),
            Text::Value::text);
  EXPECT_EQ(bridge_from_json<Text>("NullableText", json("null"))->value.index(), Text::Value::null);
  // A number fits neither the text nor the null branch, and a union with no accepting branch fails
  // instead of staying empty.
  EXPECT_TRUE(refused(bridge_from_json<Text>("NullableText", json("5"))));

  using Mode = v2::DtoFontWriteEmbeddingModeChoice;
  // Here null is the first branch and the text the second, the reverse of NullableText, so an
  // index has meaning only within its own type.
  EXPECT_EQ(bridge_from_json<Mode>("DtoFontWriteEmbeddingModeChoice", json("null"))->value.index(),
            1u);
  const auto installable =
      bridge_from_json<Mode>("DtoFontWriteEmbeddingModeChoice", json(R"("installable")"));
  ASSERT_TRUE(installable.has_value());
  EXPECT_EQ(std::get<2>(installable->value), "installable");
  // "other" is a string like the accepted one, so the kind alone does not make a branch match: its
  // literals must hold too.
  EXPECT_TRUE(
      refused(bridge_from_json<Mode>("DtoFontWriteEmbeddingModeChoice", json(R"("other")"))));

  // A union-shaped request is the chosen variant's own object.
  using Mutation = v2::EditorPageMutationRequestChoice;
  // The variants are objects as well, and a branch is passed over when its literals or members do
  // not fit. This body settles on index 5.
  const auto rotate = bridge_from_json<Mutation>(
      "EditorPageMutationRequestChoice",
      json(R"({"operation": "rotate", "pages": [2, 2], "degrees": 90})"));
  ASSERT_TRUE(rotate.has_value());
  const auto& variant = std::get<5>(rotate->value);
  EXPECT_EQ(variant.degrees, 90.0);
  // The repeated page is kept, in order: reading does not remove duplicates.
  EXPECT_EQ(variant.pages->items, (std::vector<std::uint32_t>{2, 2}));
  // The literal is compared in its JSON form, so 90.0 is refused where 90 passes. A reply differs:
  // there a double 90.0 is written as 90 before the check. No other variant picks up either body.
  for (const char* degrees : {"90.0", "180"}) {
    EXPECT_TRUE(refused(bridge_from_json<Mutation>(
        "EditorPageMutationRequestChoice",
        json(std::string{R"({"operation": "rotate", "pages": [2], "degrees": )"} + degrees + "}"))))
        << degrees;
  }
}

TEST(RequestFromJson, ItemLimitsAreOneHundredThousand) {
  base::JsonValue aliases = base::JsonValue::array();
  for (int i = 0; i < 100'000; ++i) aliases.push_back("x");
  const auto full =
      bridge_from_json<v2::DtoEditorFontAssetAliasesList>("DtoEditorFontAssetAliasesList", aliases);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->items.size(), 100'000u);
  // The array now has 100,001 items. The limit counts items, so equal texts do not lower the
  // count.
  aliases.push_back("x");
  EXPECT_TRUE(refused(bridge_from_json<v2::DtoEditorFontAssetAliasesList>(
      "DtoEditorFontAssetAliasesList", aliases)));

  base::JsonValue record = base::JsonValue::object();
  // Each number gives its own key, so the object really reaches 100,000 members. Repeated keys
  // would overwrite each other and leave it below the limit.
  for (int i = 0; i < 100'000; ++i) record[std::to_string(i)] = true;
  EXPECT_EQ(bridge_from_json<v2::DtoRecord>("DtoRecord", record)->items.size(), 100'000u);
  record["one more"] = true;
  EXPECT_TRUE(refused(bridge_from_json<v2::DtoRecord>("DtoRecord", record)));
}

TEST(RequestFromJson, MessagesAreBuiltFortyEightLevelsDeep) {
  // Each array is a list at an odd depth; the innermost tree, at depth 48, is a text label.
  const auto deepest = json(std::string(24, '[') + "\"leaf\"" + std::string(24, ']'));
  // The outermost tree is at depth 0 and each array adds a list and a tree, so 24 arrays reach 2 *
  // 24 = 48.
  const auto tree = bridge_from_json<v2::DtoOptionalContentTree>("DtoOptionalContentTree", deepest);
  ASSERT_TRUE(tree.has_value());
  // Writing the tree back must give the same text, which checks that no level was lost in reading
  // and that the reply path allows the same depth.
  EXPECT_EQ(bridge_to_json("DtoOptionalContentTree", *tree)->dump(), deepest.dump());
  // The 25th list is at depth 49 and is refused though it is empty, so the list itself breaks the
  // limit, not a tree inside it.
  EXPECT_TRUE(refused(bridge_from_json<v2::DtoOptionalContentTree>(
      "DtoOptionalContentTree", json(std::string(25, '[') + std::string(25, ']')))));
}

TEST(RequestFromJson, AnotherTypesNameBuildsThatTypeAndDecodesItsBytes) {
  // Same field layout, other literals: the named type decides.
  EXPECT_EQ(bridge_from_json<v2::DtoWatermarkResponsesCancel>("DtoWatermarkResponsesDiscardremoval",
                                                              json(R"({"status": "discarded"})"))
                ->status,
            "discarded");
  // The struct asked for is the one whose own name accepts "discarded", but the name passed is
  // checked first and does not allow that text. Callers must pass the name whose rules they want,
  // as the template argument does not supply them.
  EXPECT_TRUE(refused(bridge_from_json<v2::DtoWatermarkResponsesDiscardremoval>(
      "DtoWatermarkResponsesCancel", json(R"({"status": "discarded"})"))));
}

}  // namespace
}  // namespace wendle::editor::codec
