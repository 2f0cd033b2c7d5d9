// The bodies the editor commands write from their request records, read by the payload codec into
// the protocol messages their routes convert them to. Each record is read from the front end's
// JSON as the command reads it, written back as the command writes it, and must be accepted.
#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "codec_test_support.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/text_preview_operations.hpp"
#include "protocol/messages/all.hpp"
#include "tests/types/text_preview_operation_samples.hpp"
#include "types/drag_layers_request.hpp"
#include "types/optional_content_request.hpp"
#include "types/page_edit_requests.hpp"
#include "types/page_output_requests.hpp"
#include "types/stamp_library_request.hpp"
#include "types/text_commit_request.hpp"
#include "types/text_edit_requests.hpp"
#include "types/text_preview_operation.hpp"
#include "types/unknown_unicode_preview_request.hpp"
#include "types/watermark_addition_request.hpp"
#include "types/watermark_request.hpp"
#include "types/word_request.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;
using testing::json;
using types::testing::kOneOfEachKind;

// The record read from `text` as its command reads the argument, written back as a value tree.
template <class Record>
base::JsonValue written_body(std::string_view text) {
  // The text goes through the record and back, so what the tests convert is the record's own
  // output and not the input. A record may rename, drop or reorder what it read, and it is that
  // result the message has to accept.
  auto record = types::RecordIo<Record>::from_value(json(text));
  if (!record) {
    // A non-fatal failure, so the table that calls this is still built and its other rows still
    // run. The default value returned here then goes through the conversion like any other body.
    ADD_FAILURE() << text << ": " << record.error().display();
    return {};
  }
  return types::RecordIo<Record>::to_value(*record);
}

using Convert = base::Result<> (*)(std::string_view name, const base::JsonValue& body);

// Hides the message type behind the plain `Convert` signature, so that one table can hold rows for
// different messages. The converted message is dropped and just success or the error is passed on.
template <class Message>
base::Result<> convert_as(std::string_view name, const base::JsonValue& body) {
  auto message = bridge_from_json<Message>(name, body);
  if (!message) return base::fail(std::move(message.error()));
  return {};
}

// `message` and `convert` have to name the same message: the string is the schema name handed to
// the codec, and the function's template argument is the struct that gets filled.
struct BodyCase {
  const char* message;  // the schema message the route converts the body to
  Convert convert;
  base::JsonValue body;
};

void expect_accepted(const BodyCase& c) {
  const auto converted = c.convert(c.message, c.body);
  // An expectation and not an assertion, so one refused body does not hide the rows after it. The
  // dump shows the written body, which may differ from the request text in the table.
  EXPECT_TRUE(converted.has_value()) << c.message << " refused " << c.body.dump();
}

// The look of a text watermark as the add-watermark dialog fills it.
constexpr std::string_view kWatermarkStyle =
    R"({"kind":"text","text":"仅供参考","font_asset_id":"font-noto-sans-cjk-sc",
        "asset_id":null,"size_mode":"fixed","font_size":48,"image_width":120,"width_ratio":0.2,
        "color":[0.5,0.5,0.5],"opacity":0.25,"angle":-45,"underline":false,"layout":"single",
        "density":"medium","gap_x":113.38582677165354,"gap_y":85.03937007874016,
        "horizontal":"center","vertical":"center","offset_x":0,"offset_y":0,
        "layer":"foreground","schema":"watermark_style/1"})";

// Plain concatenation with no JSON check. `before` has to stop right after the "style": key, and
// `after` has to close what `before` opened; the save-template row passes "}" for that.
std::string with_style(std::string_view before, std::string_view after) {
  return std::string(before) + std::string(kWatermarkStyle) + std::string(after);
}

