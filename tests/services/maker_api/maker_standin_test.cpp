// The stand-in maker's default paths, which the service tests build on.
#include "maker_standin.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "services/maker_api/http_client.hpp"

namespace wendle::services::maker_api {
namespace maker_standin_test {

using nlohmann::json;

class MakerStandinPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = test::MakerStandin::start({.prefix = "/p"});
    ASSERT_TRUE(started) << started.error().code;
    maker_ = std::move(*started);
    auto client = make_http_client({});
    ASSERT_TRUE(client);
    client_ = *client;
  }

  // The status and the body as JSON (null when the body is not JSON).
  std::pair<int, json> get(const std::string& path, const std::string& token = {}) {
    // The path is appended to the origin unchanged, so tests write "/p" themselves and can also
    // ask for a path outside the prefix.
    HttpRequest request{.url = maker_->origin() + path,
                        .headers = {{"bundle", "com.velmora.brannock"}}};
    // The token is sent as the whole header value; a path that wants a scheme word needs it inside
    // the argument, as in kBearer.
    if (!token.empty()) request.headers.push_back({"Authorization", token});
    return exchange(request);
  }

  std::pair<int, json> post(const std::string& path, const json& body,
                            const std::string& token = {}) {
    HttpRequest request{.method = "POST",
                        .url = maker_->origin() + path,
                        .body = body.dump(),
                        .content_type = "application/json"};
    if (!token.empty()) request.headers.push_back({"Authorization", token});
    return exchange(request);
  }

  std::pair<int, json> exchange(HttpRequest request) {
    // Asks for the body whatever the status is, so that a 401 or 404 also ends as complete and its
    // JSON can be checked.
    request.reads_body = [](int) { return true; };
    auto reply = client_->send(request);
    EXPECT_EQ(reply.outcome, HttpOutcome::complete) << reply.detail;
    return {reply.status, json::parse(reply.body, nullptr, false)};
  }

  std::unique_ptr<test::MakerStandin> maker_;
  std::shared_ptr<const HttpClient> client_;
};

// Follows a sign-in from the QR code to a usable token: the code path hands out a ticket, the
// ticket path answers 404 until scan() marks it, and then gives the token and its account.
TEST_F(MakerStandinPaths, SignsInThroughATicketTheTestMarksScanned) {
  auto [qr_status, qr] = get("/p/api/wechat/subscribe/qrcode?qrcode=1");
  ASSERT_EQ(qr_status, 200);
  const std::string ticket = qr["data"]["ticket"];
  EXPECT_EQ(qr["code"], 0);

  EXPECT_EQ(get("/p/api/account/login/ticket?ticket=" + ticket).first, 404);
  EXPECT_FALSE(maker_->scan("ticket-unknown"));
  ASSERT_TRUE(maker_->scan(ticket));
  auto [login_status, login] = get("/p/api/account/login/ticket?ticket=" + ticket);
  ASSERT_EQ(login_status, 200);
  const std::string token = login["data"]["token"];

  auto [info_status, info] = get("/p/api/account/token/info", token);
  EXPECT_EQ(info_status, 200);
  EXPECT_EQ(info["data"], login["data"]["account"]);
  EXPECT_EQ(get("/p/api/account/token/info", "token-unknown").first, 401);
  EXPECT_EQ(get("/api/account/token/info", token).first, 404);  // outside the prefix

  // A token can also be registered directly, which lets a test skip the ticket steps.
  ASSERT_TRUE(maker_->add_token("token-given", {{"id", "a-7"}, {"name", "Given"}}));
  EXPECT_EQ(get("/p/api/account/token/info", "token-given").second["data"]["id"], "a-7");
}

