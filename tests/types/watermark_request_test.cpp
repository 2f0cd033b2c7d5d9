/*
 * Checks how a WatermarkRequest is read from a value tree and written back as one. The action tag
 * selects the variant, and the tag settles which fields may follow, in an object by key or in an
 * array by position after the tag. The tests follow that path: good inputs for every action, then
 * faults in the tag, then faults in the fields of each form, and last the seed mode. The helper
 * decode parses and reads, and failure turns its result into text for the fault tables.
 */
#include "types/watermark_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"

namespace wendle::types {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON; malformed text is
// not a case for these helpers.
base::JsonResult<WatermarkRequest> decode(std::string_view text) {
  return WatermarkRequestCodec::from_value(*base::parse_json_value(text));
}

// A request that is read after all gives ok, so a fault that is no longer refused shows up as a
// plain mismatch in the tables.
std::string failure(std::string_view text) {
  auto request = decode(text);
  return request ? "ok" : request.error().display();
}

// The list stands in the order in which an unknown tag's message prints it, so a new action must
// be added here at the matching place.
constexpr const char* kAllTags =
    "one of `cancel`, `analyze`, `result`, `seed-prepare`, `seed-confirm`, `find-similar`, "
    "`similar-result`, `keeps`, `selection-confirm`, `discard-removal`, `prepare-removal`, "
    "`remove`, `commit`";

// Each row goes from input to the expected body, whose keys are sorted: limit comes before offset
// even though the array form takes offset first. Both forms must lead to the same body, so
// ["result","a",0,50] is written with limit 50 and offset 0. An offset of 0 is written, since zero
// is a given value and not an absent one.
TEST(WatermarkRequest, EveryActionReadsInBothFormsAndWritesItsBody) {
  // In the array form the mode of seed-prepare stands directly after the tag, ahead of the
  // analysis id. The offset 18446744073709551615 is the largest unsigned 64-bit number and must
  // pass without loss.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"action":"cancel"})", R"({"action":"cancel"})"},
      {R"(["cancel"])", R"({"action":"cancel"})"},
      // The tag may come last.
      {R"({"pages":[0,2],"revision":"r","action":"analyze"})",
       R"({"action":"analyze","pages":[0,2],"revision":"r"})"},
      {R"(["analyze",[0,2],"r"])", R"({"action":"analyze","pages":[0,2],"revision":"r"})"},
      {R"({"action":"analyze","pages":[],"revision":""})",
       R"({"action":"analyze","pages":[],"revision":""})"},
      // Absent counts are left out of the body; null is the same as absent.
      {R"({"action":"result","analysisId":"a"})", R"({"action":"result","analysisId":"a"})"},
      {R"({"action":"result","analysisId":"a","offset":null})",
       R"({"action":"result","analysisId":"a"})"},
      {R"(["result","a",null,null])", R"({"action":"result","analysisId":"a"})"},
      {R"(["result","a",0,50])", R"({"action":"result","analysisId":"a","limit":50,"offset":0})"},
      {R"({"action":"result","analysisId":"a","offset":18446744073709551615})",
       R"({"action":"result","analysisId":"a","offset":18446744073709551615})"},
      // The mode is left out when absent, and written as its name from either form.
      {R"({"action":"seed-prepare","analysisId":"a","candidateIds":["c1"]})",
       R"({"action":"seed-prepare","analysisId":"a","candidateIds":["c1"]})"},
      {R"({"action":"seed-prepare","analysisId":"a","candidateIds":[],"mode":null})",
       R"({"action":"seed-prepare","analysisId":"a","candidateIds":[]})"},
      {R"({"action":"seed-prepare","analysisId":"a","candidateIds":[],"mode":"dynamic"})",
       R"({"action":"seed-prepare","analysisId":"a","candidateIds":[],"mode":"dynamic"})"},
      {R"({"action":"seed-prepare","analysisId":"a","candidateIds":[],"mode":{"exact":null}})",
       R"({"action":"seed-prepare","analysisId":"a","candidateIds":[],"mode":"exact"})"},
      {R"(["seed-prepare",{"dynamic":{}},"a",["c"]])",
       R"({"action":"seed-prepare","analysisId":"a","candidateIds":["c"],"mode":"dynamic"})"},
      {R"(["seed-confirm","d",4])", R"({"action":"seed-confirm","draftId":"d","draftRevision":4})"},
      {R"({"action":"find-similar","analysisId":"a","seedId":"s","seedRevision":0})",
       R"({"action":"find-similar","analysisId":"a","seedId":"s","seedRevision":0})"},
      {R"(["similar-result","s",null,50])",
       R"({"action":"similar-result","limit":50,"searchId":"s"})"},
      // An empty list that is given stays given.
      {R"({"action":"keeps","analysisId":"a","candidateIds":[],"protectionRevision":3})",
       R"({"action":"keeps","analysisId":"a","candidateIds":[],"protectionRevision":3})"},
      {R"(["keeps","a",["c"],3,[]])",
       R"({"action":"keeps","analysisId":"a","candidateIds":["c"],"managedCandidateIds":[],)"
       R"("protectionRevision":3})"},
      {R"({"action":"selection-confirm","analysisId":"a","candidateIds":["c"],"protectionRevision":0})",
       R"({"action":"selection-confirm","analysisId":"a","candidateIds":["c"],)"
       R"("protectionRevision":0})"},
      {R"(["selection-confirm","a",["c"],1,"s"])",
       R"({"action":"selection-confirm","analysisId":"a","candidateIds":["c"],)"
       R"("protectionRevision":1,"searchId":"s"})"},
      {R"(["discard-removal","p"])", R"({"action":"discard-removal","previewId":"p"})"},
      {R"({"selectionId":"s","action":"prepare-removal"})",
       R"({"action":"prepare-removal","selectionId":"s"})"},
      {R"(["remove","s"])", R"({"action":"remove","selectionId":"s"})"},
      {R"({"action":"commit","previewId":"p","confirmationToken":"t"})",
       R"({"action":"commit","confirmationToken":"t","previewId":"p"})"},
  };
  for (const auto& [text, body] : cases) {
    auto request = decode(text);
    // Ends the test with the message before a failed result is dereferenced.
    ASSERT_TRUE(request) << text << ": " << request.error().display();
    // The tree is kept as well as its text, because it is read again below to show that the
    // written form is itself an accepted input.
    const base::JsonValue written = encode_watermark_request_value(*request);
    EXPECT_EQ(base::write_json(written), body) << text;
    auto again = WatermarkRequestCodec::from_value(written);
    ASSERT_TRUE(again) << body;
    // Comparing the requests themselves checks the decoded fields too, beyond the text that was
    // written.
    EXPECT_EQ(*again, *request) << body;
  }
}