TEST(RecordBodies, EachOperationKindTakesItsOwnBranchAndTheListConverts) {
  using Item = v2::DtoEditorTextPreviewRequestOperationsItemChoice;
  base::JsonValue list = base::JsonValue::array();
  // The samples have to stand in the order of the union's branches, because the position is used
  // as the expected branch: sample 0 must give index 1, sample 1 index 2, and so on. A new kind
  // belongs at the matching place in both.
  for (std::size_t kind = 0; kind < std::size(kOneOfEachKind); ++kind) {
    const auto body = written_body<types::TextPreviewOperation>(kOneOfEachKind[kind]);
    // The body is copied into the list before it is converted alone, so the list conversion below
    // sees the very same bodies.
    list.push_back(body);
    const auto item =
        bridge_from_json<Item>("DtoEditorTextPreviewRequestOperationsItemChoice", body);
    ASSERT_TRUE(item.has_value()) << "refused " << body.dump();
    // Acceptance alone would not be enough. A body that also fitted an earlier branch would
    // convert without an error and show up here as a smaller index.
    EXPECT_EQ(item->value.index(), kind + 1) << body.dump();  // index 0 is "no branch"
  }
  // The same bodies once more, now as the list inside a request. This covers the step from the
  // JSON array to the list message, which the single conversions do not touch.
  const auto request = bridge_from_json<v2::DtoEditorTextPreviewRequest>(
      "DtoEditorTextPreviewRequest", base::JsonValue{{"operations", list}});
  ASSERT_TRUE(request.has_value());
  ASSERT_TRUE(request->operations.has_value());
  // The sizes must agree, so no operation may be lost or added on the way into the list.
  EXPECT_EQ(request->operations->items.size(), std::size(kOneOfEachKind));
}

