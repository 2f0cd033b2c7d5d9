// The fee panel's commands as the front end calls them, against the real stand-in maker: what
// each sends, and which replies it hands on or refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/base64.hpp"
#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace {

using app::testing::answer_text;
using nlohmann::json;

constexpr const char* kModels = "/api/model-paid/models";
constexpr const char* kWallet = "/api/model-paid/wallet";
constexpr const char* kOrders = "/api/model-paid/recharge/orders";
constexpr const char* kOptions = "/api/model-paid/recharge/options";
// 32 letters and digits, the longest id accepted. It mixes cases on purpose of the reply test,
// where the same id in capitals counts as another order.
constexpr const char* kOrderId = "0123456789abcdefABCDEF0123456789";

// An offer at the edge of what passes: the three rates may be 0, but `reservationUpper` may not,
// as the refusal test shows. It has exactly the members that the options command hands on.
json offer(std::int64_t id) {
  return {{"id", id},
          {"version", 1},
          {"pricingVersion", 1},
          {"provider", "glm"},
          {"model", "glm-4v"},
          {"visionSupported", true},
          {"maxInputTokens", 8000},
          {"maxOutputTokens", 1000},
          {"hitRate", 0},
          {"missRate", 0},
          {"outputRate", 0},
          {"reservationUpper", 40}};
}

json success(json data) { return {{"json", {{"code", 0}, {"data", std::move(data)}}}}; }

// A PNG head of `width` x `height` pixels padded to `size` bytes, as a data URL.
std::string png_data_url(std::uint32_t width, std::uint32_t height, std::size_t size = 64,
                         bool padded = true) {
  // The PNG signature, then the length 13 and the name of the header chunk, 16 bytes in all. Width
  // and height follow directly.
  std::vector<std::uint8_t> png = {137, 80, 78, 71, 13,  10,  26,  10,
                                   0,   0,  0,  13, 'I', 'H', 'D', 'R'};
  // PNG stores numbers with the highest byte first, so 256 becomes 0, 0, 1, 0.
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back((v >> shift) & 0xff);
  }
  // The head takes 24 bytes, so a smaller `size` would cut into the dimensions. The sizes 32768
  // and 32769 used below both encode to 43692 characters and differ only in padding, so the limit
  // between them cannot be found from the text length alone.
  png.resize(size, 0);
  std::string text = base::base64_encode(png);
  // This changes the text only if the size is not a multiple of 3. 26 bytes are eight groups of 3
  // and 2 left over, so one `=` is removed.
  if (!padded) text.erase(text.find_last_not_of('=') + 1);
  return "data:image/png;base64," + text;
}

// A prepared order that passes as the reply to a request for 5000000. `note` is a member the rules
// do not know; it has to survive. Changes replace or add top-level members but cannot remove one.
json order(json changes = json::object()) {
  json value = {{"orderId", kOrderId}, {"amount", 5000000}, {"state", "prepared"},
                {"credited", false},   {"expiresAt", 1},    {"qrImage", png_data_url(256, 256)},
                {"note", "kept"}};
  value.update(changes);
  return value;
}

// Recharge options that pass. The amounts are deliberately out of order, and `extra` is an unknown
// member that must be handed on.
json options(json changes = json::object()) {
  json value = {{"amounts", {100000000, 5000000, 50000000, 20000000}},
                {"pendingOrders", json::array()},
                {"currencyUnit", "micro_yuan"},
                {"enabled", true},
                {"extra", {1, 2}}};
  value.update(changes);
  return value;
}

class PaidModelCommands : public CommandFixture {
 protected:
  void SetUp() override {
    maker_in_use = &start_maker();
    sign_in();
  }

  std::string answer(const std::string& command, const json& payload = json::object()) {
    return answer_text(call(command, payload).answer);
  }

  // Counts exact paths only, so a check of one order, which has a longer path, is not counted
  // under the orders' path.
  std::size_t requests_to(const std::string& path) {
    std::size_t n = 0;
    for (const json& request : maker().requests()) n += request["path"] == path ? 1 : 0;
    return n;
  }

