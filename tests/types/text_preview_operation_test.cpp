#include "types/text_preview_operation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "record_cases.hpp"

namespace wendle::types {
namespace {

using testing::decoded;
using testing::expect_outcomes;
using testing::expect_text_round_trip;
using Op = TextPreviewOperation;

constexpr const char* kOperationKeys =
    "`annotation`, `watermarkStyle`, `pageIds`, `groupId`, `operation`, `targetId`, `targetIds`, "
    "`transform`, `endpoints`, `style`, `iconName`, `table`, `recognition`, `targetUnitIds`, "
    "`mode`, `padding`, `anchorTargetId`, `side`, `expectedRevision`, `assetId`, `kind`, `fill`, "
    "`stroke`, `strokeWidth`, `lineStyle`, `lineCap`, `lineJoin`, `startArrow`, `endArrow`, "
    "`targetElementId`, `targetUnitId`, `sharedFormConfirmed`, `sharedFormScope`, `page`, `bbox`, "
    "`text`, `fontAssetId`, `fontWriteMode`, `fontDecisionVersion`, `fontSize`, `color`, "
    "`alignment`, `lineHeight`, `rotation`, `opacity`, `fit`, `placementMode`, "
    "`replacementTargetElementId`, `stackingOrder`, `layerId`, `origin`, `angleDegrees`, "
    "`overflow`";

std::string unknown(std::string_view key) {
  return "unknown field `" + std::string(key) + "`, expected one of " + kOperationKeys;
}

// An array of n nulls, with `element` in place of null at position `at` when given.
std::string nulls(std::size_t n, std::size_t at = SIZE_MAX, std::string_view element = "") {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    out += i == at ? std::string(element) : "null";
  }
  return out + "]";
}

TEST(TextPreviewOperation, ObjectFormChecksShapesOnly) {
  const std::string page_key = unknown("Page");
  const std::string zoom_key = unknown("Zoom");
  expect_outcomes<Op>({
      {"{}", "ok"},
      {R"({"operation":"no_such_kind","kind":"","lineCap":3})", "ok"},
      {R"({"rotation":90,"stackingOrder":9007199254740991,"origin":[1,2]})", "ok"},
      {R"({"page":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"page":1.0})", "invalid type: floating point `1.0`, expected usize"},
      {R"({"page":"3"})", "invalid type: string \"3\", expected usize"},
      {R"({"rotation":90.5})", "invalid type: floating point `90.5`, expected i32"},
      {R"({"lineCap":256})", "invalid value: integer `256`, expected u8"},
      {R"({"bbox":[1,2,3]})", "invalid length 3, expected an array of length 4"},
      {R"({"bbox":[1,2,3,4,5]})", "invalid length 5, expected fewer elements in array"},
      {R"({"transform":[1,2,3,4,5]})", "invalid length 5, expected an array of length 6"},
      {R"({"origin":{}})", "invalid type: map, expected an array of length 2"},
      {R"({"color":[1,"0",0,1]})", "invalid type: string \"0\", expected f64"},
      {R"({"fill":[1,0,0]})", "invalid length 3, expected an array of length 4"},
      {R"({"pageIds":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"targetIds":"a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"sharedFormConfirmed":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"annotation":null,"style":null,"bbox":null})", "ok"},
      {R"({"annotation":"x"})", "invalid type: string \"x\", expected struct AnnotationPatch"},
      {R"({"watermarkStyle":7})", "invalid type: integer `7`, expected struct WatermarkStyle"},
      {R"({"style":true})", "invalid type: boolean `true`, expected struct VectorStyle"},
      {R"({"table":[]})", "invalid length 0, expected struct EditorTable with 9 elements"},
      {R"({"recognition":"r"})",
       "invalid type: string \"r\", expected struct EditorTableRecognition"},
      // A fault deep inside a nested record reads as the innermost record's own text.
      {R"({"table":{"border":{"colour":null}}})",
       "unknown field `colour`, expected one of `color`, `width`, `lineStyle`, `scope`"},
      // Keys are visited in byte order: bbox before zoom, but capitals before both.
      {R"({"bbox":[1],"zoom":1})", "invalid length 1, expected an array of length 4"},
      {R"({"bbox":[1],"Zoom":1})", zoom_key.c_str()},
      {R"({"Page":1})", page_key.c_str()},
  });
}