TEST_F(MakerStandinPaths, StoresEachEventOnceAndAnswersChecksAndReports) {
  const json first = {{"events", {{{"eventId", "e-1"}}, {{"eventId", "e-2"}}}}};
  // The second batch has one event of each kind: e-2 was stored by the first batch, e-3 is new,
  // and the one without an eventId is rejected.
  const json second = {{"events", {{{"eventId", "e-2"}}, {{"eventId", "e-3"}}, {{"x", 1}}}}};
  EXPECT_EQ(post("/p/api/tracking/events/batch", first).second["data"]["acceptedEventIds"],
            json({"e-1", "e-2"}));
  const json data = post("/p/api/tracking/events/batch", second).second["data"];
  EXPECT_EQ(data["acceptedEventIds"], json({"e-3"}));
  EXPECT_EQ(data["duplicatedEventIds"], json({"e-2"}));
  EXPECT_EQ(data["rejected"].size(), 1u);

  auto [check_status, check] = post("/p/api/sdk-version/check",
                                    {{"bundle", "com.velmora.brannock"}, {"version_num", 40201}});
  EXPECT_EQ(check_status, 200);
  EXPECT_EQ(check["data"]["is_upgrade"], false);

  ASSERT_TRUE(maker_->add_token("token-r", {{"id", 1}}));
  const json report = {{"id", "7f0c1a52-3b1e-4c4e-9a51-0c7b0e2f9d10"}, {"stage", "commit"}};
  EXPECT_EQ(post("/p/api/pdf-reports", report, "token-r").second["data"]["id"], report["id"]);
  // The same report without a token is refused, and the refusal is also visible as the code inside
  // the JSON body.
  EXPECT_EQ(post("/p/api/pdf-reports", report).second["code"], 401);
}

// A grey picture, one byte per pixel, dark below the middle.
struct GreyPicture {
  int side = 0;
  std::vector<std::uint8_t> pixels;
  // Pixels lie row after row without padding: with side 232, the pixel (3, 2) is at 2 * 232 + 3 =
  // 467. Nothing is checked here, so callers keep x and y within 0 to side - 1.
  bool dark(int x, int y) const { return pixels[static_cast<std::size_t>(y) * side + x] < 128; }
};

// The square PNG picture of a "data:image/png;base64," URL; none when it is not one.
std::optional<GreyPicture> picture_of(const std::string& url) {
  const std::string prefix = "data:image/png;base64,";
  if (!url.starts_with(prefix)) return std::nullopt;
  auto bytes = base::base64_decode(std::string_view(url).substr(prefix.size()));
  if (!bytes) return std::nullopt;
  // libpng's simplified reader needs a zeroed structure with its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) return std::nullopt;
  // The format has to be chosen before the buffer is made, because PNG_IMAGE_SIZE works out the
  // byte count from it; grey without alpha takes one byte a pixel.
  image.format = PNG_FORMAT_GRAY;
  GreyPicture picture{static_cast<int>(image.width),
                      std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // GreyPicture keeps one side for both directions, so a picture that is not square is turned
  // away. The row stride of 0 asks libpng for rows without gaps, the layout dark() counts on.
  if (image.width != image.height ||
      !png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
    return std::nullopt;
  return picture;
}

// Whether a QR finder pattern (a dark ring of 7 x 7 modules, a light ring inside it, a dark
// 3 x 3 centre) stands with its top-left corner at pixel (x, y), `module` pixels a module.
bool finder_pattern_at(const GreyPicture& picture, int x, int y, int module) {
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 7; ++column) {
      // The distance to the nearest edge of the 7 x 7 square: 0 is the outer dark ring, 1 the
      // light ring, 2 and 3 the dark centre. Row 1, column 3 gives min(1, 3, 5, 3) = 1, so light;
      // row 2, column 2 gives 2, so dark.
      const int ring = std::min({row, column, 6 - row, 6 - column});
      const bool expected_dark = ring != 1;
      // Samples the middle of the module, away from its borders. With x = 32 and 8 pixels a
      // module, column 2 is read at 32 + 16 + 4 = 52.
      const int px = x + column * module + module / 2;
      const int py = y + row * module + module / 2;
      // A pattern that would run past the right or bottom edge does not match. Only these edges
      // are tested, so x and y must not be negative.
      if (px >= picture.side || py >= picture.side) return false;
      if (picture.dark(px, py) != expected_dark) return false;
    }
  }
  return true;
}