TEST(RecordBodies, PageAndDocumentRequestsConvertToTheirMessages) {
  using types::DeletePreviewRequest;
  using types::DragLayersRequest;
  using types::PageMutationRequest;
  using types::PageOutputRequest;
  using types::StampLibraryRequest;
  using types::WatermarkAdditionRequest;
  using types::WordRequest;
  // Named once because several rows share them. Each constant goes with the string of the same
  // subject below, and a row has to use the two together.
  constexpr auto kMutation = &convert_as<v2::EditorPageMutationRequestChoice>;
  constexpr auto kOutput = &convert_as<v2::EditorPageOutputRequestChoice>;
  constexpr auto kStamps = &convert_as<v2::DtoStampLibraryRequest>;
  constexpr auto kAddition = &convert_as<v2::DtoWatermarkAdditionRequest>;
  const char* mutation = "EditorPageMutationRequestChoice";
  const char* output = "EditorPageOutputRequestChoice";
  const char* stamps = "DtoStampLibraryRequest";
  const char* addition = "DtoWatermarkAdditionRequest";
  // The bodies are written while this array is initialised, so a request that its record cannot
  // read is reported before the first conversion. The mutation and output rows go to choice
  // messages, with acceptance checked but not the branch taken. The split rows give each mode its
  // own member, such as `pagesPerFile` 3 for "fixed_count", and "every_page" has none. The drag
  // row includes a group with an empty target list, which must convert as well.
  const BodyCase cases[] = {
      {mutation, kMutation,
       written_body<PageMutationRequest>(R"({"operation":"delete","pages":[2,3]})")},
      {mutation, kMutation,
       written_body<PageMutationRequest>(R"({"operation":"reorder","order":[3,1,2]})")},
      {mutation, kMutation,
       written_body<PageMutationRequest>(R"({"operation":"insert_blank","afterPage":1})")},
      {mutation, kMutation,
       written_body<PageMutationRequest>(R"({"operation":"duplicate","pages":[1],"afterPage":3})")},
      {mutation, kMutation,
       written_body<PageMutationRequest>(R"({"operation":"rotate","pages":[1,2],"degrees":90})")},
      {output, kOutput,
       written_body<PageOutputRequest>(R"({"operation":"extract","pages":[1,4]})")},
      {output, kOutput,
       written_body<PageOutputRequest>(
           R"({"operation":"split","mode":"boundaries","boundaries":[2,5]})")},
      {output, kOutput,
       written_body<PageOutputRequest>(R"({"operation":"split","mode":"every_page"})")},
      {output, kOutput,
       written_body<PageOutputRequest>(
           R"({"operation":"split","mode":"fixed_count","pagesPerFile":3})")},
      {output, kOutput,
       written_body<PageOutputRequest>(
           R"({"operation":"split","mode":"bookmarks","bookmarkLevel":1})")},
      {output, kOutput,
       written_body<PageOutputRequest>(
           R"({"operation":"split","mode":"target_size","targetBytes":10485760})")},
      {"DtoEditorDeletePreviewRequest", &convert_as<v2::DtoEditorDeletePreviewRequest>,
       written_body<DeletePreviewRequest>(R"({"elementId":"el-42"})")},
      {"DtoEditorDragLayersRequest", &convert_as<v2::DtoEditorDragLayersRequest>,
       written_body<DragLayersRequest>(
           R"({"revision":"r1","viewRevision":"v1","page":0,"scale":2,
               "groups":[{"key":"drag","targetIds":["t1","t2"]},{"key":"empty","targetIds":[]}]})")},
      {stamps, kStamps,
       written_body<StampLibraryRequest>(R"({"expectedRevision":"r1","action":"list"})")},
      {stamps, kStamps,
       written_body<StampLibraryRequest>(
           R"({"expectedRevision":"r1","action":"save","name":"Approved",
               "style":{"stamp_text":"APPROVED\n2026","stamp_shape":"rounded",
                        "stamp_keep_proportion":true,"font_asset_id":"f","font_size":18,
                        "color":[0.8,0,0],"border_width":2,"image_asset_id":"img"},
               "templateId":"st-1","expectedVersion":"3"})")},
      {stamps, kStamps,
       written_body<StampLibraryRequest>(
           R"({"expectedRevision":"r1","action":"remove","templateId":"st-1",
               "expectedVersion":"3"})")},
      {addition, kAddition,
       written_body<WatermarkAdditionRequest>(
           R"({"action":"capabilities","expectedRevision":"r1"})")},
      {addition, kAddition,
       written_body<WatermarkAdditionRequest>(
           with_style(R"({"action":"save-template","expectedRevision":"r1","name":"Draft",
                          "templateId":"wt-1","templateVersion":"2","style":)",
                      "}"))},
      {addition, kAddition,
       written_body<WatermarkAdditionRequest>(
           R"({"action":"cancel","expectedRevision":"r1","groupId":"g"})")},
      {"DtoWordRequest", &convert_as<v2::DtoWordRequest>,
       written_body<WordRequest>(
           R"({"requestId":"word-1","expectedRevision":"r1","pages":[1,2,3],"format":"word",
               "options":{"mode":"preserve","allowRaster":false,"requireVisual":true},
               "styleId":"ws-1"})")},
  };
  // Rows do not depend on one another; the order in the table just groups those with the same
  // message.
  for (const auto& c : cases) expect_accepted(c);
}