TEST(TextPreviewOperation, ArrayFormMayEndOnlyBeforeFillAndStroke) {
  expect_outcomes<Op>({
      {"[]", "invalid length 0, expected struct TextPreviewOperation with 53 elements"},
      {nulls(20).c_str(),
       "invalid length 20, expected struct TextPreviewOperation with 53 elements"},
      {nulls(21).c_str(),
       "invalid length 23, expected struct TextPreviewOperation with 53 elements"},
      {nulls(22).c_str(),
       "invalid length 23, expected struct TextPreviewOperation with 53 elements"},
      {nulls(52).c_str(),
       "invalid length 52, expected struct TextPreviewOperation with 53 elements"},
      {nulls(54).c_str(), "invalid length 54, expected fewer elements in array"},
      {nulls(53, 33, "-1").c_str(), "invalid value: integer `-1`, expected usize"},
  });
  // 53 nulls: every field none, but fill and stroke hold null and are written so.
  auto all_null = decoded<Op>(nulls(53));
  EXPECT_EQ(base::encode_to_text(all_null), R"({"fill":null,"stroke":null})");
  auto with_bbox = decoded<Op>(nulls(53, 34, "[1,2,3,4]"));
  EXPECT_EQ(with_bbox.bbox, (Quad{1, 2, 3, 4}));
}

TEST(TextPreviewOperation, WritesSetFieldsInDeclarationOrder) {
  const testing::RecordCase cases[] = {
      {"{}", "{}"},
      {R"({"targetUnitId":"u","operation":"delete"})",
       R"({"operation":"delete","targetUnitId":"u"})"},
      // A null fill is kept apart from a missing one; a null bbox is none.
      {R"({"fill":null,"bbox":null})", R"({"fill":null})"},
      {R"({"stroke":[0,0,0,1]})", R"({"stroke":[0.0,0.0,0.0,1.0]})"},
      {R"({"fontSize":12,"page":3,"lineHeight":0})",
       R"({"page":3,"fontSize":12.0,"lineHeight":0.0})"},
      {R"({"pageIds":[]})", R"({"pageIds":[]})"},
      {R"({"annotation":{},"style":[null,null,1,"solid",0,0]})",
       R"({"annotation":{},"style":{"fill":null,"stroke":null,"strokeWidth":1.0,"lineStyle":"solid","lineCap":0,"lineJoin":0}})"},
  };
  for (const auto& [json, written] : cases) {
    EXPECT_EQ(base::encode_to_text(decoded<Op>(json)), written) << json;
  }
}

