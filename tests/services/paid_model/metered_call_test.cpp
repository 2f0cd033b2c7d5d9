// The metered call's own checks of what the sidecar hands out, against the real stand-in maker
// with a sidecar that answers each stage as the test says: the body's size and digest, the
// configuration the budget was opened for, and the two forms of the result.
#include "services/paid_model/metered_call.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "paid_model_fixture.hpp"
#include "services/paid_model/fee_budgets.hpp"
#include "services/paid_model/paid_model_client.hpp"

namespace wendle::services::paid_model {
namespace {

using nlohmann::json;

constexpr const char* kTicketPath = "/api/model-paid/call-ticket";
constexpr const char* kChatPath = "/api/model-paid/chat/completions";

// A material of `body` for the stand-in's first offer.
json material(std::string body, json changes = json::object()) {
  // bodyDigest has to stay ahead of body in this list. Braced lists are evaluated from left to
  // right, so the digest is taken before the text is moved away.
  json value = {{"cached", false},       {"requestId", "ignored"},
                {"configId", "1"},       {"configVersion", 1},
                {"pricingVersion", 1},   {"bodyDigest", base::sha256_hex(body)},
                {"requestDigest", "rd"}, {"body", std::move(body)}};
  // The changes are laid over the finished value, so a replaced body still travels with the digest
  // of the body argument.
  value.update(changes);
  return value;
}

class MeteredCall : public testing::PaidModelFixture {
 protected:
  void SetUp() override {
    PaidModelFixture::SetUp();
    // The base SetUp has to come first, as it starts the maker that sign_in registers the token
    // with. The budget call below in turn needs the stored token.
    sign_in();
    // The three numbers agree with those of material(), where configId is the text "1" instead of
    // a number. Change one side alone and the good material is refused as a changed configuration.
    const json budget = {
        {"budgetId", "wm-1"},       {"configId", 1},    {"version", 1}, {"pricingVersion", 1},
        {"limitAmount", 5'000'000}, {"confirmed", true}};
    ASSERT_TRUE(call_paid_model_api(storage, "POST", "/api/model-paid/budgets", budget));
  }

  // One call whose "ai-begin" answers `begun`; every stage posted is kept in `posted`.
  base::Result<json> call_with(json begun) {
    const MeteredCallContext context{
        .storage = storage,
        .post_stage = [&, begun](std::string_view, std::string_view stage,
                                 base::JsonValue body) -> base::Result<base::JsonValue> {
          // The stage is recorded before it is answered, and "ai-fail" falls through to the last
          // return.
          posted.push_back({{"stage", stage}, {"body", body}});
          if (stage == "ai-begin") return begun;
          if (stage == "ai-accept") return json{{"advice", "accepted"}};
          return json{{"status", "recorded"}};
        }};
    posted.clear();
    return call_paid_model(context, "s-1",
                           {.plan_id = "plan-1", .budget_id = "wm-1", .confirmed = true}, nullptr);
  }

  std::size_t posted_to(std::string_view stage) const {
    return std::ranges::count_if(posted, [&](const json& p) { return p["stage"] == stage; });
  }

