// The metered model API client against the real stand-in maker: what it sends, and which result
// or code every kind of reply gives.
#include "services/paid_model/paid_model_client.hpp"

#include <gtest/gtest.h>

#include <string>

#include "paid_model_fixture.hpp"
#include "services/paid_model/paid_model_errors.hpp"

namespace wendle::services::paid_model {
namespace {

using nlohmann::json;

constexpr const char* kPath = "/api/model-paid/wallet";

// A JSON envelope of exactly `size` bytes: {"code":0,"data":null,"pad":"xx..."}.
std::string envelope_of_size(std::size_t size) {
  // The head is 29 bytes and the tail 2, so a size of 65,536 gets 65,505 filler characters. A size
  // below 31 would wrap the unsigned subtraction around.
  const std::string head = R"({"code":0,"data":null,"pad":")";
  const std::string tail = R"("})";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

std::string outcome_text(const base::Result<base::JsonValue>& result) {
  // The "data " in front keeps a payload that happens to be a text from being taken for an error
  // code.
  return result ? "data " + result->dump() : result.error().code;
}

class PaidModelClient : public testing::PaidModelFixture {};

// Success takes a 2xx status, the integer code 0 and a data key, which may be null; 201 will do,
// but code 0 under status 500 will not. A status of 401 means a missing login even when the body
// is not JSON. A known service code in the message is passed on whatever the status, if its case
// is exact.
TEST_F(PaidModelClient, EveryReplyGivesItsDataOrOneCode) {
  struct Case {
    json entry;  // the script entry of the reply
    const char* outcome;
  };
  // Integers in the data may reach 9007199254740991, which is 2^53 - 1, on either side of zero;
  // one step further, or a 1.0, makes the reply invalid. The redirect is not followed, since its
  // own body supplies the code. A body may hold 65,536 bytes and not one more, whether its length
  // is announced or it comes in chunks.
  const Case cases[] = {
      {{{"json", {{"code", 0}, {"data", nullptr}}}}, "data null"},
      {{{"json", {{"code", 0}, {"data", {{"a", {1, 2, 9007199254740991}}}}}}},
       R"(data {"a":[1,2,9007199254740991]})"},
      {{{"json", {{"code", 0}}}}, "model_response_invalid"},
      {{{"body", R"({"code":0.0,"data":1})"}}, "model_paid_unavailable"},
      {{{"body", R"({"code":-0,"data":1})"}}, "model_paid_unavailable"},
      {{{"body", R"({"code":"0","data":1})"}}, "model_paid_unavailable"},
      {{{"status", 201}, {"json", {{"code", 0}, {"data", "made"}}}}, R"(data "made")"},
      {{{"body", R"({"code":0,"data":{"a":9007199254740992}})"}}, "model_response_invalid"},
      {{{"body", R"({"code":0,"data":{"a":-9007199254740992}})"}}, "model_response_invalid"},
      {{{"body", R"({"code":0,"data":{"a":1.0}})"}}, "model_response_invalid"},
      {{{"status", 500}, {"json", {{"code", 1}, {"message", "model_budget_exceeded"}}}},
       "model_budget_exceeded"},
      {{{"json", {{"code", 1}, {"message", "model_budget_exceeded"}}}}, "model_budget_exceeded"},
      {{{"status", 500}, {"json", {{"code", 0}, {"data", 1}}}}, "model_paid_unavailable"},
      {{{"status", 502}, {"body", "<html>bad gateway</html>"}}, "model_response_invalid"},
      {{{"body", ""}}, "model_response_invalid"},
      {{{"json", {{"code", 401}}}}, "model_login_required"},
      {{{"json", {{"code", 401.0}}}}, "model_paid_unavailable"},
      {{{"status", 401}, {"body", "not even JSON"}}, "model_login_required"},
      {{{"json", {{"code", 3}, {"message", "Model_Budget_Exceeded"}}}}, "model_paid_unavailable"},
      {{{"json", {{"code", 401}, {"message", "MODEL_BUDGET_EXCEEDED"}}}}, "model_login_required"},
      {{{"status", 400}, {"json", {1, 2}}}, "model_paid_unavailable"},
      {{{"status", 302},
        {"headers", {{"Location", "https://127.0.0.1:1/"}}},
        {"json", {{"code", 302}, {"message", "model_paid_disabled"}}}},
       "model_paid_disabled"},
      {{{"body", envelope_of_size(65536)}}, "data null"},
      {{{"body", envelope_of_size(65536)}, {"chunked", true}}, "data null"},
      {{{"body", envelope_of_size(65537)}}, "model_response_invalid"},
      {{{"body", envelope_of_size(65537)}, {"chunked", true}}, "model_response_invalid"},
      {{{"body", R"({"code":0,"data":null})"}, {"cutAfterBytes", 5}}, "model_network_failed"},
  };
  sign_in();
  for (const auto& c : cases) {
    // Each case gets a script of its own with a single reply for the path.
    ASSERT_TRUE(maker->script({{kPath, {c.entry}}}));
    EXPECT_EQ(outcome_text(call_paid_model_api(storage, "GET", kPath, std::nullopt)), c.outcome)
        << c.entry.dump().substr(0, 200);
  }
}

