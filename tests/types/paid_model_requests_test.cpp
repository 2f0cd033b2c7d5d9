// The metered model service's request records, the agent's claim, and the array forms of the
// agent's document references and turns.
#include "types/paid_model_requests.hpp"

#include <gtest/gtest.h>

#include "record_cases.hpp"
#include "types/agent_records.hpp"
#include "types/grant_claim.hpp"

namespace wendle::types {
namespace {

using testing::decoded;
using testing::expect_outcomes;

// Each record is decoded from a parsed value tree, so the messages carry no line or column. An
// unknown key is an error here, not something to skip.
TEST(PaidModelRequests, RequestObjectsHoldExactlyTheirKeys) {
  // Only types are checked at this stage: a limitAmount of -5 reads, because it fits an i64, while
  // 1.5 does not. The array form takes the six values in key order.
  expect_outcomes<FeeAuthorization>({
      {R"({"budgetId":"wm-1","configId":7,"version":2,"pricingVersion":3,"limitAmount":-5,"confirmed":true})",
       "ok"},
      {R"({"budgetId":"wm-1","configId":7,"version":2,"pricingVersion":3,"limitAmount":5,"confirmed":true,"x":1})",
       "unknown field `x`, expected one of `budgetId`, `configId`, `version`, `pricingVersion`, "
       "`limitAmount`, `confirmed`"},
      {R"({"budgetId":"wm-1","configId":7,"version":2,"pricingVersion":3,"limitAmount":1.5,"confirmed":true})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"(["wm-1",7,2,3,5,false])", "ok"},
      {R"("wm-1")", R"(invalid type: string "wm-1", expected struct FeeAuthorization)"},
  });
  // The same omission is reported in two ways: an array of two gives its length, an object names
  // the missing key. 9223372036854775808 is one above the largest i64, so it is an integer of
  // invalid value, not of invalid type.
  expect_outcomes<RechargePreparation>({
      {R"(["abcdefghijklmnop",5000000,true])", "ok"},
      {R"(["abcdefghijklmnop",5000000])",
       "invalid length 2, expected struct RechargePreparation with 3 elements"},
      {R"({"orderId":"abcdefghijklmnop","amount":5000000})", "missing field `confirmed`"},
      {R"({"orderId":"o","amount":5000000,"confirmed":true,"note":""})",
       "unknown field `note`, expected one of `orderId`, `amount`, `confirmed`"},
      {R"({"orderId":"o","amount":9223372036854775808,"confirmed":true})",
       "invalid value: integer `9223372036854775808`, expected i64"},
  });
  // Too few and too many elements have different messages, both giving the array's full length: 8
  // against the 9 needed, then 10. The pages are u64, so 0 reads and -1 is refused inside the
  // nested list.
  expect_outcomes<AiPreparation>({
      {R"(["a",1,1,1,[0,4],"review","g","",1])", "ok"},
      {R"(["a",1,1,1,[0,4],"review","g",""])",
       "invalid length 8, expected struct AiPreparation with 9 elements"},
      {R"(["a",1,1,1,[0,4],"review","g","",1,2])",
       "invalid length 10, expected fewer elements in array"},
      {R"(["a",1,1,1,[-1],"review","g","",1])", "invalid value: integer `-1`, expected u64"},
      {R"({"analysisId":"a","configId":1,"version":1,"pricingVersion":1,"pages":[],"mode":"review","goal":"g","keepRequirements":"","roundId":1,"extra":0})",
       "unknown field `extra`, expected one of `analysisId`, `configId`, `version`, "
       "`pricingVersion`, `pages`, `mode`, `goal`, `keepRequirements`, `roundId`"},
  });
  // The number 1 is not taken as true; confirmed must be a JSON boolean.
  expect_outcomes<AiSend>({
      {R"(["p","b",true])", "ok"},
      {R"(["p","b"])", "invalid length 2, expected struct AiSend with 3 elements"},
      {R"(["p","b",true,1])", "invalid length 4, expected fewer elements in array"},
      {R"(["p","b",1])", "invalid type: integer `1`, expected a boolean"},
  });
  // Keys may come in any order in an object, but an array must follow grantId, planId, budgetId,
  // confirmed. The last cannot be left off, so a missing confirmation is never read as false.
  expect_outcomes<GrantRequest>({
      {R"({"confirmed":true,"budgetId":"b","planId":"p","grantId":"g"})", "ok"},
      {R"(["g","p","b"])", "invalid length 3, expected struct GrantRequest with 4 elements"},
      {R"({"grantId":"g","planId":"p","budgetId":"b","confirmed":true,"runId":"r"})",
       "unknown field `runId`, expected one of `grantId`, `planId`, `budgetId`, `confirmed`"},
      {"7", "invalid type: integer `7`, expected struct GrantRequest"},
  });
  // Three neighbouring strings could be swapped without any error, so an "ok" alone would not
  // prove the array order; the fields are compared too.
  EXPECT_EQ(decoded<GrantRequest>(R"(["g","p","b",true])"),
            (GrantRequest{.grant_id = "g", .plan_id = "p", .budget_id = "b", .confirmed = true}));
}

// A claim is read straight from text, so its failures carry positions, unlike those of the
// value-tree cases above.
TEST(PaidModelRequests, AClaimIsReadFromTextWithNothingButWhiteSpaceAfterIt) {
  const Claim expected{.grant_id = "g", .run_id = "r", .nonce = "n"};
  // Columns count from 1. An unknown or duplicate key is reported at the key's closing quote,
  // before its value is read: the second `grantId` ends at column 24. A missing field shows only
  // at the closing brace, column 27.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"nonce":"n","grantId":"g","runId":"r"})", "ok"},
      {"[\"g\",\"r\",\"n\"] \t\r\n", "ok"},
      {R"({"grantId":"g","runId":"r","nonce":"n","x":1})",
       "unknown field `x`, expected one of `grantId`, `runId`, `nonce` at line 1 column 42"},
      {R"({"grantId":"g","runId":"r"})", "missing field `nonce` at line 1 column 27"},
      {R"({"grantId":"g","grantId":"g","runId":"r","nonce":"n"})",
       "duplicate field `grantId` at line 1 column 24"},
      {R"({"grantId":"g","runId":"r","nonce":5})",
       "invalid type: integer `5`, expected a string at line 1 column 36"},
      {R"(["g","r"])",
       "invalid length 2, expected struct Claim with 3 elements at line 1 column 9"},
      {R"(["g","r","n"]x)", "trailing characters at line 1 column 14"},
  };
  for (const auto& [text, outcome] : cases) {
    auto claim = parse_claim(text);
    EXPECT_EQ(claim ? std::string("ok") : claim.error().display(), outcome) << text;
    if (claim) {
      // Both accepted texts, the object with its keys reordered and the array, must give this same
      // claim.
      EXPECT_EQ(*claim, expected);
    }
  }
}

TEST(PaidModelRequests, ReferencesAndTurnsLeaveTheirOptionalMembersOffTheArrayEnd) {
  // Only the first two members are required. To give a point without a bbox, null must hold the
  // third place, as in [1,"r",null,[1,2]].
  expect_outcomes<AgentSourceRef>({
      {R"([1,"r"])", "ok"},
      {R"([1,"r",[0,0,10,20]])", "ok"},
      {R"([1,"r",null,[1,2]])", "ok"},
      {R"([1])", "invalid length 1, expected struct AgentSourceRef with 4 elements"},
      {R"([1,"r",null,null,5])", "invalid length 5, expected fewer elements in array"},
      {R"({"pageNumber":1,"artifactRevisionId":"r","point":[1]})",
       "invalid length 1, expected an array of length 2"},
  });
  // The four numbers of a bbox array stand for x0, y0, x1, y1 in that order.
  EXPECT_EQ(
      decoded<AgentSourceRef>(R"([1,"r",[0,0,10,20]])"),
      decoded<AgentSourceRef>(
          R"({"pageNumber":1,"artifactRevisionId":"r","bbox":{"x0":0,"y0":0,"x1":10,"y1":20}})"));
  // The nested [2,"r"] is itself a source reference in array form with its own optional members
  // left off.
  expect_outcomes<ChatTurn>({
      {R"(["assistant","hi"])", "ok"},
      {R"(["assistant","hi","e",null,"a",[],[[2,"r"]]])", "ok"},
      {R"(["assistant"])", "invalid length 1, expected struct ChatTurn with 7 elements"},
      {R"(["a","b",null,null,null,null,null,null])",
       "invalid length 8, expected fewer elements in array"},
      // Value errors come before a missing key, in key order.
      {R"({"role":1})", "invalid type: integer `1`, expected a string"},
      {R"({"role":1,"content":2})", "invalid type: integer `2`, expected a string"},
  });
  // Members left off the end stay without a value, which differs from an empty string or an empty
  // list.
  const ChatTurn turn = decoded<ChatTurn>(R"(["assistant","hi","e"])");
  EXPECT_EQ(turn.event_id, "e");
  EXPECT_FALSE(turn.run_id.has_value());
  EXPECT_FALSE(turn.source_refs.has_value());
}

}  // namespace
}  // namespace wendle::types
