// The account's requests to the real stand-in maker server: the token-info check with what it
// does to the token file, and the two sign-in requests. The token sits in a real temporary data
// folder, sealed under a key file (no keyring is asked).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "maker_standin.hpp"
#include "platform/key_file_store.hpp"
#include "services/account/account_session.hpp"
#include "services/account/wechat_sign_in.hpp"

namespace wendle::services::account {
namespace account_requests_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Runs the account calls over HTTP and judges them from three sides: the returned answer or error
// code, the requests the server recorded, and what became of the token file and the revocation
// count. Each test gets its own server, data folder and storage from the fixture. A test signs in
// by writing the token, may script the server's next reply for a path, then makes the call. Tests
// that need another server only assign base_url, because api() reads it anew for each call.
constexpr char kTokenInfoPath[] = "/api/account/token/info";
constexpr char kTicketPath[] = "/api/account/login/ticket";
constexpr char kToken[] = "token-of-the-reader";
const json kAccount = {{"id", 7}, {"name", "Reader"}, {"avatarUrl", "https://a/7.png"}};

// The list is filled with push_back because unique_ptr cannot be copied out of an initializer
// list.
std::vector<std::unique_ptr<platform::KeyStore>> key_file_only(const fs::path& folder) {
  std::vector<std::unique_ptr<platform::KeyStore>> stores;
  stores.push_back(std::make_unique<platform::KeyFileStore>(folder));
  return stores;
}

class AccountRequests : public ::testing::Test {
 protected:
  // The server learns the token here, but the storage stays empty until a test calls sign_in().
  void SetUp() override {
    auto started = test::MakerStandin::start();
    ASSERT_TRUE(started) << started.error().code;
    maker = std::move(*started);
    base_url = maker->origin();
    ASSERT_TRUE(maker->add_token(kToken, kAccount));
  }

  // Built at each call from the current base_url, so a test can switch servers or blank the
  // address between two calls.
  AccountApi api() const { return {.base_url = base_url, .client = *client}; }
  // The storage goes along because the check reads the token from it and deletes the token when
  // the server refuses it.
  base::Result<types::AuthSession> session() { return check_account_session(storage, api()); }
  // Writing a token also calls the revocation callback, so the counter has already moved when a
  // signed-in test begins.
  void sign_in() { ASSERT_TRUE(write_auth_token(storage, kToken)); }
  bool token_kept() { return stored_auth_token(storage) == kToken; }
  // Matches the full path exactly; a request sent under a prefix such as "/p" is not found by the
  // plain constants.
  json requests_to(const std::string& path) {
    json found = json::array();
    for (auto& request : maker->requests())
      if (request["path"] == path) found.push_back(request);
    return found;
  }

  std::unique_ptr<test::MakerStandin> maker;
  std::string base_url;
  // The two-second limit is what ends the exchanges with a stalled server.
  std::shared_ptr<const maker_api::HttpClient> client =
      *maker_api::make_http_client({.request_timeout = 2s});
  // The order of these members matters: data is derived from temp, the protector from data, and
  // the storage uses both. Members are initialized in the order they are declared.
  test::TempDir temp;
  fs::path data = temp.path() / "data";
  platform::TokenProtector protector{key_file_only(data)};
  int revocations = 0;
  AuthTokenStorage storage{data, protector, [this] { ++revocations; }};
};

TEST_F(AccountRequests, AnAcceptedTokenIsTheAccountAndTravelsAsItIs) {
  sign_in();
  auto answer = session();
  ASSERT_TRUE(answer) << answer.error().code;
  EXPECT_TRUE(answer->authenticated);
  ASSERT_TRUE(answer->account);
  EXPECT_EQ(answer->account->name, "Reader");
  EXPECT_EQ(answer->account->avatar_url, "https://a/7.png");
  auto sent = requests_to(kTokenInfoPath);
  ASSERT_EQ(sent.size(), 1u);
  // The header holds the bare token, with no scheme word in front of it.
  EXPECT_EQ(test::MakerStandin::header_of(sent[0], "Authorization"), kToken);
  EXPECT_EQ(test::MakerStandin::header_of(sent[0], "bundle"), "com.velmora.brannock");
}

TEST_F(AccountRequests, WithoutATokenTheSessionIsSignedOutAndNothingIsAsked) {
  auto answer = session();
  ASSERT_TRUE(answer);
  // Having no token is a successful answer with a default session, not an error.
  EXPECT_EQ(*answer, types::AuthSession{});
  EXPECT_TRUE(maker->requests().empty());
}

TEST_F(AccountRequests, ARefusedTokenIsDeletedAndTheGrantsRevoked) {
  // Three ways to refuse: the status 401, a status 500 with an error envelope, and an envelope
  // code of 1. The last one still carries a full account, so the code decides and the data is
  // ignored.
  const json refusals[] = {{{"status", 401}},
                           {{"status", 500}, {"json", {{"code", 500}}}},
                           {{"json", {{"code", 1}, {"data", kAccount}}}}};
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.dump());
    // The round before deleted the token, so each refusal needs a new sign-in.
    sign_in();
    ASSERT_TRUE(maker->script({{kTokenInfoPath, {refusal}}}));
    // Taken after sign_in(), which revokes by itself; the difference of one below is then due to
    // the refusal alone.
    const int revoked_before = revocations;
    auto answer = session();
    ASSERT_TRUE(answer) << answer.error().code;
    EXPECT_EQ(*answer, types::AuthSession{});
    EXPECT_FALSE(fs::exists(data / kAuthTokenFileName));
    EXPECT_EQ(revocations, revoked_before + 1);
  }
}