// The tag is looked up under action in an object and as the first element in an array, so an empty
// array and an object without the key give the same message. It must be a string and must match in
// case: Cancel and Analyze are unknown.
TEST(WatermarkRequest, TheTagIsDecidedFirst) {
  // These pairs hold std::string because some messages are joined with kAllTags at run time.
  const std::pair<std::string, std::string> cases[] = {
      {R"("cancel")",
       R"(invalid type: string "cancel", expected internally tagged enum WatermarkRequest)"},
      {"null", "invalid type: null, expected internally tagged enum WatermarkRequest"},
      {"5", "invalid type: integer `5`, expected internally tagged enum WatermarkRequest"},
      {R"({"analysisId":"a"})", "missing field `action`"},
      {"[]", "missing field `action`"},
      {R"({"action":3})", "invalid type: integer `3`, expected variant identifier"},
      {R"([5,"a"])", "invalid type: integer `5`, expected variant identifier"},
      {R"({"action":"Cancel"})", "unknown variant `Cancel`, expected " + std::string(kAllTags)},
      {R"(["Analyze",[1],"r"])", "unknown variant `Analyze`, expected " + std::string(kAllTags)},
      // A bad tag is reported although the fields are faulty too.
      {R"({"action":"nope","pages":5,"aaa":1})",
       "unknown variant `nope`, expected " + std::string(kAllTags)},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure(text), expected) << text;
}

