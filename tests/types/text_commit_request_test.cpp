/*
 * Checks reading and writing of the text commit request, a record with a required preview id and a
 * warnings flag that defaults to false. One test reads JSON values, where errors carry no
 * position; the other reads raw text, where duplicate keys can still be seen and errors carry a
 * line and column.
 */
#include "types/text_commit_request.hpp"

#include <gtest/gtest.h>

#include "record_io_cases.hpp"

namespace wendle::types {
namespace {

using testing::expect_io_outcomes;
using testing::expect_io_written;
using testing::expect_text_outcomes;

TEST(TextCommitRequest, DefaultsAcceptWarningsButRefusesNull) {
  // Leaving the flag out is allowed, but giving it as null is not: the default stands in only for
  // an absent entry. The same holds for arrays, so `["p"]` is accepted and `["p",null]` refused.
  // Unknown keys are skipped, which is why `PreviewId` ends as a missing `previewId`.
  expect_io_outcomes<TextCommitRequest>({
      {R"({"previewId":"p","extra":[1,{"a":null}]})", "ok"},
      {R"({"previewId":""})", "ok"},
      {R"({"previewId":"p","acceptWarnings":null})", "invalid type: null, expected a boolean"},
      {R"({"previewId":null})", "invalid type: null, expected a string"},
      // Each entry is judged before the end-of-object check.
      {R"({"acceptWarnings":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"PreviewId":"p"})", "missing field `previewId`"},
      {R"(["p"])", "ok"},
      {R"(["p",null])", "invalid type: null, expected a boolean"},
      {R"([1])", "invalid type: integer `1`, expected a string"},
      {"[]", "invalid length 0, expected struct TextCommitRequest with 2 elements"},
      {R"(["p",true,1])", "invalid length 3, expected fewer elements in array"},
      {"true", "invalid type: boolean `true`, expected struct TextCommitRequest"},
  });
  // The flag is written even when the input left it out, so a reader of the body need not know the
  // default.
  expect_io_written<TextCommitRequest>({
      {R"({"previewId":"p1"})", R"({"previewId":"p1","acceptWarnings":false})"},
      {R"({"acceptWarnings":true,"previewId":"p1"})",
       R"({"previewId":"p1","acceptWarnings":true})"},
      {R"(["p1"])", R"({"previewId":"p1","acceptWarnings":false})"},
  });
}

TEST(TextCommitRequest, RefusesAKeyGivenTwiceInText) {
  // The column for a repeated key is that of its closing quote: in the first row the second
  // `previewId` spans columns 18 to 28. An unknown key's value is skipped but must still be
  // complete JSON, so the unfinished `x` array fails at the end of the text.
  expect_text_outcomes<TextCommitRequest>({
      {R"({"previewId":"a","previewId":"b"})", "duplicate field `previewId` at line 1 column 28"},
      {R"({"acceptWarnings":true,"acceptWarnings":false})",
       "duplicate field `acceptWarnings` at line 1 column 39"},
      {R"({"previewId":"a","x":[1,)", "EOF while parsing a value at line 1 column 24"},
      {R"(["p",false,])", "trailing comma at line 1 column 12"},
  });
}

}  // namespace
}  // namespace wendle::types