TEST(RecordBodies, TextCommitLayerAndUnknownCharacterRequestsConvertToTheirMessages) {
  using types::OptionalContentRequest;
  using types::SourceTextCheckRequest;
  using types::TextCommitRequest;
  using types::TextPreflightRequest;
  using types::TextPreviewRequest;
  using types::UnknownUnicodePreviewRequest;
  // View and update are separate messages although both are fed from `OptionalContentRequest`. The
  // row chooses the message, so its request has to be one that suits it.
  constexpr auto kCommit = &convert_as<v2::DtoEditorTextCommitRequest>;
  constexpr auto kPreflight = &convert_as<v2::DtoEditorTextPreflightRequest>;
  constexpr auto kView = &convert_as<v2::DtoOptionalContentViewRequest>;
  constexpr auto kUpdate = &convert_as<v2::DtoOptionalContentUpdateRequest>;
  const char* commit = "DtoEditorTextCommitRequest";
  const char* preflight = "DtoEditorTextPreflightRequest";
  const char* view = "DtoOptionalContentViewRequest";
  const char* update = "DtoOptionalContentUpdateRequest";
  // The commit request is read from an object and also from the array ["p1",true], and both forms
  // must write a body for the same message. A view row carries either `states` or `reset`. The
  // update rows go through five actions, each with its own members: "reorder" has `configId` and
  // `order`, while "assign" has `layerId` and `targetIds`.
  const BodyCase cases[] = {
      {commit, kCommit, written_body<TextCommitRequest>(R"({"previewId":"p1"})")},
      {commit, kCommit, written_body<TextCommitRequest>(R"(["p1",true])")},
      {preflight, kPreflight,
       written_body<TextPreflightRequest>(
           R"({"page":0,"bbox":[10,20,110,40],"text":"标题","fontAssetId":"f","fontSize":12})")},
      // The preflight message has no origin: the body leaves it out, so the request converts.
      {preflight, kPreflight,
       written_body<TextPreflightRequest>(
           R"({"page":1,"bbox":[0,0,100,20],"text":"x","fontAssetId":"f","fontSize":9.5,
               "lineHeight":1.2,"rotation":90,"origin":[3,4],"angleDegrees":-12.5,
               "overflow":"shrink_to_fit"})")},
      {"DtoEditorTextPreviewRequest", &convert_as<v2::DtoEditorTextPreviewRequest>,
       written_body<TextPreviewRequest>(R"({"operations":[]})")},
      {"DtoEditorSourceTextCheckRequest", &convert_as<v2::DtoEditorSourceTextCheckRequest>,
       written_body<SourceTextCheckRequest>(
           R"({"expectedRevision":"r1",
               "operation":{"operation":"update","targetUnitId":"u","page":0,"bbox":[0,0,50,10],
                            "text":"新文本","fontAssetId":"font-source",
                            "fontWriteMode":"source_reencode","fontDecisionVersion":"1",
                            "fontSize":10,"color":[0,0,0,1],"alignment":"left",
                            "lineHeight":1.2,"rotation":0,"overflow":"reject"}})")},
      {"DtoUnknownUnicodePreviewRequest", &convert_as<v2::DtoUnknownUnicodePreviewRequest>,
       written_body<UnknownUnicodePreviewRequest>(
           R"({"page":0,"sourceId":"src-1","revision":"r1","text":"囧","fontAssetId":"f"})")},
      {view, kView,
       written_body<OptionalContentRequest>(
           R"({"expectedRevision":"r1","expectedViewRevision":"v1","page":0,
               "states":{"L2":false,"L1":true}})")},
      {view, kView,
       written_body<OptionalContentRequest>(
           R"({"expectedRevision":"r1","expectedViewRevision":"v1","page":2,"configId":"default",
               "reset":true})")},
      {update, kUpdate,
       written_body<OptionalContentRequest>(
           R"({"expectedRevision":"r1","action":"create","name":"图层 1"})")},
      {update, kUpdate,
       written_body<OptionalContentRequest>(
           R"({"expectedRevision":"r1","action":"delete","layerId":"L1",
               "deleteMode":"retain_content"})")},
      {update, kUpdate,
       written_body<OptionalContentRequest>(
           R"({"expectedRevision":"r1","action":"reorder","configId":"default",
               "order":["L2","L1"]})")},
      {update, kUpdate,
       written_body<OptionalContentRequest>(
           R"({"expectedRevision":"r1","action":"assign","layerId":"L1","targetIds":["t1"]})")},
      {update, kUpdate,
       written_body<OptionalContentRequest>(
           R"({"expectedRevision":"r1","action":"set_default","configId":"default",
               "states":{"L1":true}})")},
  };
  // As above, acceptance is what is checked here; the values inside the converted messages are not
  // compared.
  for (const auto& c : cases) expect_accepted(c);
}