  std::vector<json> posted;
};

TEST_F(MeteredCall, TheBodyMustBeWithinSixteenMebibytesAndTheOneItsDigestNames) {
  const std::string largest(16'777'216, 'x');
  // This is the right digest in capitals. The comparison is by exact text, so it is refused
  // although it stands for the same bytes.
  json upper_case = material("{}");
  upper_case["bodyDigest"] = base::sha256_hex(std::string("{}"));
  for (char& c : upper_case["bodyDigest"].get_ref<std::string&>())
    c = static_cast<char>(toupper(c));
  // The configuration must agree in type as well as in value: the budget's configId 1 is matched
  // by the text "1", but not by "01" or the number 1, and a version given as "1" or 1.0 does not
  // count as 1.
  const std::pair<json, std::string> refused[] = {
      {material(largest + "x"), "watermark_ai_request_invalid"},
      {upper_case, "watermark_ai_request_invalid"},
      {material("{}", {{"body", 7}}), "watermark_ai_request_invalid"},
      {material("{}", {{"bodyDigest", nullptr}}), "watermark_ai_request_invalid"},
      {material("{}", {{"configId", "01"}}), "model_configuration_changed"},
      {material("{}", {{"configId", 1}}), "model_configuration_changed"},
      {material("{}", {{"configVersion", "1"}}), "model_configuration_changed"},
      {material("{}", {{"pricingVersion", 1.0}}), "model_configuration_changed"},
  };
  for (const auto& [begun, code] : refused) {
    auto result = call_with(begun);
    ASSERT_FALSE(result) << begun.dump().substr(0, 200);
    EXPECT_EQ(result.error().code, code) << begun.dump().substr(0, 200);
    EXPECT_EQ(posted_to("ai-fail"), 1u);
    // The failure names the request id that went out with the first stage, not the "ignored" one
    // of the material.
    EXPECT_EQ(posted.back()["body"],
              json({{"planId", "plan-1"}, {"requestId", posted[0]["body"]["requestId"]}}));
  }
  // This looks at the maker's log after the whole loop, so it covers each of the refused calls.
  EXPECT_TRUE(requests_to(kTicketPath).empty());

  // A body of exactly 16 MiB goes out, and its answer is accepted.
  auto sent = call_with(material(largest));
  ASSERT_TRUE(sent) << sent.error().code;
  EXPECT_EQ(posted_to("ai-fail"), 0u);
  const json accept = posted.back()["body"];
  // The account is named by the SHA-256 of the login token that sign_in stored by default, so the
  // token itself is not in what the sidecar gets.
  EXPECT_EQ(accept, json({{"accountId", base::sha256_hex(std::string("token-of-the-test"))},
                          {"payload", {{"reviews", json::array()}, {"discoveries", json::array()}}},
                          {"planId", "plan-1"},
                          {"requestId", posted[0]["body"]["requestId"]}}));
  // The usage is copied from the result itself, so this comparison leaves its counts open; the
  // next check still asks that it be an object.
  EXPECT_EQ(*sent, json({{"advice", {{"advice", "accepted"}}},
                         {"billedRequestId", accept["requestId"]},
                         {"cached", false},
                         {"usage", (*sent)["usage"]}}));
  EXPECT_TRUE((*sent)["usage"].is_object());
}

// With cached true the advice comes back unchanged and billedRequestId is null. The one stage
// posted is the opening one, so neither an accept nor a fail follows.
TEST_F(MeteredCall, AHeldAnswerIsHandedOnAsItCameAndBuysNothing) {
  auto held = call_with({{"cached", true}, {"advice", {{"planId", "plan-1"}}}});
  ASSERT_TRUE(held) << held.error().code;
  EXPECT_EQ(
      *held,
      json({{"advice", {{"planId", "plan-1"}}}, {"billedRequestId", nullptr}, {"cached", true}}));
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_TRUE(requests_to(kTicketPath).empty());
  EXPECT_TRUE(requests_to(kChatPath).empty());
}

TEST(FeeBudgetChecks, ABudgetAllowsACallAndNamesAConfigurationOnlyAsItsTextsMeanThem) {
  // Nine calls used still leave room for one more, ten do not. The count must be a non-negative
  // integer, so 3.0, -1, "3" and a missing count all refuse the call, while a missing blocked flag
  // counts as not blocked.
  const std::pair<json, bool> calls[] = {
      {{{"callsUsed", 9}}, true},    {{{"callsUsed", 0}, {"blocked", false}}, true},
      {{{"callsUsed", 10}}, false},  {{{"callsUsed", 0}, {"blocked", true}}, false},
      {{{"callsUsed", 3.0}}, false}, {{{"callsUsed", -1}}, false},
      {{{"callsUsed", "3"}}, false}, {json::object(), false},
      {json::array({9}), false},
  };
  for (const auto& [budget, allows] : calls) {
    EXPECT_EQ(budget_allows_a_call(budget), allows) << budget.dump();
  }

  struct Match {
    json budget;
    json config_id, version;
    bool matches;
  };
  // Parsed text gives nlohmann::json an unsigned integer, while the literal 4 in the budgets is
  // stored as a signed one. The two must still compare as equal.
  const json four = json::parse("4");
  // A null id or version is not compared at all, which is why the budget with 17.0 matches a null
  // id and the one without a version matches a null version. Otherwise the id must be the exact
  // decimal text of the budget's integer: 17 matches "17" but not "017" or "17.0".
  const Match matches[] = {
      {{{"configId", 17}, {"version", 4}}, "17", four, true},
      {{{"configId", 17}, {"version", 4}}, "017", four, false},
      {{{"configId", 17}, {"version", 4}}, "17.0", four, false},
      {{{"configId", -3}, {"version", 4}}, "-3", four, true},
      {{{"configId", json::parse("17.0")}, {"version", 4}}, "17", four, false},
      {{{"configId", json::parse("17.0")}, {"version", 4}}, nullptr, four, true},
      {{{"configId", 17}, {"version", 4}}, "17", "4", false},
      {{{"configId", 17}, {"version", 4}}, "17", json::parse("4.0"), false},
      {{{"configId", 17}}, "17", nullptr, true},
  };
  for (const Match& m : matches) {
    EXPECT_EQ(budget_matches_configuration(m.budget, m.config_id, m.version, nullptr), m.matches)
        << m.budget.dump() << " " << m.config_id.dump() << " " << m.version.dump();
  }
}

}  // namespace
}  // namespace wendle::services::paid_model