TEST_F(PaidModelClient, SendsTheBearerTokenAndABodyOnlyWithItsContentType) {
  sign_in("tok-1");
  base_url.reset();
  // The base ends in two extra slashes, yet the logged path must be plain kPath, so they have to
  // be trimmed before the path is joined on.
  base_url.emplace("TARVO_API_BASE_URL", maker->origin() + "//");
  ASSERT_TRUE(send_paid_model_request("GET", kPath, "tok-1", std::nullopt));
  auto posted = send_paid_model_request("POST", "/api/model-paid/budgets", "tok-1",
                                        json{{"b", 2}, {"a", 1.5}});
  // The maker refuses this request, but it still logs it, and the log is what the checks below
  // read.
  EXPECT_EQ(posted.error().code, "model_fee_authorization_required");

  const auto logged = maker->requests();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0]["path"], kPath);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(logged[0], "Authorization"), "Bearer tok-1");
  EXPECT_FALSE(wendle::test::MakerStandin::header_of(logged[0], "Content-Type"));
  EXPECT_FALSE(wendle::test::MakerStandin::header_of(logged[0], "bundle"));
  // nlohmann::json keeps object keys sorted, so a goes out ahead of b although b was given first.
  EXPECT_EQ(logged[1]["body"], R"({"a":1.5,"b":2})");
  EXPECT_EQ(wendle::test::MakerStandin::header_of(logged[1], "Content-Type"), "application/json");
}

TEST_F(PaidModelClient, WithoutAUsableTokenNothingIsSent) {
  EXPECT_EQ(call_paid_model_api(storage, "GET", kPath, std::nullopt).error().code,
            "model_login_required");
  // A token of nothing but white space can be stored, but counts as no login.
  ASSERT_TRUE(account::write_auth_token(storage, " \t\n"));
  EXPECT_EQ(call_recharge_api(storage, "GET", kPath, std::nullopt).error().code,
            "model_login_required");
  EXPECT_TRUE(maker->requests().empty());
  // A token that cannot travel in a header is never sent either.
  EXPECT_EQ(send_paid_model_request("GET", kPath, "a\nb", std::nullopt).error().code,
            "model_network_failed");
  EXPECT_TRUE(maker->requests().empty());
}

TEST_F(PaidModelClient, TransportFailuresAreNetworkFailures) {
  sign_in();
  base_url.reset();
  // A base that cannot be parsed has to come back as an ordinary error code too.
  base_url.emplace("TARVO_API_BASE_URL", "not a URL");
  EXPECT_EQ(call_paid_model_api(storage, "GET", kPath, std::nullopt).error().code,
            "model_network_failed");
  // A server whose certificate nobody here trusts.
  auto https = wendle::test::MakerStandin::start({.https = true});
  ASSERT_TRUE(https);
  base_url.reset();
  base_url.emplace("TARVO_API_BASE_URL", (*https)->origin());
  EXPECT_EQ(call_paid_model_api(storage, "GET", kPath, std::nullopt).error().code,
            "model_network_failed");
}

TEST_F(PaidModelClient, ARechargeReplyCountsOnlyForTheAccountThatIsStillSignedIn) {
  sign_in("tok-a");
  ASSERT_TRUE(maker->add_token("tok-b", {{"id", 2}}));
  // The delay of 1.5 seconds leaves time to change the stored login before the reply arrives.
  const json delayed = {{"delayMs", 1500}, {"json", {{"code", 0}, {"data", 1}}}};
  ASSERT_TRUE(maker->script({{kPath, {delayed, delayed, delayed}}}));

  // The login changes while the first reply is on its way: to none, then to another account.
  for (const char* next : {"", "tok-b"}) {
    std::thread change([&] {
      // At most 200 waits of 10 ms, two seconds in all, so the thread ends even if no request
      // shows up.
      for (int i = 0; i < 200 && requests_to(kPath).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // The empty text stands for signing out; any other is stored as the new login.
      if (*next == '\0') {
        sign_out();
      } else {
        ASSERT_TRUE(account::write_auth_token(storage, next));
      }
    });
    // This must stay an EXPECT: an ASSERT would return while the thread is still joinable, and
    // destroying such a thread ends the program.
    EXPECT_EQ(outcome_text(call_recharge_api(storage, "GET", kPath, std::nullopt)),
              "model_login_required");
    // The join has to come before tok-a is written back, or the thread's own change could land
    // after it and spoil the next round.
    change.join();
    ASSERT_TRUE(account::write_auth_token(storage, "tok-a"));
    ASSERT_TRUE(maker->script({{kPath, {delayed}}}));
  }
  // Unchanged, the same reply counts; the plain API call never looks again.
  EXPECT_EQ(outcome_text(call_recharge_api(storage, "GET", kPath, std::nullopt)), "data 1");
}

TEST(PaidModelErrors, OnlyTheTenServiceCodesPassThrough) {
  for (std::string_view code : kServiceCodes) {
    EXPECT_EQ(map_paid_model_error(json{{"message", code}}), code);
  }
  // The login code is not passed through from a message; it takes the numeric code 401 to give it.
  EXPECT_EQ(map_paid_model_error(json{{"message", "model_login_required"}}),
            "model_paid_unavailable");
  EXPECT_EQ(map_paid_model_error(json{{"message", "model_login_required"}, {"code", 401}}),
            "model_login_required");
  // A bare text is not searched for a code, even when it is one: the message must be a member of
  // an object.
  EXPECT_EQ(map_paid_model_error(json("model_budget_exceeded")), "model_paid_unavailable");
  EXPECT_EQ(map_paid_model_error(json::object()), "model_paid_unavailable");
}

}  // namespace
}  // namespace wendle::services::paid_model
