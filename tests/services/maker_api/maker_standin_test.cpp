// The stand-in maker's default paths, which the service tests build on.
#include "maker_standin.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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
    HttpRequest request{.url = maker_->origin() + path,
                        .headers = {{"bundle", "com.velmora.brannock"}}};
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
    request.reads_body = [](int) { return true; };
    auto reply = client_->send(request);
    EXPECT_EQ(reply.outcome, HttpOutcome::complete) << reply.detail;
    return {reply.status, json::parse(reply.body, nullptr, false)};
  }

  std::unique_ptr<test::MakerStandin> maker_;
  std::shared_ptr<const HttpClient> client_;
};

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

  ASSERT_TRUE(maker_->add_token("token-given", {{"id", "a-7"}, {"name", "Given"}}));
  EXPECT_EQ(get("/p/api/account/token/info", "token-given").second["data"]["id"], "a-7");
}

TEST_F(MakerStandinPaths, StoresEachEventOnceAndAnswersChecksAndReports) {
  const json first = {{"events", {{{"eventId", "e-1"}}, {{"eventId", "e-2"}}}}};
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
  EXPECT_EQ(post("/p/api/pdf-reports", report).second["code"], 401);
}

}  // namespace maker_standin_test
}  // namespace wendle::services::maker_api