TEST(MakerStandinSignIn, DrawsARealQrCodeAndConfirmsTheSignInAfterTheTimeGiven) {
  auto maker = test::MakerStandin::start({.confirm_sign_in_after_ms = 1500});
  ASSERT_TRUE(maker) << maker.error().code;
  auto client = make_http_client({});
  ASSERT_TRUE(client);
  const auto get = [&](const std::string& path) {
    HttpRequest request{.url = (*maker)->origin() + path,
                        .headers = {{"bundle", "com.velmora.brannock"}}};
    request.reads_body = [](int) { return true; };
    auto reply = (*client)->send(request);
    return std::pair{reply.status, json::parse(reply.body, nullptr, false)};
  };

  // Taken before the ticket is requested, so the ticket is never older than the time since this
  // moment. The check for a pending ticket below depends on that.
  const auto issued = std::chrono::steady_clock::now();
  auto [status, qr] = get("/api/wechat/subscribe/qrcode?qrcode=1");
  ASSERT_EQ(status, 200);
  auto picture = picture_of(qr["data"]["qrcode"].get<std::string>());
  ASSERT_TRUE(picture) << "the code is not a square PNG picture";

  // The symbol starts where the first dark pixel of the top rows is; its top-left finder pattern
  // gives the module size, and the other two finder patterns stand in the other corners.
  int start = -1;
  // Walks down the diagonal from the top-left corner. The margin is light and the finder pattern's
  // corner is dark, so the first dark pixel is the symbol's corner. Without any dark pixel start
  // stays -1 and the assertion below stops the test.
  for (int i = 0; i < picture->side && start < 0; ++i) {
    if (picture->dark(i, i)) start = i;
  }
  ASSERT_GT(start, 0) << "no quiet zone around the symbol";
  // The top edge of a finder pattern is seven dark modules followed by a light one, so the dark
  // run is 7 modules long. A run of 56 pixels means 8 pixels a module.
  int run = 0;
  while (start + run < picture->side && picture->dark(start + run, start)) ++run;
  ASSERT_EQ(run % 7, 0);
  const int module = run / 7;
  // Where the right and lower patterns begin, if the margin is equal on both sides. With side 232,
  // start 32 and run 56 this is 144, and the pattern covers pixels 144 to 199.
  const int far = picture->side - start - run;
  EXPECT_TRUE(finder_pattern_at(*picture, start, start, module));
  EXPECT_TRUE(finder_pattern_at(*picture, far, start, module));
  EXPECT_TRUE(finder_pattern_at(*picture, start, far, module));
  // The width without both margins, in modules: (232 - 64) / 8 = 21, which is just enough.
  EXPECT_GE((picture->side - 2 * start) / module, 21) << "smaller than the smallest QR symbol";

  // Pending until the time given has passed, then signed in without anybody scanning.
  const std::string ticket = qr["data"]["ticket"];
  const int pending = get("/api/account/login/ticket?ticket=" + ticket).first;
  // Asked well before its time (a slow machine may not manage that), it is still pending.
  if (std::chrono::steady_clock::now() - issued < std::chrono::milliseconds(1400)) {
    EXPECT_EQ(pending, 404);
  }
  // Waits until 100 ms past the configured 1500 ms, counted from before the request, since the
  // ticket itself was made slightly later than that.
  std::this_thread::sleep_until(issued + std::chrono::milliseconds(1600));
  auto [confirmed, login] = get("/api/account/login/ticket?ticket=" + ticket);
  EXPECT_EQ(confirmed, 200);
  EXPECT_EQ(login["data"]["token"].get<std::string>().rfind("token-", 0), 0u);
}

// The metered model service of a known account, as its client calls it: bearer tokens, envelopes.
class MakerStandinPaidPaths : public MakerStandinPaths {
 protected:
  void SetUp() override {
    // The base fixture goes first because it starts the maker_ that add_token() talks to.
    MakerStandinPaths::SetUp();
    ASSERT_TRUE(maker_->add_token("token-paid", {{"id", 3}}));
  }
  static constexpr const char* kBearer = "Bearer token-paid";

  // Unwraps a successful envelope: the status must be 200 and the code 0, then the payload under
  // "data" is returned. Replies that should be refused are checked without it.
  json data_of(const std::pair<int, json>& reply) {
    EXPECT_EQ(reply.first, 200) << reply.second.dump();
    EXPECT_EQ(reply.second["code"], 0);
    return reply.second["data"];
  }

  // Takes the body as finished text, unlike post(), which serializes JSON. The ticket is bound to
  // a digest of these exact bytes, so they must not be formatted again.
  std::pair<int, json> complete(const std::string& ticket, const std::string& body) {
    return exchange({.method = "POST",
                     .url = maker_->origin() + "/p/api/model-paid/chat/completions",
                     .headers = {{"Authorization", kBearer}, {"X-Model-Call-Ticket", ticket}},
                     .body = body,
                     .content_type = "application/json"});
  }
};