TEST_F(AccountRequests, AnUnreadableReplyOrAFailedExchangeKeepsTheToken) {
  struct Case {
    const char* what;
    json reply;
    std::string_view error;
  };
  // A stall before the head counts as a network failure. Once a head has arrived, a stalled, cut
  // or malformed body is an invalid response. Neither says anything about the token, so it is
  // kept.
  const Case cases[] = {
      {"no data", {{"json", {{"code", 0}, {"data", nullptr}}}}, kAuthResponseInvalid},
      {"text after the envelope", {{"body", R"({"code":0,"data":{}} x)"}}, kAuthResponseInvalid},
      {"stall before the head", {{"stall", "head"}}, kAuthNetworkFailed},
      {"stall in the body",
       {{"body", R"({"code":0,"data":{}})"}, {"stall", "body"}, {"bytesBeforeStall", 4}},
       kAuthResponseInvalid},
      {"cut in the body",
       {{"body", R"({"code":0,"data":{}})"}, {"cutAfterBytes", 4}},
       kAuthResponseInvalid},
  };
  // One sign-in serves all rounds, since none of these replies may remove the token.
  sign_in();
  for (const auto& [what, reply, error] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(maker->script({{kTokenInfoPath, {reply}}}));
    auto answer = session();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code, error);
    EXPECT_TRUE(token_kept());
  }
  // White space after the envelope is accepted, unlike the "x" above, and an empty data object is
  // enough to be authenticated.
  ASSERT_TRUE(maker->script({{kTokenInfoPath, {{{"body", "{\"code\":0,\"data\":{}} \n"}}}}}));
  EXPECT_TRUE(session().value_or(types::AuthSession{}).authenticated);
}

TEST_F(AccountRequests, TheBaseUrlKeepsItsPathAndAnEmptyOneSendsNothing) {
  auto prefixed = test::MakerStandin::start({.prefix = "/p"});
  ASSERT_TRUE(prefixed) << prefixed.error().code;
  ASSERT_TRUE((*prefixed)->add_token(kToken, kAccount));
  sign_in();
  // The path prefix is kept and its trailing slashes are dropped: "/p//" followed by the
  // token-info path is sent as "/p/api/account/token/info".
  base_url = (*prefixed)->origin() + "/p//";
  EXPECT_TRUE(session().value_or(types::AuthSession{}).authenticated);
  auto sent = (*prefixed)->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["path"], "/p/api/account/token/info");

  // With the token still stored, an empty address fails all three calls as a configuration error;
  // the recorded count staying at 1 shows that the earlier server got nothing more.
  base_url = "";
  auto answer = session();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, kAuthConfigurationInvalid);
  EXPECT_EQ(request_wechat_login(api()).error().code, kAuthConfigurationInvalid);
  EXPECT_EQ(poll_wechat_login(api(), "t").error().code, kAuthConfigurationInvalid);
  EXPECT_EQ((*prefixed)->requests().size(), 1u);
  EXPECT_TRUE(token_kept());
}

