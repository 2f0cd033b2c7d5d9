/*
 * Checks that JSON becomes a WordRequest, or fails with the exact error text, and that the record
 * is written back in one fixed form. Each table row pairs an input text with one expected string.
 * The text is made into a JSON value first and then read by RecordIo, so the second test can run
 * the writer's output through the same path and compare the records. Error texts are compared
 * whole, which pins both their wording and which fault is reported first.
 */
#include "types/word_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_cases.hpp"

namespace wendle::types {
namespace {

using testing::json;

// Folds success and failure into one string so that a single table can hold both. "ok" says only
// that decoding worked; the decoded values are not compared here.
std::string word_outcome(std::string_view text) {
  auto record = RecordIo<WordRequest>::from_value(json(text));
  return record ? "ok" : record.error().display();
}

WordRequest decoded_word(std::string_view text) {
  auto record = RecordIo<WordRequest>::from_value(json(text));
  EXPECT_TRUE(record) << text;
  // EXPECT_TRUE records a failure but lets the function run on, so a failed decode must yield a
  // default record instead of dereferencing an empty result.
  return record ? *record : WordRequest{};
}

// A complete request with its `pages` and `options` given, and `tail` added to its members.
std::string request(std::string_view pages, std::string_view options, std::string_view tail = "") {
  // The pieces are pasted in as raw JSON, so a caller can pass `null` or `[-1]` as easily as a
  // valid value. `tail` follows the options directly and must bring its own leading comma, as in
  // `,"note":1`.
  return R"({"requestId":"a","expectedRevision":"b","pages":)" + std::string(pages) +
         R"(,"format":"word","options":)" + std::string(options) + std::string(tail) + "}";
}

constexpr const char* kOptions = R"({"mode":"preserve","allowRaster":false,"requireVisual":false})";

// A request text (built, so it is held here) and what it gives.
struct Case {
  std::string json;
  std::string expected;
};

TEST(WordRequest, FieldErrorsInBothForms) {
  const std::string request_unknown =
      "unknown field `note`, expected one of `requestId`, `expectedRevision`, `pages`, `format`, "
      "`options`, `styleId`";
  const std::string options_unknown =
      "unknown field `quality`, expected one of `mode`, `allowRaster`, `requireVisual`";
  // With several faults, the first one met is reported. For
  // `{"expectedRevision":"b","pages":[],"options":{}}` the empty options fail on `mode` before the
  // absent `requestId` is noticed. Page values are not checked for zero or repeats: `[0,0,99999]`
  // passes, and so does 18446744073709551615, the largest 64-bit unsigned value. The object form
  // may leave out `styleId`, but the array form needs its sixth element, even if null.
  const Case cases[] = {
      {request("[]", kOptions), "ok"},
      {request("[0,0,99999]", R"({"mode":"fast","allowRaster":true,"requireVisual":true})",
               R"(,"styleId":null)"),
       "ok"},
      {request("[18446744073709551615]", kOptions), "ok"},
      {request("[-1]", kOptions), "invalid value: integer `-1`, expected usize"},
      {request("[1.0]", kOptions), "invalid type: floating point `1.0`, expected usize"},
      {request("null", kOptions), "invalid type: null, expected a sequence"},
      {request("[1]", "null"), "invalid type: null, expected struct WordOptions"},
      {request("[1]", R"("preserve")"),
       "invalid type: string \"preserve\", expected struct WordOptions"},
      {request("[1]", R"(["preserve",false])"),
       "invalid length 2, expected struct WordOptions with 3 elements"},
      {request("[1]", R"(["preserve",false,false,true])"),
       "invalid length 4, expected fewer elements in array"},
      {request("[1]", R"({"mode":"preserve","allowRaster":null,"requireVisual":false})"),
       "invalid type: null, expected a boolean"},
      {request("[1]", R"({"mode":"preserve","allowRaster":0,"requireVisual":false})"),
       "invalid type: integer `0`, expected a boolean"},
      {request("[1]", R"({"allowRaster":false,"requireVisual":false})"), "missing field `mode`"},
      {request("[1]", R"({"mode":"m","allowRaster":false,"requireVisual":false,"quality":1})"),
       options_unknown},
      {request("[1]", kOptions, R"(,"note":1)"), request_unknown},
      {request("[1]", kOptions, R"(,"styleId":7)"), "invalid type: integer `7`, expected a string"},
      {R"({"requestId":"a"})", "missing field `expectedRevision`"},
      {R"({"expectedRevision":"b","pages":[],"options":["m",false,false]})",
       "missing field `requestId`"},
      {R"({"expectedRevision":"b","pages":[],"options":{}})", "missing field `mode`"},
      // Keys in byte order: format before pages; expectedRevision before a key from f on, after
      // one from a to d.
      {R"({"format":1,"pages":"x"})", "invalid type: integer `1`, expected a string"},
      {R"({"expectedRevision":2,"zz":1})", "invalid type: integer `2`, expected a string"},
      {R"({"expectedRevision":2,"color":1})",
       "unknown field `color`, expected one of `requestId`, `expectedRevision`, `pages`, `format`, "
       "`options`, `styleId`"},
      {R"(["a","b",[1],"word",["preserve",false,false],null])", "ok"},
      {R"(["a","b",[1],"word",["preserve",false,false]])",
       "invalid length 5, expected struct WordRequest with 6 elements"},
      {R"(["a","b",[1],"word",["preserve",false,false],null,null])",
       "invalid length 7, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct WordRequest"},
  };
  // The loop goes on after a mismatch, so the input is printed to tell which row failed.
  for (const auto& [text, expected] : cases) EXPECT_EQ(word_outcome(text), expected) << text;
}

TEST(WordRequest, WritesDeclarationOrderAndAStyleOnlyWhenGiven) {
  // An absent and a null `styleId` both leave the key out, while an empty string counts as given
  // and is written as `""`. Options read from the array `["reflow",false,false]` are written as an
  // object.
  const Case cases[] = {
      {request("[]", kOptions),
       R"({"requestId":"a","expectedRevision":"b","pages":[],"format":"word","options":)"
       R"({"mode":"preserve","allowRaster":false,"requireVisual":false}})"},
      {request("[1,2,5]", R"(["reflow",false,false])", R"(,"styleId":"c")"),
       R"({"requestId":"a","expectedRevision":"b","pages":[1,2,5],"format":"word","options":)"
       R"({"mode":"reflow","allowRaster":false,"requireVisual":false},"styleId":"c"})"},
      {request("[1]", kOptions, R"(,"styleId":null)"),
       R"({"requestId":"a","expectedRevision":"b","pages":[1],"format":"word","options":)"
       R"({"mode":"preserve","allowRaster":false,"requireVisual":false}})"},
      {request("[1]", kOptions, R"(,"styleId":"")"),
       R"({"requestId":"a","expectedRevision":"b","pages":[1],"format":"word","options":)"
       R"({"mode":"preserve","allowRaster":false,"requireVisual":false},"styleId":""})"},
  };
  for (const auto& [json_text, written] : cases) {
    auto word = decoded_word(json_text);
    EXPECT_EQ(RecordIo<WordRequest>::to_text(word), written);
    // Reading the output again shows that the written form loses nothing the record's comparison
    // covers.
    EXPECT_EQ(decoded_word(RecordIo<WordRequest>::to_text(word)), word);
  }
}

}  // namespace
}  // namespace wendle::types