// Takes a paid call through its whole course: a confirmed budget, a ticket bound to the body's
// digest, the call itself, and the settlement. Wallet and budget are read in between to see money
// move from frozen to settled.
TEST_F(MakerStandinPaidPaths, BudgetsCountTheCallsOfTicketsBoundToTheirBody) {
  EXPECT_EQ(get("/p/api/model-paid/wallet").first, 401);
  EXPECT_EQ(get("/p/api/model-paid/wallet", "token-paid").first, 401);  // no scheme word
  const json wallet = data_of(get("/p/api/model-paid/wallet", kBearer));
  EXPECT_EQ(wallet, json({{"balance", 20000000},
                          {"frozen", 0},
                          {"available", 20000000},
                          {"currencyUnit", "micro_yuan"}}));
  const json offers = data_of(get("/p/api/model-paid/models?scene=watermark", kBearer));
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].size(), 12u);

  const json authorization = {{"budgetId", "wm-1"},  {"configId", 1},          {"version", 1},
                              {"pricingVersion", 1}, {"limitAmount", 1000000}, {"confirmed", true}};
  EXPECT_EQ(data_of(post("/p/api/model-paid/budgets", authorization, kBearer))["callsUsed"], 0);
  json stale = authorization;
  // A new budget id keeps this from being a repeat of wm-1, so the changed pricingVersion is what
  // the refusal is about.
  stale["budgetId"] = "wm-2";
  stale["pricingVersion"] = 2;
  EXPECT_EQ(post("/p/api/model-paid/budgets", stale, kBearer).second["message"],
            "model_configuration_changed");

  const std::string material = R"({"model":"glm-4v-plus","messages":[]})";
  const json ticket_request = {
      {"budgetId", "wm-1"}, {"requestId", "r-1"}, {"bodyDigest", base::sha256_hex(material)}};
  const std::string ticket =
      data_of(post("/p/api/model-paid/call-ticket", ticket_request, kBearer))["ticket"];
  // The money is reserved when the ticket is issued, before any call has been made.
  EXPECT_EQ(data_of(get("/p/api/model-paid/wallet", kBearer))["frozen"], 200000);

  // One extra space changes the digest, so the call is refused. The ticket survives this, as the
  // next call with the right body succeeds.
  auto [refused_status, refused] = complete(ticket, material + " ");
  EXPECT_EQ(refused_status, 409);
  EXPECT_EQ(refused["message"], "model_configuration_changed");
  auto [status, completion] = complete(ticket, material);
  ASSERT_EQ(status, 200) << completion.dump();
  EXPECT_EQ(completion["choices"][0]["finish_reason"], "stop");
  EXPECT_TRUE(
      json::parse(completion["choices"][0]["message"]["content"].get<std::string>()).is_object());
  EXPECT_EQ(complete(ticket, material).first, 403) << "a ticket serves one call";

  const json budget = data_of(get("/p/api/model-paid/budgets/wm-1", kBearer));
  EXPECT_EQ(budget["callsUsed"], 1);
  EXPECT_EQ(budget["frozen"], 0);
  EXPECT_GT(budget["settled"], 0);
  const json after = data_of(get("/p/api/model-paid/wallet", kBearer));
  // The test fixes no price: whatever the budget reports as settled must be missing from the
  // balance. If 1000 were settled, 19999000 would remain.
  EXPECT_EQ(after["balance"], 20000000 - budget["settled"].get<int>());
  EXPECT_EQ(after["frozen"], 0);
  EXPECT_EQ(get("/p/api/model-paid/budgets/wm-9", kBearer).second["message"],
            "model_budget_unknown");
  // The log keeps the body that was sent, byte for byte.
  json last;
  // Each match overwrites the one before, so the final completion request remains, which is the
  // repeated call with the unchanged material.
  for (const json& logged : maker_->requests()) {
    if (logged["path"] == "/p/api/model-paid/chat/completions") last = logged;
  }
  EXPECT_EQ(last["body"], material);
  EXPECT_EQ(test::MakerStandin::header_of(last, "X-Model-Call-Ticket"), ticket);
}

