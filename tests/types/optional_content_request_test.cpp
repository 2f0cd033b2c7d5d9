/*
 * Pins down how OptionalContentRequest is read from JSON and written back. Tables of inputs go
 * through the shared io helpers, first for acceptance or the exact failure text, then for the
 * exact text written. A last table reads from raw text, where failures also carry a line and
 * column. Reading checks the kinds of values and the set of keys, not whether an action or page
 * makes sense.
 */
#include "types/optional_content_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_io_cases.hpp"

namespace wendle::types {
namespace {

using testing::expect_io_outcomes;
using testing::expect_io_written;
using testing::expect_text_outcomes;

// Builds the whole refusal message for a key. The twelve names stand in the order the message
// lists them, so adding, renaming or moving a field means editing this list too.
std::string unknown(std::string key) {
  return "unknown field `" + key +
         "`, expected one of `expectedRevision`, `expectedViewRevision`, `action`, `layerId`, "
         "`configId`, `name`, `states`, `targetIds`, `order`, `deleteMode`, `reset`, `page`";
}

TEST(OptionalContentRequest, ChecksShapesOnlyAndRefusesUnknownKeys) {
  // Only `expectedRevision` is required; null for the optional fields tried here counts as absent,
  // but null inside `states` or `targetIds` is an error. Because unknown keys are refused, a
  // misspelt `expected_revision` is reported as unknown and not as a missing field. The array form
  // needs all twelve positions, with null holding the place of an absent field.
  expect_io_outcomes<OptionalContentRequest>({
      {R"({"expectedRevision":"r"})", "ok"},
      {"{}", "missing field `expectedRevision`"},
      {R"({"expectedRevision":null})", "invalid type: null, expected a string"},
      // Literals and ranges are the payload codec's to check.
      {R"({"expectedRevision":"r","action":"explode","deleteMode":"x","page":4294967296})", "ok"},
      {R"({"expectedRevision":"r","states":[]})", "invalid type: sequence, expected a map"},
      {R"({"expectedRevision":"r","states":{"a":null}})", "invalid type: null, expected a boolean"},
      {R"({"expectedRevision":"r","states":null,"targetIds":null,"page":null})", "ok"},
      {R"({"expectedRevision":"r","targetIds":[null]})", "invalid type: null, expected a string"},
      {R"({"expectedRevision":"r","order":"a,b"})",
       "invalid type: string \"a,b\", expected a sequence"},
      {R"({"expectedRevision":"r","reset":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"expectedRevision":"r","page":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"expectedRevision":"r","page":0.0})",
       "invalid type: floating point `0.0`, expected usize"},
      {R"({"expectedRevision":"r","LayerId":"l"})", unknown("LayerId")},
      {R"({"expectedRevision":"r","layer_id":"l"})", unknown("layer_id")},
      {R"({"expected_revision":"r"})", unknown("expected_revision")},
      // An unknown key that sorts before the missing field is reported first.
      {R"({"deleted":true})", unknown("deleted")},
      {R"(["r",null,null,null,null,null,null,null,null,null,null,null])", "ok"},
      {R"(["r","v",null,null,"default",null,{"L1":true},null,null,null,true,0])", "ok"},
      {R"(["r",null,null,null,null,null,null,null,null,null,null])",
       "invalid length 11, expected struct OptionalContentRequest with 12 elements"},
      {R"(["r",null,null,null,null,null,null,null,null,null,null,null,null])",
       "invalid length 13, expected fewer elements in array"},
      {R"([null])", "invalid type: null, expected a string"},
      {R"("r")", "invalid type: string \"r\", expected struct OptionalContentRequest"},
  });
}

TEST(OptionalContentRequest, WritesTheFieldsGivenWithStatesInByteOrder) {
  // Output follows the record's own field order, whatever the input order. Absent and null fields
  // are left out, but empty lists, empty maps, false and 0 are values and are written. `states` is
  // sorted by bytes, so "B" (0x42) comes before "a" (0x61), while `order` keeps its sequence and
  // its repeated "L2".
  expect_io_written<OptionalContentRequest>({
      {R"({"expectedRevision":"r"})", R"({"expectedRevision":"r"})"},
      {R"(["r",null,null,null,null,null,null,null,null,null,null,null])",
       R"({"expectedRevision":"r"})"},
      {R"({"expectedRevision":"r","targetIds":[]})", R"({"expectedRevision":"r","targetIds":[]})"},
      {R"({"expectedRevision":"r","states":{"b":true,"a":false,"B":true}})",
       R"({"expectedRevision":"r","states":{"B":true,"a":false,"b":true}})"},
      {R"({"page":0,"reset":false,"deleteMode":"retain_content","order":["L2","L1","L2"],)"
       R"("targetIds":["t"],"states":{},"name":"图层","configId":"default","layerId":"L",)"
       R"("action":"create","expectedViewRevision":"v","expectedRevision":"r"})",
       R"({"expectedRevision":"r","expectedViewRevision":"v","action":"create","layerId":"L",)"
       R"("configId":"default","name":"图层","states":{},"targetIds":["t"],)"
       R"("order":["L2","L1","L2"],"deleteMode":"retain_content","reset":false,"page":0})"},
  });
}

TEST(OptionalContentRequest, FailuresReadFromTextCarryTheirPositions) {
  // For a key fault the column is that of the key's closing quote: the second "reset" spans
  // columns 38 to 44, and "zeta" ends at 7. For a wrong value it is where the value ends, here the
  // single digit at column 25. Changing any text before the fault shifts these numbers.
  expect_text_outcomes<OptionalContentRequest>({
      {R"({"expectedRevision":"r","reset":true,"reset":false})",
       "duplicate field `reset` at line 1 column 44"},
      {R"({"states":{"b":true,"a":1},"expectedRevision":"r"})",
       "invalid type: integer `1`, expected a boolean at line 1 column 25"},
      {R"({"zeta":1,"expectedRevision":"r"})", unknown("zeta") + " at line 1 column 7"},
  });
}

}  // namespace
}  // namespace wendle::types
