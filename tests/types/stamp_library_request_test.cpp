/*
 * Checks how a stamp library request is read from a JSON value, as an object or as a positional
 * array, and how it is written back. `stamp_outcome` turns each reading into one string, so
 * accepted and refused inputs share a table of exact messages. `decoded` yields the record itself
 * for the writing test, which also reads the written text again and expects an equal request.
 * Unknown keys are refused at both levels, and the nested style uses snake_case keys while the
 * outer request uses camelCase.
 */
#include "types/stamp_library_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_cases.hpp"

namespace wendle::types {
namespace {

using testing::json;
using Request = StampLibraryRequest;

// Success collapses to `ok`, so this says only that the input was accepted, not what was stored;
// the writing test covers the contents.
std::string stamp_outcome(std::string_view text) {
  auto record = RecordIo<Request>::from_value(json(text));
  return record ? "ok" : record.error().display();
}

// A failed reading is recorded without stopping, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The empty request returned then avoids dereferencing an error.
Request decoded(std::string_view text) {
  auto record = RecordIo<Request>::from_value(json(text));
  EXPECT_TRUE(record) << text;
  return record ? *record : Request{};
}

TEST(StampLibraryRequest, FieldErrorsInBothForms) {
  // The object with `action` and `extra` also lacks `expectedRevision`, yet the unknown key is
  // what gets reported. Length errors have two wordings: a colour of two numbers is short and
  // names the expected length 3, while one of four is long and asks for fewer elements. The array
  // form needs all six places, with null for each unset optional, so `["r","list"]` is refused.
  // Null is no substitute for a required string in either form.
  const testing::RecordCase cases[] = {
      {R"({"expectedRevision":"r","action":"list"})", "ok"},
      {R"({"expectedRevision":"r","action":"shred"})", "ok"},  // the command refuses it
      {"{}", "missing field `expectedRevision`"},
      {R"({"expectedRevision":"r"})", "missing field `action`"},
      {R"({"expectedRevision":null,"action":"list"})", "invalid type: null, expected a string"},
      {R"({"action":"list","extra":1})",
       "unknown field `extra`, expected one of `expectedRevision`, `action`, `name`, `style`, "
       "`templateId`, `expectedVersion`"},
      {R"({"expectedRevision":"r","action":"save","style":{"stampText":"x"}})",
       "unknown field `stampText`, expected one of `stamp_text`, `stamp_shape`, "
       "`stamp_keep_proportion`, `font_asset_id`, `font_size`, `color`, `border_width`, "
       "`image_asset_id`"},
      {R"({"expectedRevision":"r","action":"save","style":5})",
       "invalid type: integer `5`, expected struct StampStyle"},
      {R"({"expectedRevision":"r","action":"save","style":[null,null,null,null,null,null,null]})",
       "invalid length 7, expected struct StampStyle with 8 elements"},
      {R"({"expectedRevision":"r","action":"save","style":{"color":[1,0,0,1]}})",
       "invalid length 4, expected fewer elements in array"},
      {R"({"expectedRevision":"r","action":"save","style":{"color":[1,0]}})",
       "invalid length 2, expected an array of length 3"},
      {R"({"expectedRevision":"r","action":"save","style":{"font_size":"24"}})",
       "invalid type: string \"24\", expected f64"},
      {R"({"expectedRevision":"r","action":"save","style":{"stamp_keep_proportion":"yes"}})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"(["r","list",null,null,null,null])", "ok"},
      {R"(["r","list"])", "invalid length 2, expected struct StampLibraryRequest with 6 elements"},
      {R"(["r","list",null,null,null,null,null])",
       "invalid length 7, expected fewer elements in array"},
      {R"([null,"list",null,null,null,null])", "invalid type: null, expected a string"},
      {R"("list")", "invalid type: string \"list\", expected struct StampLibraryRequest"},
  };
  // The input text is attached to each check, since the expected messages alone do not tell which
  // row failed.
  for (const auto& [text, expected] : cases) EXPECT_EQ(stamp_outcome(text), expected) << text;
}

TEST(StampLibraryRequest, WritesRequiredKeysThenWhatIsSet) {
  // A null style counts as absent and loses its key, but `{}` and an array of eight nulls both
  // make a style that is present with nothing set, written as `{}`. The last row gives its keys
  // out of order and the whole number 24, which returns as `24.0` in the fixed key order.
  const testing::RecordCase cases[] = {
      {R"({"action":"list","expectedRevision":"r1"})",
       R"({"expectedRevision":"r1","action":"list"})"},
      {R"({"expectedRevision":"r1","action":"save","style":null})",
       R"({"expectedRevision":"r1","action":"save"})"},
      {R"({"expectedRevision":"r1","action":"save","style":{}})",
       R"({"expectedRevision":"r1","action":"save","style":{}})"},
      {R"({"expectedRevision":"r1","action":"save","style":[null,null,null,null,null,null,null,null]})",
       R"({"expectedRevision":"r1","action":"save","style":{}})"},
      {R"({"expectedRevision":"r1","action":"save","style":{"stamp_keep_proportion":true}})",
       R"({"expectedRevision":"r1","action":"save","style":{"stamp_keep_proportion":true}})"},
      {R"({"expectedVersion":"3","templateId":"t","expectedRevision":"r1","action":"save","name":"已审",)"
       R"("style":{"color":[0.75,0.12,0.12],"font_size":24,"border_width":2,"stamp_shape":"rectangle"}})",
       R"({"expectedRevision":"r1","action":"save","name":"已审","style":{"stamp_shape":"rectangle",)"
       R"("font_size":24.0,"color":[0.75,0.12,0.12],"border_width":2.0},"templateId":"t","expectedVersion":"3"})"},
  };
  for (const auto& [json_text, written] : cases) {
    auto request = decoded(json_text);
    EXPECT_EQ(RecordIo<Request>::to_text(request), written) << json_text;
    // Reading the written text back must give an equal request, which catches a member the writer
    // drops or misspells even if the expected text had the same mistake.
    EXPECT_EQ(decoded(RecordIo<Request>::to_text(request)), request) << json_text;
  }
}

}  // namespace
}  // namespace wendle::types
