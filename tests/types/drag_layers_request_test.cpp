/*
 * Pins how a drag-layers request is read from a parsed JSON value and written back as text. Each
 * case goes through RecordIo, and the result is compared as plain text, either "ok" or the exact
 * error message. Objects and arrays are both accepted for the request and for its groups, so the
 * failures of each form are listed side by side. A last test writes a request out and reads it
 * again.
 */
#include "types/drag_layers_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_cases.hpp"

namespace wendle::types {
namespace {

using testing::json;

// The text is parsed into a value tree first, so the messages carry no line and column.
std::string outcome(std::string_view text) {
  auto record = RecordIo<DragLayersRequest>::from_value(json(text));
  return record ? "ok" : record.error().display();
}

// The order is that of the fields in the array form and in the written text, not alphabetical;
// error messages list the keys the same way.
constexpr const char* kRequestKeys = "`revision`, `viewRevision`, `page`, `scale`, `groups`";

// Length errors differ by direction: a group of one element is told that the struct needs 2, while
// a group of three is only told to have fewer. When several keys are absent, the first in field
// order is named: without `revision` and `scale`, the message is about `revision`.
TEST(DragLayersRequest, FieldErrorsInBothForms) {
  // Both messages are kept in named strings because the table takes their c_str() pointers, which
  // must stay valid until the loop has finished.
  const std::string unknown_expected_revision =
      std::string("unknown field `expectedRevision`, expected one of ") + kRequestKeys;
  const std::string unknown_early =
      std::string("unknown field `aa`, expected one of ") + kRequestKeys;
  const testing::RecordCase cases[] = {
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":2,"groups":[]})", "ok"},
      {R"({"revision":"r","viewRevision":"v","page":-1,"scale":2,"groups":[]})",
       "invalid value: integer `-1`, expected usize"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":"2","groups":[]})",
       "invalid type: string \"2\", expected f64"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":null,"groups":[]})",
       "invalid type: null, expected f64"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":null})",
       "invalid type: null, expected a sequence"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":[],"expectedRevision":"r"})",
       unknown_expected_revision.c_str()},
      {R"({"viewRevision":"v","page":0,"groups":[]})", "missing field `revision`"},
      // An unknown key before page in byte order is met first; one after every key is not.
      {R"({"page":"0","aa":1})", unknown_early.c_str()},
      {R"({"page":"0","zz":1})", "invalid type: string \"0\", expected usize"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":["g"]})",
       "invalid type: string \"g\", expected struct DragLayerGroup"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":[{"key":"k","targetIds":[],"z":1}]})",
       "unknown field `z`, expected `key` or `targetIds`"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":[{"targetIds":[]}]})",
       "missing field `key`"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":[{"key":"k","targetIds":null}]})",
       "invalid type: null, expected a sequence"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":[["k"]]})",
       "invalid length 1, expected struct DragLayerGroup with 2 elements"},
      {R"({"revision":"r","viewRevision":"v","page":0,"scale":1,"groups":[["k",[],1]]})",
       "invalid length 3, expected fewer elements in array"},
      {R"(["r","v",0,1.5,[["k",["t"]]]])", "ok"},
      {R"(["r","v",0,1.5])", "invalid length 4, expected struct DragLayersRequest with 5 elements"},
      {R"(["r","v",0,1.5,[],0])", "invalid length 6, expected fewer elements in array"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(outcome(text), expected) << text;
}

TEST(DragLayersRequest, WritesEveryFieldAndKeepsGroupOrder) {
  // The keys come in reverse order and the second group is in array form, so the output below
  // can't be a mere copy of the input.
  auto request = RecordIo<DragLayersRequest>::from_value(
      json(R"({"groups":[{"targetIds":["t2","t1"],"key":"b"},["a",[]]],"scale":2,"page":0,)"
           R"("viewRevision":"v","revision":"r"})"));
  ASSERT_TRUE(request) << request.error().display();
  const std::string text = RecordIo<DragLayersRequest>::to_text(*request);
  // Groups and target ids keep their given order, "b" before "a" and "t2" before "t1", while keys
  // return to field order. The scale is a floating point field, so 2 is written as 2.0, but the
  // page stays 0.
  EXPECT_EQ(text, R"({"revision":"r","viewRevision":"v","page":0,"scale":2.0,"groups":)"
                  R"([{"key":"b","targetIds":["t2","t1"]},{"key":"a","targetIds":[]}]})");
  EXPECT_EQ(*RecordIo<DragLayersRequest>::from_value(json(text)), *request);
}

}  // namespace
}  // namespace wendle::types