  wendle::test::MakerStandin& maker() { return *maker_in_use; }

  // Set in `SetUp` and not owned here; `maker()` must not be called before that.
  wendle::test::MakerStandin* maker_in_use = nullptr;
};

TEST_F(PaidModelCommands, OptionsGiveTheTwelveMembersOfEachOfferAndTheWalletAsSent) {
  // The offer's unknown `discount` is dropped, while the wallet's unknown `note` stays. Two offers
  // with the same id are both kept.
  json extra = offer(7);
  extra["discount"] = 5;
  const json wallet = {{"balance", 100},
                       {"frozen", 30},
                       {"available", 70},
                       {"currencyUnit", "micro_yuan"},
                       {"note", "kept"}};
  ASSERT_TRUE(
      maker().script({{kModels, {success({extra, offer(7)})}}, {kWallet, {success(wallet)}}}));
  const json result = json::parse(answer("watermark_paid_options"));
  EXPECT_EQ(result, json({{"models", {offer(7), offer(7)}}, {"wallet", wallet}}));
  // The first logged request is the one for the offers, so the sign-in leaves no entry in this
  // log.
  EXPECT_EQ(maker().requests()[0]["query"], "scene=watermark");
}

TEST_F(PaidModelCommands, OptionsRefuseAnyReplyThatBreaksTheRules) {
  std::vector<json> many;
  // 33 offers are one too many; the end of the test removes one and expects success.
  for (int i = 1; i <= 33; ++i) many.push_back(offer(i));
  json capitals = offer(1);
  capitals["provider"] = "GLM";
  json long_name = offer(1);
  long_name["model"] = std::string(129, 'm');
  json free_reservation = offer(1);
  free_reservation["reservationUpper"] = 0;
  const json good_wallet = {
      {"balance", 100}, {"frozen", 30}, {"available", 70}, {"currencyUnit", "micro_yuan"}};
  const std::string head = R"({"code":0,"data":[],"pad":")";
  // Valid JSON with an empty offer list, padded to 65537 bytes, one more than 65536, so that its
  // size is the only fault. The 2 taken off stands for the closing quote and brace.
  const std::string huge = head + std::string(65537 - head.size() - 2, 'x') + R"("})";
  ASSERT_EQ(huge.size(), 65537u);
  struct Case {
    json models;
    json wallet;
  };
  // The rows with `good_wallet` break the offers, the others the wallet. `available` must be
  // balance less frozen: 71 fails because 100 - 30 is 70. The row with 101 frozen keeps the sum,
  // 100 - 101 = -1, and is still refused, so the sum alone is not enough.
  const Case cases[] = {
      {{{"body", huge}}, success(good_wallet)},
      {success({{"a", 1.0}}), success(good_wallet)},
      {success(many), success(good_wallet)},
      {success({capitals}), success(good_wallet)},
      {success({long_name}), success(good_wallet)},
      {success({free_reservation}), success(good_wallet)},
      {success({{"id", 1}}), success(good_wallet)},
      {success({{"models", json::array()}}), success(good_wallet)},
      {success(json::array()),
       success(
           {{"balance", 100}, {"frozen", 30}, {"available", 71}, {"currencyUnit", "micro_yuan"}})},
      {success(json::array()),
       success(
           {{"balance", 100}, {"frozen", 101}, {"available", -1}, {"currencyUnit", "micro_yuan"}})},
      {success(json::array()),
       success(
           {{"balance", 100}, {"frozen", 30}, {"available", 70}, {"currencyUnit", "MICRO_YUAN"}})},
      {success(json::array()), success({{"balance", 100}, {"frozen", 30}, {"available", 70}})},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(maker().script({{kModels, {c.models}}, {kWallet, {c.wallet}}}));
    // Whichever half of the reply is at fault, the whole answer is one error; good offers are not
    // shown beside a bad wallet.
    EXPECT_EQ(answer("watermark_paid_options"), "error:model_response_invalid")
        << c.models.dump().substr(0, 120) << " " << c.wallet.dump();
  }
  // 32 offers with rates of 0 pass.
  many.pop_back();
  ASSERT_TRUE(maker().script({{kModels, {success(many)}}, {kWallet, {success(good_wallet)}}}));
  EXPECT_EQ(json::parse(answer("watermark_paid_options"))["models"].size(), 32u);
}