// The advice is JSON text inside the completion's content string, so it is parsed a second time.
// Two candidates go in, and two reviews must come back, with c-2 second.
TEST_F(MakerStandinPaidPaths, TheModelJudgesEveryCandidateOfTheMaterial) {
  const json authorization = {{"budgetId", "wm-1"},  {"configId", 1},          {"version", 1},
                              {"pricingVersion", 1}, {"limitAmount", 1000000}, {"confirmed", true}};
  ASSERT_EQ(post("/p/api/model-paid/budgets", authorization, kBearer).first, 200);
  const std::string material = R"({"candidates":[{"candidateId":"c-1"},{"candidateId":"c-2"}]})";
  const json ticket_request = {
      {"budgetId", "wm-1"}, {"requestId", "r-1"}, {"bodyDigest", base::sha256_hex(material)}};
  const std::string ticket =
      data_of(post("/p/api/model-paid/call-ticket", ticket_request, kBearer))["ticket"];
  auto [status, completion] = complete(ticket, material);
  ASSERT_EQ(status, 200) << completion.dump();
  const json advice =
      json::parse(completion["choices"][0]["message"]["content"].get<std::string>());
  ASSERT_EQ(advice["reviews"].size(), 2u) << advice.dump();
  EXPECT_EQ(advice["reviews"][1]["candidate_id"], "c-2");
  EXPECT_EQ(advice["reviews"][1]["judgment"], "watermark");
  EXPECT_EQ(advice["discoveries"], json::array());
}

// Follows an order from prepared to paid. The caller chooses the order id, which is why a repeated
// prepare can find the same order again.
TEST_F(MakerStandinPaidPaths, RechargeOrdersCarryA256PixelPaymentCodeAndMoveThroughTheirStates) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  const json preparation = {{"orderId", id}, {"amount", 5000000}, {"confirmed", true}};
  const json order = data_of(post("/p/api/model-paid/recharge/orders", preparation, kBearer));
  EXPECT_EQ(order["state"], "prepared");
  EXPECT_EQ(order["credited"], false);
  EXPECT_GT(order["expiresAt"], 0);
  auto picture = picture_of(order["qrImage"].get<std::string>());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->side, 256);
  int start = -1;
  for (int i = 0; i < picture->side && start < 0; ++i) {
    if (picture->dark(i, i)) start = i;
  }
  ASSERT_GT(start, 0) << "no quiet zone around the symbol";
  int run = 0;
  while (picture->dark(start + run, start)) ++run;
  // Finds the right edge of the symbol by scanning its top row from the right, so the two margins
  // need not be equal. If right is 223 and run is 56, the right-hand pattern starts at 223 - 56 +
  // 1 = 168.
  int right = picture->side - 1;
  while (right > start && !picture->dark(right, start)) --right;
  EXPECT_TRUE(finder_pattern_at(*picture, start, start, run / 7));
  EXPECT_TRUE(finder_pattern_at(*picture, right - run + 1, start, run / 7));

  EXPECT_EQ(data_of(get("/p/api/model-paid/recharge/options", kBearer))["pendingOrders"].size(),
            1u);
  // Checking an order that nobody has paid returns it unchanged, field for field.
  EXPECT_EQ(data_of(post("/p/api/model-paid/recharge/orders/" + id + "/check", {}, kBearer)),
            order);
  ASSERT_TRUE(maker_->set_order_state(id, "paid"));
  // "credited" is a flag of the order and not one of its states, so the command is refused and the
  // order stays paid.
  EXPECT_FALSE(maker_->set_order_state(id, "credited"));
  const json paid =
      data_of(post("/p/api/model-paid/recharge/orders/" + id + "/check", {}, kBearer));
  EXPECT_EQ(paid["state"], "paid");
  EXPECT_EQ(paid["credited"], true);
  // The starting balance of 20000000 plus the order's 5000000.
  EXPECT_EQ(data_of(get("/p/api/model-paid/wallet", kBearer))["balance"], 25000000);
  EXPECT_TRUE(data_of(get("/p/api/model-paid/recharge/options", kBearer))["pendingOrders"].empty());
  // A repeated prepare names the same order and changes nothing.
  EXPECT_EQ(data_of(post("/p/api/model-paid/recharge/orders", preparation, kBearer))["state"],
            "paid");
}

}  // namespace maker_standin_test
}  // namespace wendle::services::maker_api