// The wording of an unknown-field message depends on how many fields the action has: none for
// cancel, one plain name for remove, two joined by "or" for seed-confirm, and a list for keeps.
// The tag is not among the names. Unknown keys are reported ahead of missing fields, so x is named
// although draftId is absent. Missing fields follow declaration order, which is why an empty
// commit names previewId although confirmationToken sorts first.
TEST(WatermarkRequest, FieldFaultsInTheObjectForm) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"action":"cancel","x":1})", "unknown field `x`, there are no fields"},
      {R"({"action":"cancel","analysisId":"a"})",
       "unknown field `analysisId`, there are no fields"},
      {R"({"action":"analyze","pages":[1]})", "missing field `revision`"},
      {R"({"action":"analyze","pages":null,"revision":"r"})",
       "invalid type: null, expected a sequence"},
      {R"({"action":"analyze","pages":[1.0],"revision":"r"})",
       "invalid type: floating point `1.0`, expected u64"},
      {R"({"action":"result","offset":0,"limit":50})", "missing field `analysisId`"},
      {R"({"action":"result","analysisId":"a","offset":-1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"action":"result","analysisId":"a","offset":1.5})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"action":"result","analysisId":"a","offset":"0"})",
       R"(invalid type: string "0", expected u64)"},
      {R"({"action":"result","analysisId":"a","limit":-1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"action":"seed-confirm","draftId":"d","draftRevision":-1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"action":"seed-confirm","draftId":"d","draftRevision":1.5})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"action":"keeps","analysisId":"a","candidateIds":[],"protectionRevision":3,"extra":1})",
       "unknown field `extra`, expected one of `analysisId`, `candidateIds`, "
       "`protectionRevision`, `managedCandidateIds`"},
      // Of several unknown keys the first in byte order is named, whatever the text's order.
      {R"({"zeta":1,"beta":2,"action":"keeps","analysisId":"a"})",
       "unknown field `beta`, expected one of `analysisId`, `candidateIds`, "
       "`protectionRevision`, `managedCandidateIds`"},
      {R"({"action":"selection-confirm","analysisId":"a","candidateIds":["c"]})",
       "missing field `protectionRevision`"},
      {R"({"action":"selection-confirm","analysisId":"a","protectionRevision":0})",
       "missing field `candidateIds`"},
      {R"({"action":"commit","previewId":"p"})", "missing field `confirmationToken`"},
      {R"({"action":"commit"})", "missing field `previewId`"},
      {R"({"action":"remove","selectionID":"s"})",
       "unknown field `selectionID`, expected `selectionId`"},
      {R"({"action":"seed-confirm","draftRevision":1,"x":1})",
       "unknown field `x`, expected `draftId` or `draftRevision`"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure(text), expected) << text;
}

// Lengths here do not count the tag, so ["analyze",[1]] has length 1. A field that may be left out
// of an object still needs its place, if only as null: ["result","a"] is too short. Seed-prepare
// differs, since its absent mode is passed over and the analysis id at place 1 is the first one
// missed, giving length 1 for a bare tag. Elements are checked before any surplus, so the -1 in
// ["result","a",-1,50,1] is reported and not the extra element.
TEST(WatermarkRequest, FieldFaultsInTheArrayForm) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(["cancel",1])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["analyze",[1]])",
       "invalid length 1, expected struct variant WatermarkRequest::Analyze with 2 elements"},
      {R"(["result","a"])",
       "invalid length 1, expected struct variant WatermarkRequest::Result with 3 elements"},
      {R"(["result","a",0,50,1])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["result","a",-1,50,1])", "invalid value: integer `-1`, expected u64"},
      // The mode may be left off; the seed's analysis may not.
      {R"(["seed-prepare"])",
       "invalid length 1, expected struct variant WatermarkRequest::SeedPrepare with 3 elements"},
      {R"(["keeps","a",[],3])",
       "invalid length 3, expected struct variant WatermarkRequest::Keeps with 4 elements"},
      {R"(["discard-removal"])",
       "invalid length 0, expected struct variant WatermarkRequest::DiscardRemoval with 1 element"},
      {R"(["remove","s","t"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["commit","p"])",
       "invalid length 1, expected struct variant WatermarkRequest::Commit with 2 elements"},
      {R"(["find-similar","a","s",null])", "invalid type: null, expected u64"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure(text), expected) << text;
}

// A mode is a bare name or a map whose single key is the name and whose value carries nothing.
// Null counts as nothing, and so does the empty map accepted earlier for dynamic, but 5 or a map
// with members is refused. An empty map and a map of two names fail with the same message.
TEST(WatermarkRequest, TheSeedModeTakesANameOrAMapOfOneName) {
  auto with_mode = [](std::string mode) {
    // The mode is spliced in as raw JSON, so a name has to bring its own quotes. The other fields
    // are valid, which leaves the mode as the one possible fault.
    return failure(R"({"action":"seed-prepare","analysisId":"a","candidateIds":[],"mode":)" + mode +
                   "}");
  };
  const std::pair<const char*, const char*> cases[] = {
      {R"("exact")", "ok"},
      {R"({"dynamic":null})", "ok"},
      {R"("fast")", "unknown variant `fast`, expected `exact` or `dynamic`"},
      {R"("Exact")", "unknown variant `Exact`, expected `exact` or `dynamic`"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"exact":null,"dynamic":null})", "invalid value: map, expected map with a single key"},
      {R"({"fast":null})", "unknown variant `fast`, expected `exact` or `dynamic`"},
      {R"({"exact":5})", "invalid type: integer `5`, expected unit"},
      {R"({"exact":{"a":1}})", "invalid type: map, expected unit"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map"},
  };
  for (const auto& [mode, expected] : cases) EXPECT_EQ(with_mode(mode), expected) << mode;
}

}  // namespace
}  // namespace wendle::types