// A source check body with `operations` goes to the batch check, which takes the list alone.
TEST(RecordBodies, ASourceCheckBatchConvertsItemByItem) {
  // The request has both `operation` and `operations`. The written body must still hold the list,
  // and the rest of the test works on that list alone. The two items differ in kind: one targets
  // an element, the other a unit with the source font and its own write mode.
  const auto body = written_body<types::SourceTextCheckRequest>(
      R"({"expectedRevision":"r1","operation":{"operation":"delete"},
          "operations":[{"operation":"update","targetElementId":"e","page":0,"text":"a",
                         "fontAssetId":"f","fontSize":10},
                        {"operation":"update","targetUnitId":"u","page":1,"text":"b",
                         "fontAssetId":"font-source","fontWriteMode":"source_reencode"}]})");
  // Has to stop the test when the key is absent, because `at` on the next line needs it to exist.
  ASSERT_TRUE(body.contains("operations"));
  // A reference into `body`, and the span below points at the same array, so `body` has to stay
  // alive and unchanged until the items are collected.
  const auto& list = body.at("operations");
  const auto items = router::collect_text_preview_operations(
      std::span(list.get_ref<const base::JsonValue::array_t&>()));
  // The collection gives one result for the whole list. On failure the dump shows both items,
  // since the failing one is not named here.
  ASSERT_TRUE(items.has_value()) << list.dump();
  EXPECT_EQ(items->size(), 2u);

  const auto empty =
      written_body<types::SourceTextCheckRequest>(R"({"expectedRevision":"r1","operations":[]})");
  // An empty list must be written as an empty list. If the record left it out, a batch of nothing
  // could no longer be told from a request without a batch.
  ASSERT_TRUE(empty.contains("operations"));
  EXPECT_TRUE(empty.at("operations").empty());
}

// The watermark command takes "action" out of the written request for the route path; the rest
// is the body, converted under the action's own message.
struct WatermarkRoute {
  // The expected value is the action exactly as the request spells it, hyphens included, such as
  // "seed-prepare".
  std::string action;
  base::JsonValue body;
};

// Reads the request, writes it again and splits the result in two. If the request cannot be read,
// the failure is recorded and an empty route is returned, so the caller's comparison of the action
// fails as well.
WatermarkRoute watermark_route(std::string_view text) {
  auto request = types::WatermarkRequestCodec::from_value(json(text));
  if (!request) {
    ADD_FAILURE() << text << ": " << request.error().display();
    return {};
  }
  auto body = types::encode_watermark_request_value(*request);
  // `get` makes a copy of the string. It has to be taken before the erase below, which destroys
  // the value inside the body.
  std::string action = body.at("action").get<std::string>();
  // Without this the action would stay in the body and be handed to the converter as one more
  // member.
  body.erase("action");
  return {std::move(action), std::move(body)};
}

