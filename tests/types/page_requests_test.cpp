/*
 * Checks how the page editing and page output requests are read from JSON and written back. For
 * each request, one table gives inputs with "ok" or the exact failure, and another gives inputs
 * with the exact text written. The requests here skip unknown keys, accept an object or a
 * full-length array, and are written as objects. Reading judges the kind and range of each value,
 * not whether an operation exists or suits the other fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "record_io_cases.hpp"
#include "types/page_edit_requests.hpp"
#include "types/page_output_requests.hpp"

namespace wendle::types {
namespace {

using testing::json;

using testing::expect_io_outcomes;
using testing::expect_io_written;

TEST(PageMutationRequest, ChecksTypesAndIgnoresUnknownKeys) {
  // "flip" passes, and so does a rotate that carries an `order`, because the operation is just a
  // string at this stage. The integer limits depend on the field: 2147483648 is one above the i32
  // maximum and fails for `degrees`, which may be negative, while `afterPage` and `pages` refuse
  // anything below zero.
  expect_io_outcomes<PageMutationRequest>({
      {R"({"operation":"rotate","order":[2,1]})", "ok"},
      {R"({"operation":"flip","expectedRevision":"r","extra":{"a":[null]}})", "ok"},
      {R"({"operation":"rotate","degrees":90})", "ok"},
      {R"({"operation":"rotate","degrees":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"operation":"rotate","degrees":90.5})",
       "invalid type: floating point `90.5`, expected i32"},
      {R"({"operation":"insert_blank","afterPage":-1})",
       "invalid value: integer `-1`, expected usize"},
      {R"({"operation":"delete","pages":[1,-2]})", "invalid value: integer `-2`, expected usize"},
      {R"({"operation":"delete","pages":{}})", "invalid type: map, expected a sequence"},
      // Each entry is judged before the end-of-object check.
      {R"({"degrees":"90"})", "invalid type: string \"90\", expected i32"},
      {R"({"pages":[1]})", "missing field `operation`"},
      {R"({"operation":5})", "invalid type: integer `5`, expected a string"},
      {R"(["delete",[2,3],null,null,null])", "ok"},
      {R"(["delete"])", "invalid length 1, expected struct PageMutationRequest with 5 elements"},
      {R"(["delete",null,null,null,null,null])",
       "invalid length 6, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct PageMutationRequest"},
  });
  // Null and absent are written alike, by leaving the field out, but an empty `pages` list is
  // kept. The fourth row gives its keys in reverse to show that output order comes from the
  // record: operation, pages, order, afterPage, degrees. The array form follows the same order.
  expect_io_written<PageMutationRequest>({
      {R"({"operation":"delete"})", R"({"operation":"delete"})"},
      {R"({"operation":"delete","pages":null})", R"({"operation":"delete"})"},
      {R"({"operation":"delete","pages":[]})", R"({"operation":"delete","pages":[]})"},
      {R"({"degrees":-90,"afterPage":3,"order":[3,1,2],"pages":[1],"operation":"x"})",
       R"({"operation":"x","pages":[1],"order":[3,1,2],"afterPage":3,"degrees":-90})"},
      {R"(["delete",[2,3],null,null,null])", R"({"operation":"delete","pages":[2,3]})"},
  });
}

TEST(PageHistoryAndDeletePreviewRequests, TakeOneStringEach) {
  // With a single field the length message says "1 element", not "elements". "actions" is an
  // unknown key, so its number is never compared with the string that `action` needs.
  expect_io_outcomes<PageHistoryRequest>({
      {R"({"action":"sideways","actions":1})", "ok"},
      {R"({"action":null})", "invalid type: null, expected a string"},
      {"{}", "missing field `action`"},
      {"[]", "invalid length 0, expected struct PageHistoryRequest with 1 element"},
      {R"(["undo","redo"])", "invalid length 2, expected fewer elements in array"},
  });
  // An empty id is accepted, since only its type is checked. "ElementId" differs in case, so it is
  // skipped as unknown and its number causes no failure.
  expect_io_outcomes<DeletePreviewRequest>({
      {R"({"elementId":"","ElementId":5})", "ok"},
      {"{}", "missing field `elementId`"},
      {"[]", "invalid length 0, expected struct DeletePreviewRequest with 1 element"},
      {R"([7])", "invalid type: integer `7`, expected a string"},
  });
  expect_io_written<PageHistoryRequest>({{R"(["undo"])", R"({"action":"undo"})"}});
  // The quote inside the id is unescaped on reading and must be escaped again on writing, or the
  // output would not be valid JSON.
  expect_io_written<DeletePreviewRequest>({{R"({"elementId":"e\"1"})", R"({"elementId":"e\"1"})"}});
}

TEST(PageOutputRequest, ChecksTypesAndWritesWhatIsSet) {
  // `targetBytes` is a u64, so 4294967296, one past the 32-bit range, is accepted, while the page
  // count and bookmark level report usize. The array form has seven positions: six are too few
  // even if the last would be null, and eight are too many even if the extra one is null.
  expect_io_outcomes<PageOutputRequest>({
      {R"({"operation":"split","targetBytes":4294967296,"comment":[1]})", "ok"},
      {R"({"operation":"split","pagesPerFile":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"operation":"split","targetBytes":1.5})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"operation":"split","bookmarkLevel":"1"})",
       "invalid type: string \"1\", expected usize"},
      {R"({"operation":"split","mode":3})", "invalid type: integer `3`, expected a string"},
      {R"({"mode":"every_page"})", "missing field `operation`"},
      {R"(["extract",null,[1],null,null,null,null])", "ok"},
      {R"(["extract",null,[1],null,null,null])",
       "invalid length 6, expected struct PageOutputRequest with 7 elements"},
      {R"(["extract",null,[1],null,null,null,null,null])",
       "invalid length 8, expected fewer elements in array"},
  });
  // A null `mode` disappears but empty `boundaries` stay. `pagesPerFile` is written back with an
  // extract too, as fields are not filtered by operation. In the array row the seventh position is
  // `targetBytes`.
  expect_io_written<PageOutputRequest>({
      {R"({"mode":"every_page","operation":"split"})",
       R"({"operation":"split","mode":"every_page"})"},
      {R"({"operation":"split","mode":null,"boundaries":[]})",
       R"({"operation":"split","boundaries":[]})"},
      {R"({"operation":"extract","pages":[2,4],"pagesPerFile":2})",
       R"({"operation":"extract","pages":[2,4],"pagesPerFile":2})"},
      {R"(["split","target_size",null,null,null,null,2147483648])",
       R"({"operation":"split","mode":"target_size","targetBytes":2147483648})"},
  });
}

TEST(EditorMergeOutputRequest, ListsPagesInEitherFormAndIgnoresUnknownKeys) {
  // `pages` is required and may be empty but not null. Faults inside an entry are reported against
  // EditorMergeOutputPage or its field, so a bare string such as "current" is refused where a page
  // record is expected.
  expect_io_outcomes<EditorMergeOutputRequest>({
      {R"({"pages":[]})", "ok"},
      {R"({"pages":null})", "invalid type: null, expected a sequence"},
      {"{}", "missing field `pages`"},
      {"[]", "invalid length 0, expected struct EditorMergeOutputRequest with 1 element"},
      {R"({"pages":["current"]})",
       "invalid type: string \"current\", expected struct EditorMergeOutputPage"},
      {R"({"pages":[{"sourceId":"s","page":null}]})", "invalid type: null, expected usize"},
      {R"({"pages":[{"page":1}]})", "missing field `sourceId`"},
      {R"({"pages":[{"sourceId":"s"}]})", "missing field `page`"},
      {R"({"pages":[["s"]]})",
       "invalid length 1, expected struct EditorMergeOutputPage with 2 elements"},
      {R"({"pages":[["s",1,2]]})", "invalid length 3, expected fewer elements in array"},
  });
  // In the second row the outer array is the request, its one element is the `pages` list, and
  // that list mixes a page in array form with one in object form. Both come out as objects with
  // `sourceId` first, and the unknown `pageRange` is dropped.
  expect_io_written<EditorMergeOutputRequest>({
      {R"({"pages":[]})", R"({"pages":[]})"},
      {R"([[["current",3],{"page":1,"sourceId":"m1","pageRange":"1-2"}]])",
       R"({"pages":[{"sourceId":"current","page":3},{"sourceId":"m1","page":1}]})"},
  });
}

}  // namespace
}  // namespace wendle::types
