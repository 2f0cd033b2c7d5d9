/*
 * Covers reading and writing of font assets, system font candidates and the catalog that wraps a
 * list of assets. Records are decoded from text, so error messages end in a line and column that
 * count from 1 and are part of what is compared. An asset fills most missing fields with defaults,
 * whereas a candidate needs all of its fields. The catalog reader adds one step after decoding,
 * replacing blank display names by the family, and the list writers don't repeat that step.
 */
#include <gtest/gtest.h>

#include <string>

#include "record_io_cases.hpp"
#include "reply_cases.hpp"
#include "types/editor_font_asset.hpp"
#include "types/font_list_writers.hpp"
#include "types/system_font_response.hpp"

namespace wendle::types {
namespace {

using testing::expect_text_outcomes;
using testing::failure;

// An asset with the two identifying keys and nothing else, as its defaults fill it.
EditorFontAsset defaulted_asset() {
  // The fields not named here keep their zero state: no display name, no aliases, face index 0, no
  // PostScript name and all flags false. The restrictive values matter, since an asset that says
  // nothing about embedding must not come out as embeddable.
  return {.asset_id = "a",
          .family = "f",
          .source = "native",
          .category = "other",
          .license_id = "unknown",
          .embedding_mode = "restricted",
          .write_subset_mode = "full"};
}

// The fields of an asset in array form, up to `count` of them (a fifteenth is one too many).
std::string asset_array(std::size_t count) {
  // The order is the field order of the array form, so moving an entry changes which field it
  // fills. The ninth entry, null, is the PostScript name.
  static const char* const elements[] = {
      R"("a")", R"("f")",   R"("local")",    R"("F")", R"(["x"])", "true",        R"("hei")", "2",
      "null",   R"("OFL")", R"("editable")", "true",   "true",     R"("subset")", "0"};
  std::string text = "[";
  // The count must not exceed 15, the number of entries above. A count of 2 gives ["a","f"], with
  // a comma before each element but the first.
  for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::string(elements[i]);
  return text + "]";
}

// Keys may come in any order. The category and embedding mode are free text to the reader: the
// unlisted mode "x" doesn't stop an asset from decoding.
TEST(EditorFontAssetRecord, ObjectFormNeedsOnlyTheIdentifyingKeys) {
  auto asset = base::decode_from_text<EditorFontAsset>(R"({"family":"f","assetId":"a"})");
  ASSERT_TRUE(asset) << failure(asset);
  EXPECT_EQ(*asset, defaulted_asset());
  EXPECT_FALSE(base::decode_from_text<EditorFontAsset>(
                   R"({"assetId":"a","family":"f","postscriptName":null})")
                   ->postscript_name);
  EXPECT_EQ(base::decode_from_text<EditorFontAsset>(
                R"({"assetId":"a","family":"f","category":"latin_serif","embeddingMode":"x"})")
                ->category,
            "latin_serif");
}

// The array form may stop early, but only after the ninth element. The last five fields then take
// the same defaults as in object form, so the license is "unknown" and not the "OFL" that a longer
// array would have supplied.
TEST(EditorFontAssetRecord, ArrayFormMustReachThePostscriptName) {
  auto nine = base::decode_from_text<EditorFontAsset>(asset_array(9));
  ASSERT_TRUE(nine) << failure(nine);
  EXPECT_EQ(nine->face_index, 2u);
  EXPECT_FALSE(nine->postscript_name);
  EXPECT_EQ(nine->license_id, "unknown");
  EXPECT_EQ(nine->embedding_mode, "restricted");
  EXPECT_FALSE(nine->embedding_allowed);
  EXPECT_EQ(nine->write_subset_mode, "full");
  // With all fourteen elements present, each default is replaced by the given value, as the change
  // from "full" to "subset" shows.
  auto all = base::decode_from_text<EditorFontAsset>(asset_array(14));
  ASSERT_TRUE(all) << failure(all);
  EXPECT_EQ(all->write_subset_mode, "subset");
  EXPECT_TRUE(all->subsetting_allowed);
}

// A one-element array is refused for length 1, but a two-element one for length 8. Once the asset
// id and family are there, the third to eighth elements are defaulted, and the PostScript name at
// index 8 is the first field that can't be. Unknown keys are skipped with their nested values,
// even when repeated, while a repeated known key is an error. The face index must fit 32 bits:
// 4294967295 is the largest accepted.
TEST(EditorFontAssetRecord, Refusals) {
  expect_text_outcomes<EditorFontAsset>({
      {R"({"assetId":"a"})", "missing field `family` at line 1 column 15"},
      {R"({"x":1})", "missing field `assetId` at line 1 column 7"},
      {R"({"assetId":"a","family":"f","source":null})",
       "invalid type: null, expected a string at line 1 column 41"},
      {R"({"assetId":"a","family":"f","aliases":null})",
       "invalid type: null, expected a sequence at line 1 column 42"},
      {R"({"assetId":"a","family":"f","faceIndex":4294967295})", "ok"},
      {R"({"assetId":"a","family":"f","faceIndex":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 50"},
      {R"({"assetId":"a","family":"f","faceIndex":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 42"},
      {R"({"assetId":"a","family":"f","faceIndex":1.0})",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 43"},
      {R"({"assetId":"a","assetId":"a","family":"f"})",
       "duplicate field `assetId` at line 1 column 24"},
      {R"({"x":[[{"y":[]}]],"assetId":"a","x":{"z":[1,{}]},"family":"f"})", "ok"},
      {asset_array(0),
       "invalid length 0, expected struct EditorFontAsset with 14 elements at line 1 column 2"},
      {asset_array(1),
       "invalid length 1, expected struct EditorFontAsset with 14 elements at line 1 column 5"},
      {asset_array(2),
       "invalid length 8, expected struct EditorFontAsset with 14 elements at line 1 column 9"},
      {asset_array(8),
       "invalid length 8, expected struct EditorFontAsset with 14 elements at line 1 column 40"},
      {asset_array(15), "trailing characters at line 1 column 82"},
      {R"(["a","f",)", "EOF while parsing a value at line 1 column 9"},
      {R"("a")", "invalid type: string \"a\", expected struct EditorFontAsset at line 1 column 3"},
      {"null", "invalid type: null, expected struct EditorFontAsset at line 1 column 4"},
  });
}

// Nothing is defaulted here, so five elements are too few and a missing `aliases` is an error.
// With a seventh element the error points to column 26, where the surplus 1 stands.
TEST(EditorSystemFontCandidateRecord, EveryFieldIsRequiredInBothForms) {
  expect_text_outcomes<EditorSystemFontCandidate>({
      {R"(["f","宋体","宋体",["SimSun"],true,"latin_serif"])", "ok"},
      {R"({"fontId":"f","family":"a","displayName":"a","cjkPreferred":true,"category":"x"})",
       "missing field `aliases` at line 1 column 80"},
      {R"(["f","a","a",[],true])",
       "invalid length 5, expected struct EditorSystemFontCandidate with 6 elements at line 1 "
       "column 21"},
      {R"(["f","a","a",[],true,"x",1])", "trailing characters at line 1 column 26"},
  });
}

// Blank means made of white space only, and that includes the ideographic space U+3000 and the
// tab. A name with other characters is kept as sent: " x " is neither replaced nor trimmed.
TEST(FontCatalog, BlankDisplayNamesShowTheFamily) {
  auto fonts = parse_font_catalog(R"({"version":2,"fonts":[{"assetId":"a","family":"宋体"},)"
                                  R"({"assetId":"b","family":"F","displayName":"   "},)"
                                  R"({"assetId":"c","family":"G","displayName":"\u3000\t"},)"
                                  R"({"assetId":"d","family":"H","displayName":" x "}]})");
  ASSERT_TRUE(fonts) << failure(fonts);
  ASSERT_EQ(fonts->size(), 4u);
  EXPECT_EQ(fonts->at(0).display_name, "宋体");
  EXPECT_EQ(fonts->at(1).display_name, "F");
  EXPECT_EQ(fonts->at(2).display_name, "G");
  EXPECT_EQ(fonts->at(3).display_name, " x ");
}

// The wrapper's array form has the list of assets as its one element, and each asset inside may
// use either form too. The nested asset has nine elements and an empty display name, so the family
// "f" is shown.
TEST(FontCatalog, ReadsAnObjectOrAOneElementArrayAndFailsAsAWhole) {
  auto array_form = parse_font_catalog(R"([[["a","f","native","",[],false,"other",0,null]]])");
  ASSERT_TRUE(array_form) << failure(array_form);
  EXPECT_EQ(array_form->at(0).display_name, "f");
  EXPECT_TRUE(parse_font_catalog(R"({"fonts":[]})")->empty());
  // One bad entry loses the entire list: the 7 after a valid asset refuses the catalog, and no
  // partial result is returned. Text after the closing brace is refused as well.
  const std::pair<const char*, const char*> refused[] = {
      {"[]", "invalid length 0, expected struct Response with 1 element at line 1 column 2"},
      {R"([[],[]])", "trailing characters at line 1 column 5"},
      {R"({"fonts":[null]})",
       "invalid type: null, expected struct EditorFontAsset at line 1 column 14"},
      {R"({"fonts":[{"assetId":"a","family":"f"},7]})",
       "invalid type: integer `7`, expected struct EditorFontAsset at line 1 column 40"},
      {R"({"fonts":null})", "invalid type: null, expected a sequence at line 1 column 13"},
      {R"({"fonts":[],"fonts":[]})", "duplicate field `fonts` at line 1 column 19"},
      {R"({"other":[]})", "missing field `fonts` at line 1 column 12"},
      {R"({"fonts":[]} x)", "trailing characters at line 1 column 14"},
  };
  for (const auto& [text, expected] : refused)
    EXPECT_EQ(failure(parse_font_catalog(text)), expected) << text;
}

// The writers put out the stored display name even when it is empty. The fallback to the family
// belongs to parse_font_catalog, so a list built by other means has to set the name itself.
TEST(FontListWriters, WriteEveryKeyInDeclarationOrder) {
  EXPECT_EQ(encode_editor_font_asset_list({}), "[]");
  EXPECT_EQ(encode_editor_system_font_candidate_list({}), "[]");
  // The second asset differs only in its aliases and PostScript name, which shows a set name
  // beside a null one and the escaping of a quote inside an alias.
  EditorFontAsset named = defaulted_asset();
  named.postscript_name = "SimSun";
  named.aliases = {"宋体", "a\"b"};
  EXPECT_EQ(
      encode_editor_font_asset_list({defaulted_asset(), named}),
      R"([{"assetId":"a","family":"f","source":"native","displayName":"","aliases":[],)"
      R"("cjkPreferred":false,"category":"other","faceIndex":0,"postscriptName":null,)"
      R"("licenseId":"unknown","embeddingMode":"restricted","embeddingAllowed":false,)"
      R"("subsettingAllowed":false,"writeSubsetMode":"full"},)"
      R"({"assetId":"a","family":"f","source":"native","displayName":"","aliases":["宋体","a\"b"],)"
      R"("cjkPreferred":false,"category":"other","faceIndex":0,"postscriptName":"SimSun",)"
      R"("licenseId":"unknown","embeddingMode":"restricted","embeddingAllowed":false,)"
      R"("subsettingAllowed":false,"writeSubsetMode":"full"}])");
  // The candidate writer has six keys and no nulls, in the order in which the array form is read.
  EXPECT_EQ(encode_editor_system_font_candidate_list({{.font_id = "s1",
                                                       .family = "Noto",
                                                       .display_name = "Noto Sans",
                                                       .aliases = {"N"},
                                                       .cjk_preferred = true,
                                                       .category = "hei"}}),
            R"([{"fontId":"s1","family":"Noto","displayName":"Noto Sans","aliases":["N"],)"
            R"("cjkPreferred":true,"category":"hei"}])");
}

}  // namespace
}  // namespace wendle::types