TEST(RecordBodies, WatermarkRequestBodiesConvertUnderTheirActionsMessage) {
  // `action` is what the split must yield, `request` is the front end's text, and the two in
  // between choose the message as in `BodyCase`.
  struct Row {
    const char* action;
    const char* message;
    Convert convert;
    const char* request;
  };
  // The message names join the parts of an action, so "find-similar" goes with
  // `DtoWatermarkRequestsFindsimilar`. Actions listed twice cover optional members: "result"
  // without and with `offset` and `limit`, "seed-prepare" without and with `mode`, "keeps" without
  // and with `managedCandidateIds`. The first "keeps" row also has an empty candidate list. The
  // "cancel" request holds nothing besides its action.
  const Row rows[] = {
      {"cancel", "DtoWatermarkRequestsCancel", &convert_as<v2::DtoWatermarkRequestsCancel>,
       R"({"action":"cancel"})"},
      {"analyze", "DtoWatermarkRequestsAnalyze", &convert_as<v2::DtoWatermarkRequestsAnalyze>,
       R"({"action":"analyze","pages":[0,1,7],"revision":"r1"})"},
      {"result", "DtoWatermarkRequestsResult", &convert_as<v2::DtoWatermarkRequestsResult>,
       R"({"action":"result","analysisId":"a"})"},
      {"result", "DtoWatermarkRequestsResult", &convert_as<v2::DtoWatermarkRequestsResult>,
       R"({"action":"result","analysisId":"a","offset":50,"limit":50})"},
      {"seed-prepare", "DtoWatermarkRequestsSeedprepare",
       &convert_as<v2::DtoWatermarkRequestsSeedprepare>,
       R"({"action":"seed-prepare","analysisId":"a","candidateIds":["c1"]})"},
      {"seed-prepare", "DtoWatermarkRequestsSeedprepare",
       &convert_as<v2::DtoWatermarkRequestsSeedprepare>,
       R"({"action":"seed-prepare","mode":"dynamic","analysisId":"a","candidateIds":["c1","c2"]})"},
      {"seed-confirm", "DtoWatermarkRequestsSeedconfirm",
       &convert_as<v2::DtoWatermarkRequestsSeedconfirm>,
       R"({"action":"seed-confirm","draftId":"d","draftRevision":3})"},
      {"find-similar", "DtoWatermarkRequestsFindsimilar",
       &convert_as<v2::DtoWatermarkRequestsFindsimilar>,
       R"({"action":"find-similar","analysisId":"a","seedId":"s","seedRevision":1})"},
      {"similar-result", "DtoWatermarkRequestsSimilarresult",
       &convert_as<v2::DtoWatermarkRequestsSimilarresult>,
       R"({"action":"similar-result","searchId":"q","offset":0,"limit":50})"},
      {"keeps", "DtoWatermarkRequestsKeeps", &convert_as<v2::DtoWatermarkRequestsKeeps>,
       R"({"action":"keeps","analysisId":"a","candidateIds":[],"protectionRevision":2})"},
      {"keeps", "DtoWatermarkRequestsKeeps", &convert_as<v2::DtoWatermarkRequestsKeeps>,
       R"({"action":"keeps","analysisId":"a","candidateIds":["c1"],"protectionRevision":2,
           "managedCandidateIds":["c1","c2"]})"},
      {"selection-confirm", "DtoWatermarkRequestsSelectionconfirm",
       &convert_as<v2::DtoWatermarkRequestsSelectionconfirm>,
       R"({"action":"selection-confirm","analysisId":"a","candidateIds":["c2"],
           "protectionRevision":2,"searchId":"q"})"},
      {"discard-removal", "DtoWatermarkRequestsDiscardremoval",
       &convert_as<v2::DtoWatermarkRequestsDiscardremoval>,
       R"({"action":"discard-removal","previewId":"p"})"},
      {"prepare-removal", "DtoWatermarkRequestsPrepareremoval",
       &convert_as<v2::DtoWatermarkRequestsPrepareremoval>,
       R"({"action":"prepare-removal","selectionId":"sel"})"},
      {"remove", "DtoWatermarkRequestsRemove", &convert_as<v2::DtoWatermarkRequestsRemove>,
       R"({"action":"remove","selectionId":"sel"})"},
      {"commit", "DtoWatermarkRequestsCommit", &convert_as<v2::DtoWatermarkRequestsCommit>,
       R"({"action":"commit","previewId":"p","confirmationToken":"tok"})"},
  };
  for (const auto& row : rows) {
    // Not const, so that the body can be moved into the case below once the action has been
    // compared.
    auto route = watermark_route(row.request);
    EXPECT_EQ(route.action, row.action);
    // Builds a temporary `BodyCase` that lives until the call returns, which is long enough
    // because `expect_accepted` keeps no reference to it.
    expect_accepted({row.message, row.convert, std::move(route.body)});
  }
}

}  // namespace
}  // namespace wendle::editor::codec