TEST_F(AccountRequests, AnUntrustedCertificateIsANetworkFailure) {
  // The client is the fixture's ordinary one and is given nothing that would make it accept this
  // server's certificate.
  auto secure = test::MakerStandin::start({.https = true});
  ASSERT_TRUE(secure) << secure.error().code;
  sign_in();
  base_url = (*secure)->origin();
  auto answer = session();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, kAuthNetworkFailed);
  EXPECT_TRUE(token_kept());
}

TEST_F(AccountRequests, AScannedTicketAnswersWithItsLogin) {
  auto started = request_wechat_login(api());
  ASSERT_TRUE(started) << started.error().code;
  EXPECT_FALSE(started->qrcode.empty());
  // A poll has two layers: an error in the outer result, or a success whose optional is empty
  // while the ticket waits to be scanned.
  EXPECT_EQ(poll_wechat_login(api(), started->ticket), std::nullopt);
  ASSERT_TRUE(maker->scan(started->ticket));
  auto login = poll_wechat_login(api(), started->ticket);
  // Both layers are tested before the login is used, and the message tells a pending ticket from a
  // failed poll.
  ASSERT_TRUE(login && *login) << (login ? "pending" : login.error().code);
  EXPECT_FALSE((*login)->token.empty());
  EXPECT_TRUE((*login)->account.name.has_value());
  // The sign-in calls must work without an account, so none of their requests may carry a token.
  for (const auto& request : maker->requests())
    EXPECT_EQ(test::MakerStandin::header_of(request, "Authorization"), std::nullopt);
}

TEST_F(AccountRequests, PollRepliesAreReadAsTheLoginsState) {
  const json login = {{"token", "fresh"}, {"account", kAccount}};
  struct Case {
    const char* what;
    json reply;
    std::optional<std::string_view> error;  // none: still pending
  };
  // Status 404 and envelope code 1 both mean pending, and code 1 does so even when a complete
  // login comes with it. Status 410 ends the wait with an error. A code of 0 promises a login, so
  // a missing account or an empty token makes the reply invalid.
  const Case cases[] = {
      {"404", {{"status", 404}}, std::nullopt},
      {"code 1", {{"json", {{"code", 1}}}}, std::nullopt},
      {"code 1 with a login", {{"json", {{"code", 1}, {"data", login}}}}, std::nullopt},
      {"410", {{"status", 410}}, kAuthRequestFailed},
      {"no data", {{"json", {{"code", 0}, {"data", nullptr}}}}, kAuthResponseInvalid},
      {"no account",
       {{"json", {{"code", 0}, {"data", {{"token", "fresh"}}}}}},
       kAuthResponseInvalid},
      {"empty token",
       {{"json", {{"code", 0}, {"data", {{"token", ""}, {"account", kAccount}}}}}},
       kAuthResponseInvalid},
  };
  for (const auto& [what, reply, error] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(maker->script({{kTicketPath, {reply}}}));
    auto answer = poll_wechat_login(api(), "ticket-1");
    if (error) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().code, *error);
    } else {
      ASSERT_TRUE(answer) << answer.error().code;
      // Pending is a success without a value; comparing the whole optional also rules out that a
      // login was taken from the reply.
      EXPECT_EQ(*answer, std::nullopt);
    }
  }
}

TEST_F(AccountRequests, TheTicketTravelsAsOneFormEncodedValue) {
  (void)poll_wechat_login(api(), "a b&c=d/é");
  auto sent = requests_to(kTicketPath);
  ASSERT_EQ(sent.size(), 1u);
  // The space becomes "+", while "&", "=" and "/" are escaped so that they cannot split the query
  // or add a parameter. The accented letter is sent as its two UTF-8 bytes, C3 A9.
  EXPECT_EQ(sent[0]["query"], "ticket=a+b%26c%3Dd%2F%C3%A9");
}

TEST_F(AccountRequests, AStartWithoutDataIsInvalid) {
  ASSERT_TRUE(maker->script(
      {{"/api/wechat/subscribe/qrcode", {{{"json", {{"code", 0}, {"data", nullptr}}}}}}}));
  // A code of 0 is not enough for a start to succeed; without data there is no ticket to poll.
  EXPECT_EQ(request_wechat_login(api()).error().code, kAuthResponseInvalid);
}

}  // namespace account_requests_test
}  // namespace wendle::services::account