TEST_F(PaidModelCommands, WithoutALoginNothingButTheRefusedOfferRequestIsMade) {
  ASSERT_TRUE(maker().script({{kModels, {{{"status", 401}}}}}));
  EXPECT_EQ(answer("watermark_paid_options"), "error:model_login_required");
  // The refused offer request ends the command, so the wallet is not asked for.
  EXPECT_EQ(requests_to(kWallet), 0u);
  EXPECT_EQ(answer("auth_logout"), R"({"authenticated":false})");
  // After the logout this is refused without a request to the paid API, which the count below
  // confirms.
  EXPECT_EQ(answer("watermark_paid_status", {{"budgetId", "wm-1"}}), "error:model_login_required");
  // The logout's telemetry event may be uploaded meanwhile; of the paid API, only the offers were
  // asked for.
  const json requests = maker().requests();
  EXPECT_EQ(std::ranges::count_if(requests,
                                  [](const json& request) {
                                    return request["path"].get<std::string>().starts_with(
                                        "/api/model-paid/");
                                  }),
            1)
      << requests.dump();
  EXPECT_EQ(requests_to(kModels), 1u);
}

TEST_F(PaidModelCommands, ABudgetIsOpenedOnlyForAConfirmedLimitWithinItsRules) {
  // The base request is valid, so each refusal comes from the one member that is changed.
  auto authorize = [&](json changes) {
    json request = {{"budgetId", "wm-1"},  {"configId", 1},          {"version", 1},
                    {"pricingVersion", 1}, {"limitAmount", 1000000}, {"confirmed", true}};
    request.update(changes);
    return answer("watermark_paid_authorize", {{"request", request}});
  };
  const char* refused = "error:model_fee_authorization_required";
  EXPECT_EQ(authorize({{"confirmed", false}}), refused);
  // 65 characters are one too many; the same letter 64 times is accepted further down.
  EXPECT_EQ(authorize({{"budgetId", std::string(65, 'b')}}), refused);
  EXPECT_EQ(authorize({{"budgetId", "wm.1"}}), refused);
  EXPECT_EQ(authorize({{"budgetId", "wm 1"}}), refused);
  EXPECT_EQ(authorize({{"limitAmount", 0}}), refused);
  // This is 2^53, one above the largest limit for which a double still tells every integer from
  // its neighbours.
  EXPECT_EQ(authorize({{"limitAmount", 9007199254740992}}), refused);
  EXPECT_EQ(authorize({{"configId", -1}}), refused);
  // None of the refusals above reached the maker.
  EXPECT_TRUE(maker().requests().empty());
  // A wrong type or an unknown field fails while the argument is read, so it gives an argument
  // error and not the fee code.
  EXPECT_EQ(authorize({{"limitAmount", 1.5}}),
            "error:invalid args `request` for command `watermark_paid_authorize`: invalid type: "
            "floating point `1.5`, expected i64");
  EXPECT_EQ(authorize({{"x", 1}}),
            "error:invalid args `request` for command `watermark_paid_authorize`: unknown field "
            "`x`, expected one of `budgetId`, `configId`, `version`, `pricingVersion`, "
            "`limitAmount`, `confirmed`");

  const json budget = json::parse(authorize({{"budgetId", std::string(64, 'b')}}));
  EXPECT_EQ(budget["budgetId"], std::string(64, 'b'));
  EXPECT_EQ(budget["callsUsed"], 0);
  // The log holds the body as text, so it is parsed again. The confirmation is sent along, not
  // only checked locally.
  EXPECT_EQ(json::parse(maker().requests().back()["body"].get<std::string>())["confirmed"], true);
  EXPECT_EQ(json::parse(answer("watermark_paid_status", {{"budgetId", std::string(64, 'b')}})),
            budget);
  EXPECT_EQ(answer("watermark_paid_status", {{"budgetId", "wm-9"}}), "error:model_budget_unknown");

  // Counted after the lookup of `wm-9`, so it measures just the two malformed ids. They get the
  // code of an unknown budget, but without a request.
  const std::size_t sent = maker().requests().size();
  EXPECT_EQ(answer("watermark_paid_status", {{"budgetId", ""}}), "error:model_budget_unknown");
  EXPECT_EQ(answer("watermark_paid_status", {{"budgetId", "wm/1"}}), "error:model_budget_unknown");
  EXPECT_EQ(maker().requests().size(), sent);
}

