/*
 * Checks how an UnknownUnicodePreviewRequest is read from an object or an array of five elements
 * and how it is written back. The first test hands tables of inputs with their exact messages or
 * output to the shared helpers. The second reads from raw text, where a repeated key can still be
 * seen and messages carry a line and column.
 */
#include "types/unknown_unicode_preview_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_io_cases.hpp"

namespace wendle::types {
namespace {

using testing::expect_io_outcomes;
using testing::expect_io_written;
using testing::expect_text_outcomes;

std::string unknown_preview_key(std::string key) {
  return "unknown field `" + key +
         "`, expected one of `page`, `sourceId`, `revision`, `text`, `fontAssetId`";
}

// An unknown key is reported ahead of missing fields: source_id is refused by name although four
// required fields are absent too.
TEST(UnknownUnicodePreviewRequest, ChecksEachKeyInByteOrderAndRefusesUnknownOnes) {
  expect_io_outcomes<UnknownUnicodePreviewRequest>({
      {R"({"page":0,"sourceId":"s","revision":"r","text":"","fontAssetId":"f"})", "ok"},
      {R"({"page":-1,"sourceId":"s","revision":"r","text":"t","fontAssetId":"f"})",
       "invalid value: integer `-1`, expected usize"},
      {R"({"page":1.5,"sourceId":"s","revision":"r","text":"t","fontAssetId":"f"})",
       "invalid type: floating point `1.5`, expected usize"},
      {R"({"page":"1","sourceId":"s","revision":"r","text":"t","fontAssetId":"f"})",
       "invalid type: string \"1\", expected usize"},
      {R"({"page":0,"sourceId":"s","revision":"r","text":"t","fontAssetId":"f","zeta":1})",
       unknown_preview_key("zeta")},
      {R"({"page":0,"revision":"r","fontAssetId":"f"})", "missing field `sourceId`"},
      // An unknown key is met where it sorts: after `fontAssetId`, or before it.
      {R"({"fontAssetId":5,"g":1})", "invalid type: integer `5`, expected a string"},
      {R"({"fontAssetId":5,"a":1})", unknown_preview_key("a")},
      {R"({"page":0,"source_id":"s"})", unknown_preview_key("source_id")},
      {R"([0,"s","r","t","f"])", "ok"},
      {R"([0,"s","r","t"])",
       "invalid length 4, expected struct UnknownUnicodePreviewRequest with 5 elements"},
      {R"([0,"s","r","t","f",null])", "invalid length 6, expected fewer elements in array"},
      {R"([0,"s",null,"t","f"])", "invalid type: null, expected a string"},
  });
  // The keys arrive in reverse and leave in declaration order. The page is 2 to the power 32, one
  // more than an unsigned 32-bit integer can hold.
  expect_io_written<UnknownUnicodePreviewRequest>({
      {R"({"fontAssetId":"f","text":"新","revision":"r","sourceId":"s","page":4294967296})",
       R"({"page":4294967296,"sourceId":"s","revision":"r","text":"新","fontAssetId":"f"})"},
  });
}

// Column 33 is the closing quote of the second text key, so the repeat is reported at the key
// itself. Column 51 is the closing brace, the first point where fontAssetId is known to be
// missing.
TEST(UnknownUnicodePreviewRequest, RefusesAKeyGivenTwiceInText) {
  expect_text_outcomes<UnknownUnicodePreviewRequest>({
      {R"({"text":"a","sourceId":"s","text":"b"})", "duplicate field `text` at line 1 column 33"},
      {R"({"page":0,"sourceId":"s","revision":"r","text":"t"})",
       "missing field `fontAssetId` at line 1 column 51"},
  });
}

}  // namespace
}  // namespace wendle::types