// One operation of each of the fifteen kinds, as the front end fills them.
constexpr const char* kOneOfEachKind[] = {
    R"({"operation":"edit_annotation","expectedRevision":"r1","page":0,"layerId":"L",
        "annotation":{"action":"create","client_id":"annotation-draft-1","subtype":"Ink",
                      "rect":[10,20,110,60],"ink":[[1,2,3,4],[]],"color":[0,0,0],"opacity":1}})",
    R"({"operation":"add_watermark","expectedRevision":"r1","groupId":"g","pageIds":["p1","p2"],
        "watermarkStyle":{"kind":"text","text":"仅供参考","font_asset_id":"font-noto-sans-cjk-sc",
          "asset_id":null,"size_mode":"fixed","font_size":48,"image_width":120,"width_ratio":0.2,
          "color":[0.5,0.5,0.5],"opacity":0.25,"angle":-45,"underline":false,"layout":"single",
          "density":"medium","gap_x":113.38582677165354,"gap_y":85.03937007874016,
          "horizontal":"center","vertical":"center","offset_x":0,"offset_y":0,
          "layer":"foreground","schema":"watermark_style/1"}})",
    R"({"operation":"update_line","targetIds":["t"],"expectedRevision":"r1","endpoints":[0,0,5,5],
        "style":{"fill":null,"stroke":[0,0,0,1],"strokeWidth":1,"lineStyle":"solid",
                 "lineCap":0,"lineJoin":0},"startArrow":"none","endArrow":"open"})",
    R"({"operation":"delete_graphic","targetIds":["t1","t2"],"expectedRevision":"r1"})",
    R"({"operation":"set_text_background","page":1,"targetUnitIds":["u"],"expectedRevision":"r1",
        "mode":"box","fill":[1,1,0,0.5],"padding":[1,2,1,2],"targetId":"bg"})",
    R"({"operation":"copy_graphic","targetId":"t","expectedRevision":"r1","bbox":[0,0,10,10],
        "stackingOrder":0,"angleDegrees":15.5})",
    R"({"operation":"insert_table","page":0,"bbox":[0,0,100,50],"expectedRevision":"r1",
        "stackingOrder":1,"targetId":"tbl",
        "table":{"sourceBorderStyles":[{"axis":"h","boundary":1,"start":0,"end":1,"color":null,
                                        "width":0.5,"lineStyle":"dashed"}],
                 "rows":[1],"columns":[1,2],"fontAssetId":"f","fontSize":10,"padding":3,
                 "pattern":"grid",
                 "cells":[{"row":0,"column":0,"rowSpan":1,"columnSpan":2,"text":"a\nb",
                           "fill":null,"color":[0,0,0,1],"fontAssetId":null,"fontSize":null,
                           "padding":null,"alignment":"left","verticalAlignment":"top"}],
                 "border":{"color":[0,0,0,1],"width":1,"lineStyle":"solid","scope":"all"}},
        "recognition":{"assignments":[{"targetId":"e1","row":0,"column":null}],
                       "excludedPaths":["p"]}})",
    R"({"operation":"update_shape","targetIds":["t"],"expectedRevision":"r1",
        "transform":[1,0,0,1,10,-5]})",
    R"({"operation":"insert_icon","page":0,"bbox":[0,0,24,24],"iconName":"mdi:home",
        "color":[0,0,1,1],"stackingOrder":2})",
    R"({"operation":"insert_shape","page":0,"bbox":[0,0,20,20],"kind":"line","stackingOrder":3,
        "fill":null,"stroke":[1,0,0,1],"strokeWidth":2,"lineStyle":"dotted","lineCap":1,
        "lineJoin":2,"startArrow":"none","endArrow":"triangle"})",
    R"({"operation":"reorder","targetId":"a","anchorTargetId":"b","side":"front",
        "expectedRevision":"r1"})",
    R"({"operation":"insert_image","page":2,"bbox":[0,0,50,50],"assetId":"img","rotation":-90,
        "stackingOrder":4,"opacity":0.5,"fit":"contain","placementMode":"original",
        "replacementTargetElementId":"e"})",
    R"({"page":0,"bbox":[0,0,80,20],"text":"新","fontAssetId":"f","fontSize":12,
        "stackingOrder":5,"overflow":"shrink_to_fit","alignment":"center"})",
    R"({"operation":"update","targetElementId":"e","targetUnitId":"u","sharedFormConfirmed":true,
        "sharedFormScope":"current_instance","text":"x","fontWriteMode":"source_reencode",
        "fontDecisionVersion":"2","origin":[1.5,2]})",
    R"({"operation":"delete","targetUnitId":"u"})",
};

TEST(TextPreviewOperation, EveryKindReadsBackFromItsWrittenText) {
  for (const char* json : kOneOfEachKind) {
    SCOPED_TRACE(json);
    expect_text_round_trip(decoded<Op>(json));
  }
}

TEST(TextPreviewOperation, NestedRecordsAreWrittenByTheirOwnRules) {
  auto op = decoded<Op>(kOneOfEachKind[6]);
  ASSERT_TRUE(op.table && op.recognition);
  EXPECT_EQ(
      base::encode_to_text(*op.table),
      R"({"sourceBorderStyles":[{"axis":"h","boundary":1,"start":0,"end":1,"color":null,"width":0.5,"lineStyle":"dashed"}],)"
      R"("rows":[1.0],"columns":[1.0,2.0],"cells":[{"row":0,"column":0,"rowSpan":1,"columnSpan":2,"text":"a\nb",)"
      R"("fill":null,"color":[0.0,0.0,0.0,1.0],"fontAssetId":null,"fontSize":null,"padding":null,"alignment":"left",)"
      R"("verticalAlignment":"top"}],"fontAssetId":"f","fontSize":10.0,"padding":3.0,"pattern":"grid",)"
      R"("border":{"color":[0.0,0.0,0.0,1.0],"width":1.0,"lineStyle":"solid","scope":"all"}})");
  EXPECT_EQ(base::encode_to_text(*op.recognition),
            R"({"assignments":[{"targetId":"e1","row":0,"column":null}],"excludedPaths":["p"]})");
}

}  // namespace
}  // namespace wendle::types