TEST_F(PaidModelCommands, ARechargeIsPreparedOnlyWhenConfirmedForAnAmountOnSaleAndAValidId) {
  auto prepare = [&](json request) {
    return answer("watermark_recharge_prepare", {{"request", std::move(request)}});
  };
  const char* refused = "error:model_recharge_confirmation_required";
  EXPECT_EQ(prepare({{"orderId", kOrderId}, {"amount", 5000000}, {"confirmed", false}}), refused);
  // One unit away from an amount on sale; amounts are matched exactly, not rounded.
  EXPECT_EQ(prepare({{"orderId", kOrderId}, {"amount", 5000001}, {"confirmed", true}}), refused);
  // 15 characters here and 33 below lie just outside the accepted 16 to 32.
  EXPECT_EQ(prepare({{"orderId", std::string(15, 'a')}, {"amount", 5000000}, {"confirmed", true}}),
            refused);
  EXPECT_EQ(prepare({{"orderId", std::string(33, 'a')}, {"amount", 5000000}, {"confirmed", true}}),
            refused);
  // 16 characters, so the length is fine and the hyphen is the reason for the refusal.
  EXPECT_EQ(prepare({{"orderId", "0123456789abcde-"}, {"amount", 5000000}, {"confirmed", true}}),
            refused);
  // The check refuses a bad id with another code than the preparation does.
  EXPECT_EQ(answer("watermark_recharge_check", {{"orderId", std::string(33, 'a')}}),
            "error:model_request_invalid");
  // 15 ASCII characters and an accented letter, which UTF-8 stores in two bytes: 16 characters or
  // 17 bytes, a valid length either way. The letter itself is refused.
  EXPECT_EQ(answer("watermark_recharge_check", {{"orderId", "0123456789abcdeé"}}),
            "error:model_request_invalid");
  EXPECT_TRUE(maker().requests().empty());
  EXPECT_EQ(prepare(json::array({"abcdefghijklmnop", 5000000})),
            "error:invalid args `request` for command `watermark_recharge_prepare`: invalid length "
            "2, expected struct RechargePreparation with 3 elements");

  // Ids of 16 and of 32 letters and digits go to the stand-in, which makes the orders.
  const std::string sixteen_text = prepare(json::array({"abcdefghijklmnop", 5000000, true}));
  // An error answer is not JSON, so the test stops here with the text instead of failing in the
  // parser.
  ASSERT_FALSE(sixteen_text.starts_with("error:")) << sixteen_text;
  const json sixteen = json::parse(sixteen_text);
  EXPECT_EQ(sixteen["state"], "prepared");
  // The request came in as an array but goes out as an object with named members.
  EXPECT_EQ(json::parse(maker().requests().back()["body"].get<std::string>()),
            json({{"orderId", "abcdefghijklmnop"}, {"amount", 5000000}, {"confirmed", true}}));
  const json made =
      json::parse(prepare({{"orderId", kOrderId}, {"amount", 20000000}, {"confirmed", true}}));
  ASSERT_TRUE(maker().set_order_state(kOrderId, "paid"));
  const std::string paid_text = answer("watermark_recharge_check", {{"orderId", kOrderId}});
  ASSERT_FALSE(paid_text.starts_with("error:")) << paid_text;
  const json paid = json::parse(paid_text);
  EXPECT_EQ(paid["state"], "paid");
  EXPECT_EQ(paid["credited"], true);
  EXPECT_EQ(paid["qrImage"], made["qrImage"]);
  // Two orders were made and one is paid, so only the 16-character one is still pending.
  EXPECT_EQ(json::parse(answer("watermark_recharge_options"))["pendingOrders"].size(), 1u);
}

