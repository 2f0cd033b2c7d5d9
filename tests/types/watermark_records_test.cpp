/*
 * Checks how WatermarkStyle and WatermarkAdditionRequest are read from objects and arrays, and how
 * they are written. The style is written both as text, in declaration order, and as a value tree
 * with sorted keys; the request is read and written here through value trees alone. One complete
 * style, kStartingStyle, is the base for the style tests: each faulty case changes a member or two
 * of it, so the message can be tied to that change. The request tests reuse it as a nested style.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "record_cases.hpp"
#include "types/watermark_addition_request.hpp"
#include "types/watermark_style.hpp"

namespace wendle::types {
namespace {

using testing::decoded;
using testing::expect_outcomes;
using testing::json;

// The dialog's starting style: 40 mm and 30 mm gaps in points.
constexpr const char* kStartingStyle =
    R"({"kind":"text","text":"仅供参考","font_asset_id":"font-noto-sans-cjk-sc","asset_id":null,)"
    R"("size_mode":"fixed","font_size":48,"image_width":120,"width_ratio":0.2,"color":[0.5,0.5,0.5],)"
    R"("opacity":0.25,"angle":-45,"underline":false,"layout":"single","density":"medium",)"
    R"("gap_x":113.38582677165354,"gap_y":85.03937007874016,"horizontal":"center",)"
    R"("vertical":"center","offset_x":0,"offset_y":0,"layer":"foreground",)"
    R"("schema":"watermark_style/1"})";

// The starting style with one member replaced (or, with `value` empty, removed).
std::string style_with(const std::string& key, std::string_view value) {
  // Editing goes through a parsed tree, which is then written back to text, so the keys come out
  // sorted and not in the order of kStartingStyle.
  auto style = json(kStartingStyle);
  // An empty value means removal, so an empty JSON string has to be passed with its quotes, as the
  // text case in the error table does.
  if (value.empty()) {
    style.erase(key);
  } else {
    // The value is parsed as JSON, so a string needs its own quotes and null gives a real null.
    style[key] = json(value);
  }
  return base::write_json(style);
}

TEST(WatermarkStyle, WritesTextInDeclarationOrderAndValueTreesSorted) {
  // The gaps follow from 72 points to an inch of 25.4 mm: 40 / 25.4 * 72 is about 113.3858 and 30
  // / 25.4 * 72 about 85.0394. Their full digits must survive reading and writing.
  auto style = decoded<WatermarkStyle>(kStartingStyle);
  EXPECT_EQ(
      base::encode_to_text(style),
      R"({"kind":"text","text":"仅供参考","font_asset_id":"font-noto-sans-cjk-sc","asset_id":null,)"
      R"("size_mode":"fixed","font_size":48.0,"image_width":120.0,"width_ratio":0.2,)"
      R"("color":[0.5,0.5,0.5],"opacity":0.25,"angle":-45.0,"underline":false,"layout":"single",)"
      R"("density":"medium","gap_x":113.38582677165354,"gap_y":85.03937007874016,)"
      R"("horizontal":"center","vertical":"center","offset_x":0.0,"offset_y":0.0,)"
      R"("layer":"foreground","schema":"watermark_style/1"})");
  // The tree holds the same members as the text above but starts at angle and ends at width_ratio.
  // The missing asset is kept as null here too.
  EXPECT_EQ(
      base::write_json(base::encode_to_value(style)),
      R"({"angle":-45.0,"asset_id":null,"color":[0.5,0.5,0.5],"density":"medium",)"
      R"("font_asset_id":"font-noto-sans-cjk-sc","font_size":48.0,"gap_x":113.38582677165354,)"
      R"("gap_y":85.03937007874016,"horizontal":"center","image_width":120.0,"kind":"text",)"
      R"("layer":"foreground","layout":"single","offset_x":0.0,"offset_y":0.0,"opacity":0.25,)"
      R"("schema":"watermark_style/1","size_mode":"fixed","text":"仅供参考","underline":false,)"
      R"("vertical":"center","width_ratio":0.2})");
  // Key order in the argument does not matter; a missing asset is written as null either way.
  EXPECT_EQ(decoded<WatermarkStyle>(style_with("asset_id", "")), style);
  // A value that is not finite is written as null in both forms.
  style.angle = std::nan("");
  // These changes must come after the equality check above, which compares against the unaltered
  // style.
  style.color[1] = INFINITY;
  // Color, opacity and angle are declared next to each other, so one search covers both nulls and
  // shows that the finite neighbours are untouched.
  EXPECT_NE(
      base::encode_to_text(style).find(R"("color":[0.5,null,0.5],"opacity":0.25,"angle":null)"),
      std::string::npos);
  EXPECT_TRUE(base::encode_to_value(style)["angle"].is_null());
}

TEST(WatermarkStyle, FieldErrorsInBothForms) {
  const std::string kind_unknown =
      "unknown field `Kind`, expected one of `kind`, `text`, `font_asset_id`, `asset_id`, "
      "`size_mode`, `font_size`, `image_width`, `width_ratio`, `color`, `opacity`, `angle`, "
      "`underline`, `layout`, `density`, `gap_x`, `gap_y`, `horizontal`, `vertical`, `offset_x`, "
      "`offset_y`, `layer`, `schema`";
  // Removes several keys at once, to show which of two missing fields is named: kind and layer are
  // each reported ahead of schema.
  auto without = [](std::initializer_list<std::string> keys) {
    auto style = json(kStartingStyle);
    for (const auto& key : keys) style.erase(key);
    return base::write_json(style);
  };
  // Carries two faults, a null angle and an unknown key, so the outcome shows which one is met
  // first.
  auto with_zoom = json(style_with("angle", "null"));
  with_zoom["zoom"] = 1;
  const std::string bad_angle_and_zoom = base::write_json(with_zoom);
  auto renamed_kind = json(kStartingStyle);
  // The value has to be copied before the old key is erased. The result both lacks kind and has an
  // unknown Kind, and the unknown key is the fault reported.
  renamed_kind["Kind"] = renamed_kind["kind"];
  renamed_kind.erase("kind");
  // A color takes exactly three numbers, unlike the four of a vector colour, so [1,0,0,1] is
  // refused. Free strings pass, as the kind banner and the empty text show. In the array form
  // elements are checked as they are met: [null] fails on the type of kind and not on its length.
  // The temporary strings behind c_str() last until this call ends.
  expect_outcomes<WatermarkStyle>({
      {style_with("asset_id", "5").c_str(), "invalid type: integer `5`, expected a string"},
      {style_with("text", "null").c_str(), "invalid type: null, expected a string"},
      {style_with("text", R"("")").c_str(), "ok"},
      {style_with("kind", R"("banner")").c_str(), "ok"},
      {style_with("font_size", R"("48")").c_str(), "invalid type: string \"48\", expected f64"},
      {style_with("color", "[1,0,0]").c_str(), "ok"},
      {style_with("color", "[1,0]").c_str(), "invalid length 2, expected an array of length 3"},
      {style_with("color", "[1,0,0,1]").c_str(),
       "invalid length 4, expected fewer elements in array"},
      {style_with("color", R"("#ff0000")").c_str(),
       "invalid type: string \"#ff0000\", expected an array of length 3"},
      {style_with("color", R"([1,"0",0])").c_str(), "invalid type: string \"0\", expected f64"},
      {style_with("underline", "0").c_str(), "invalid type: integer `0`, expected a boolean"},
      {without({"kind", "schema"}).c_str(), "missing field `kind`"},
      {without({"layer", "schema"}).c_str(), "missing field `layer`"},
      {base::write_json(renamed_kind).c_str(), kind_unknown.c_str()},
      // angle sorts before zoom, so the bad angle is met first.
      {bad_angle_and_zoom.c_str(), "invalid type: null, expected f64"},
      {R"(["text","t","f",null,"fixed",48,120,0.2,[1,0,0],1,0,false,"single","medium",1,1,)"
       R"("center","center",0,0,"foreground","watermark_style/1"])",
       "ok"},
      {R"(["text","t","f",null,"fixed",48,120,0.2,[1,0,0],1,0,false,"single","medium",1,1,)"
       R"("center","center",0,0,"foreground"])",
       "invalid length 21, expected struct WatermarkStyle with 22 elements"},
      {R"(["text","t","f",null,"fixed",48,120,0.2,[1,0,0],1,0,false,"single","medium",1,1,)"
       R"("center","center",0,0,"foreground","watermark_style/1",null])",
       "invalid length 23, expected fewer elements in array"},
      {R"([null])", "invalid type: null, expected a string"},
  });
}

using Addition = WatermarkAdditionRequest;

// Reading through the operations the command uses.
std::string addition_outcome(std::string_view text) {
  // Parses the text into a tree first, so this helper needs valid JSON; it then gives ok or the
  // message without a line and column.
  auto record = RecordIo<Addition>::from_value(json(text));
  return record ? "ok" : record.error().display();
}

// Action and expectedRevision are required, and the other five fields may be absent or null. The
// action is not compared with a list of names, so Cancel with a capital passes. A fault inside the
// nested style is reported in the style's own words: its two-number color is named although its
// other members are missing.
TEST(WatermarkAdditionRequest, FieldErrorsInBothForms) {
  const testing::RecordCase cases[] = {
      {R"({"action":"templates","expectedRevision":"r"})", "ok"},
      {R"({"action":"rename","expectedRevision":"r","name":null,"groupId":null,"style":null,)"
       R"("templateId":null,"templateVersion":null})",
       "ok"},
      {R"({"action":"Cancel","expectedRevision":"r"})", "ok"},
      {R"({"action":"save-template","expectedRevision":"r","style":"x"})",
       "invalid type: string \"x\", expected struct WatermarkStyle"},
      {R"({"action":"save-template","expectedRevision":"r","style":{"color":[1,0]}})",
       "invalid length 2, expected an array of length 3"},
      {R"({"name":"n"})", "missing field `action`"},
      {R"({"action":"cancel"})", "missing field `expectedRevision`"},
      {R"({"action":"cancel","expectedRevision":null})", "invalid type: null, expected a string"},
      {R"({"action":"cancel","expectedRevision":"r","pageIds":[]})",
       "unknown field `pageIds`, expected one of `action`, `expectedRevision`, `name`, `groupId`, "
       "`style`, `templateId`, `templateVersion`"},
      {R"({"action":"delete-template","expectedRevision":"r","templateVersion":3})",
       "invalid type: integer `3`, expected a string"},
      {R"(["cancel","r",null,"g",null,null])",
       "invalid length 6, expected struct WatermarkAdditionRequest with 7 elements"},
      {R"(["cancel","r",null,"g",null,null,null,null])",
       "invalid length 8, expected fewer elements in array"},
      {R"(["cancel","r",null,"g",null,null,null])", "ok"},
      {"\"templates\"",
       "invalid type: string \"templates\", expected struct WatermarkAdditionRequest"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(addition_outcome(text), expected) << text;
}

TEST(WatermarkAdditionRequest, ValueTreeLeavesOutNoneAndSortsKeysAndTheStyleToo) {
  // The result is dereferenced without a check, which needs this input to stay valid.
  auto only_required =
      *RecordIo<Addition>::from_value(json(R"({"expectedRevision":"r","action":"templates"})"));
  EXPECT_EQ(base::write_json(RecordIo<Addition>::to_value(only_required)),
            R"({"action":"templates","expectedRevision":"r"})");

  // The null groupId is given on purpose to be dropped: it does not appear in the expected tree
  // below.
  auto save =
      json(R"({"action":"save-template","expectedRevision":"r","name":"名","templateId":"t",)"
           R"("templateVersion":"2","groupId":null})");
  save["style"] = json(kStartingStyle);
  auto request = RecordIo<Addition>::from_value(save);
  // Stops here with the message if reading failed, because the lines below dereference the
  // request.
  ASSERT_TRUE(request) << request.error().display();
  auto tree = RecordIo<Addition>::to_value(*request);
  // The nested style must equal one encoded by itself, so it keeps its null asset_id although the
  // request around it leaves out members without a value.
  EXPECT_EQ(tree.at("style"), base::encode_to_value(decoded<WatermarkStyle>(kStartingStyle)));
  // The style has been compared, so it is removed to keep the expected text short. The round trip
  // below encodes the request afresh because this tree no longer has its style.
  tree.erase("style");
  EXPECT_EQ(base::write_json(tree),
            R"({"action":"save-template","expectedRevision":"r","name":"名","templateId":"t",)"
            R"("templateVersion":"2"})");
  // The value tree reads back as the same request.
  EXPECT_EQ(*RecordIo<Addition>::from_value(RecordIo<Addition>::to_value(*request)), *request);
}

}  // namespace
}  // namespace wendle::types