TEST_F(PaidModelCommands, AnOrderReplyIsHandedOnWholeOrRefusedWhole) {
  // A null `answer` means that the reply must come back unchanged; otherwise it is the error code
  // without its prefix.
  struct Case {
    json reply;
    const char* answer;
  };
  // `credited` and `state` have to agree: `paid` without credit and `closed` with credit are both
  // refused. Numbers must be JSON integers, so 5000000.0 fails although it equals the amount sent,
  // and `expiresAt` must be above 0. The QR image may be empty or null, but if present it must be
  // a PNG data URL with valid padding, an accepted size and at most 32768 bytes.
  const Case cases[] = {
      {order(), nullptr},
      {order({{"state", "pending"}}), nullptr},
      {order({{"qrImage", ""}}), nullptr},
      {order({{"qrImage", nullptr}}), nullptr},
      {order({{"expiresAt", 1}}), nullptr},
      {order({{"orderId", "0123456789ABCDEFABCDEF0123456789"}}), "model_response_invalid"},
      {order({{"state", "paid"}}), "model_response_invalid"},
      {order({{"state", "closed"}, {"credited", true}}), "model_response_invalid"},
      {order({{"state", "Paid"}, {"credited", true}}), "model_response_invalid"},
      {order({{"amount", 5000000.0}}), "model_response_invalid"},
      {order({{"amount", 20000000}}), "model_response_invalid"},  // another amount than sent
      {order({{"expiresAt", 0}}), "model_response_invalid"},
      {order({{"expiresAt", -5}}), "model_response_invalid"},
      {order({{"expiresAt", 1.5}}), "model_response_invalid"},
      {order({{"expiresAt", "1"}}), "model_response_invalid"},
      {order({{"qrImage", "data:image/jpeg;base64,AAAA"}}), "model_response_invalid"},
      {order({{"qrImage", png_data_url(255, 256)}}), "model_response_invalid"},
      {order({{"qrImage", png_data_url(256, 256, 32768)}}), nullptr},
      {order({{"qrImage", png_data_url(256, 256, 32769)}}), "model_response_invalid"},
      {order({{"qrImage", png_data_url(256, 256, 26)}}), nullptr},
      {order({{"qrImage", png_data_url(256, 256, 26, false)}}), "model_response_invalid"},
      {json(nullptr), "model_response_invalid"},
      {json::array({order()}), "model_response_invalid"},
      {json("order"), "model_response_invalid"},
  };
  // Amount and order id of each reply are held against this request, so they must match what
  // `order` returns.
  const json request = {{"orderId", kOrderId}, {"amount", 5000000}, {"confirmed", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(maker().script({{kOrders, {success(c.reply)}}}));
    const std::string got = answer("watermark_recharge_prepare", {{"request", request}});
    if (c.answer == nullptr) {
      ASSERT_FALSE(got.starts_with("error:")) << got << " " << c.reply.dump().substr(0, 150);
      // Comparing the whole value also proves that the unknown `note` was not lost.
      EXPECT_EQ(json::parse(got), c.reply) << c.reply.dump().substr(0, 150);
    } else {
      EXPECT_EQ(got, std::string("error:") + c.answer) << c.reply.dump().substr(0, 150);
    }
  }
  // A check takes any allowed amount; it knows none.
  ASSERT_TRUE(maker().script({{std::string(kOrders) + "/" + kOrderId + "/check",
                               {success(order({{"amount", 50000000}}))}}}));
  EXPECT_EQ(json::parse(answer("watermark_recharge_check", {{"orderId", kOrderId}}))["amount"],
            50000000);
}

TEST_F(PaidModelCommands, RechargeOptionsListTheFourAmountsAndAtMostTenPendingOrders) {
  std::vector<json> ten;
  for (int i = 0; i < 10; ++i) {
    // The ids end in 10 to 19, which keeps them distinct and 17 characters long, within the valid
    // range.
    ten.push_back(order({{"orderId", "pendingorder000" + std::to_string(10 + i)}}));
  }
  std::vector<json> eleven = ten;
  // A new, valid id, so only the count of eleven is wrong.
  eleven.push_back(order({{"orderId", "pendingorder00099"}}));
  // Two entries are well below ten; the repeated order id is the fault.
  std::vector<json> twice = {ten[0], ten[0]};
  struct Case {
    json reply;
    bool accepted;
  };
  // A pending list takes no paid order, and recharging that is switched off must come with an
  // empty list, although `enabled` false is fine by itself. The four amounts may stand in any
  // order, but a repeated one, a fifth one or a floating-point one is refused.
  const Case cases[] = {
      {options(), true},
      {options({{"pendingOrders", ten}}), true},
      {options({{"enabled", false}}), true},
      {options({{"pendingOrders", eleven}}), false},
      {options({{"pendingOrders", twice}}), false},
      {options({{"pendingOrders", {order({{"state", "paid"}, {"credited", true}})}}}), false},
      {options({{"enabled", false}, {"pendingOrders", {order()}}}), false},
      {options({{"enabled", "true"}}), false},
      {options({{"currencyUnit", "MICRO_YUAN"}}), false},
      {options({{"amounts", {5000000, 5000000, 50000000, 20000000}}}), false},
      {options({{"amounts", {5000000, 100000000, 50000000, 20000000, 5000000}}}), false},
      {options({{"amounts", {5000000.0, 100000000, 50000000, 20000000}}}), false},
      {json(nullptr), false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(maker().script({{kOptions, {success(c.reply)}}}));
    const std::string got = answer("watermark_recharge_options");
    if (c.accepted) {
      EXPECT_EQ(json::parse(got), c.reply) << c.reply.dump().substr(0, 150);
    } else {
      EXPECT_EQ(got, "error:model_response_invalid") << c.reply.dump().substr(0, 150);
    }
  }
  // `update` cannot remove a member, hence the erase. A missing `enabled` is refused and not read
  // as false.
  json no_enabled = options();
  no_enabled.erase("enabled");
  ASSERT_TRUE(maker().script({{kOptions, {success(no_enabled)}}}));
  EXPECT_EQ(answer("watermark_recharge_options"), "error:model_response_invalid");
}

TEST_F(PaidModelCommands, ASignOutDuringADelayedRechargeReplyVoidsIt) {
  // The reply is valid and merely held back for 1.5 seconds, which leaves time to sign out while
  // the command waits.
  ASSERT_TRUE(maker().script(
      {{kOptions, {{{"delayMs", 1500}, {"json", {{"code", 0}, {"data", options()}}}}}}}));
  app();
  std::string answered;
  // The thread writes `answered` and this one reads it only after the join, so it needs no lock.
  std::thread caller([&] { answered = answer("watermark_recharge_options"); });
  // Waits at most 500 times 10 ms, about 5 seconds, for the request to reach the maker. Signing
  // out earlier would test a command that starts without a login instead of one that loses it
  // midway.
  for (int i = 0; i < 500 && requests_to(kOptions) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(answer("auth_logout"), R"({"authenticated":false})");
  caller.join();
  // The same options are accepted in the test above, so the sign-out is what turns this reply into
  // an error.
  EXPECT_EQ(answered, "error:model_login_required");
}

}  // namespace
}  // namespace wendle::commands::test
