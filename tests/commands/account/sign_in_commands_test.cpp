// The account commands and the account gate as the application runs them, against the real
// stand-in maker server, with the token in a real temporary data folder. No Secret Service answers
// in this process, so the token's key goes to the key file in that folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/account/account_gate.hpp"
#include "app/application.hpp"
#include "maker_standin.hpp"
#include "services/account/auth_errors.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/commands/command_test_support.hpp"

namespace wendle::app {
namespace account_commands_test {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScopedEnvironmentVariable;

constexpr char kToken[] = "token-of-the-editor";
const json kAccount = {{"id", 9}, {"name", "Editor"}};

// Members are destroyed in reverse order, so the application goes first, before the port it was
// created with, the folder and the server. Keep it declared last.
class AccountCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = wendle::test::MakerStandin::start();
    ASSERT_TRUE(started) << started.error().code;
    maker = std::move(*started);
    // Registers the token with the server directly, so a test can be signed in without going
    // through a login.
    ASSERT_TRUE(maker->add_token(kToken, kAccount));
    // The origin is known only once the server has started, so the variable is an optional filled
    // here, before the application is created.
    base_url.emplace("TARVO_API_BASE_URL", maker->origin());
    port.data_dir = temp.path() / "data";
    app = std::move(*Application::create(port, {"wendle"}));
  }

  // Gives the answer as text. A failed command reads as "error:" followed by its code, which the
  // tests compare directly.
  std::string call(std::string name, const json& arguments = json::object()) {
    return testing::answer_text(
        testing::call_command(*app, std::move(name), testing::json_payload(arguments.dump()))
            .answer);
  }
  AuthState& auth() { return app->states().auth; }
  // Writes to the token storage without asking the server, so it also takes a token that the
  // server would refuse.
  void sign_in(const std::string& token = kToken) {
    ASSERT_TRUE(services::account::write_auth_token(auth_token_storage(*app, auth()), token));
  }
  // Usage events may go out on their own: only the account's own checks count.
  std::size_t token_checks() {
    std::size_t count = 0;
    for (const auto& request : maker->requests())
      count += request["path"] == "/api/account/token/info";
    return count;
  }
  // Later matches overwrite earlier ones, so the newest request is returned, or a null value if
  // there was none.
  json last_request_to(const std::string& path) {
    json found;
    for (auto& request : maker->requests())
      if (request["path"] == path) found = request;
    return found;
  }
  fs::path token_file() const { return temp.path() / "data" / "auth-token"; }
  // A missing file reads as empty text, so a search that finds nothing proves something only once
  // the file is known to exist.
  std::string token_file_bytes() const {
    std::ifstream in(token_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Not the user's keyring: no session bus at all.
  ScopedEnvironmentVariable no_session_bus{"DBUS_SESSION_BUS_ADDRESS",
                                           "unix:path=/nonexistent/wendle-test-bus"};
  std::unique_ptr<wendle::test::MakerStandin> maker;
  std::optional<ScopedEnvironmentVariable> base_url;
  wendle::test::TempDir temp;
  testing::FakeShellPort port;
  std::unique_ptr<Application> app;
};

TEST_F(AccountCommands, AScannedQrCodeSignsInUntilSignOut) {
  const auto started = json::parse(call("auth_wechat_start"));
  const std::string ticket = started["ticket"];
  EXPECT_EQ(call("auth_wechat_poll", {{"ticket", ticket}}), R"({"authenticated":false})");
  EXPECT_FALSE(fs::exists(token_file()));

  // The same ticket is polled before and after the scan, so the scan alone makes the difference
  // between the two answers.
  ASSERT_TRUE(maker->scan(ticket));
  const auto signed_in = json::parse(call("auth_wechat_poll", {{"ticket", ticket}}));
  EXPECT_EQ(signed_in["authenticated"], true);
  const json account = signed_in["account"];
  EXPECT_TRUE(account.contains("name"));

  const auto session = json::parse(call("auth_session"));
  EXPECT_EQ(session["account"], account);
  // The server made this token up during the login, so the test learns it from the header of the
  // check that auth_session sent.
  const auto token = wendle::test::MakerStandin::header_of(
      last_request_to("/api/account/token/info"), "Authorization");
  ASSERT_TRUE(token);
  struct stat info {};
  ASSERT_EQ(::stat(token_file().c_str(), &info), 0);
  // The mask drops the file type bits from the mode; what remains must be read and write for the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The token must not stand in the file as plain text.
  EXPECT_EQ(token_file_bytes().find(*token), std::string::npos);

  EXPECT_EQ(call("auth_logout"), R"({"authenticated":false})");
  EXPECT_FALSE(fs::exists(token_file()));
  // Counted after the sign-out, so an equal count below shows that auth_session answered without
  // asking the server.
  const auto asked = token_checks();
  EXPECT_EQ(call("auth_session"), R"({"authenticated":false})");
  EXPECT_EQ(token_checks(), asked);
}

TEST_F(AccountCommands, ALoginWithAnEmptyTokenStoresNothing) {
  // The scripted answer reports success with code 0 and a full account; only the empty token makes
  // it invalid.
  ASSERT_TRUE(maker->script(
      {{"/api/account/login/ticket",
        {{{"json", {{"code", 0}, {"data", {{"token", ""}, {"account", kAccount}}}}}}}}}));
  EXPECT_EQ(call("auth_wechat_poll", {{"ticket", "ticket-1"}}), "error:auth_response_invalid");
  EXPECT_FALSE(fs::exists(token_file()));
}

TEST_F(AccountCommands, ALoginThatCannotBeStoredSignsNobodyIn) {
  // A plain file stands where a parent folder would be needed, so the data folder cannot be
  // created. The path is changed after the application was created, so the expected error relies
  // on the port being asked for it again.
  std::ofstream(temp.path() / "not-a-folder") << "x";
  port.data_dir = temp.path() / "not-a-folder" / "data";
  ASSERT_TRUE(maker->script(
      {{"/api/account/login/ticket",
        {{{"json", {{"code", 0}, {"data", {{"token", kToken}, {"account", kAccount}}}}}}}}}));
  EXPECT_EQ(call("auth_wechat_poll", {{"ticket", "ticket-1"}}), "error:auth_storage_write_failed");
}

TEST_F(AccountCommands, SignedOutOrRefusedTheGateAsksForALogin) {
  // Both functions must behave alike. The second round also needs to start signed out, which holds
  // because the refused token at the end of the first round removes the file.
  for (auto* check : {&require_login, &fetch_account_token_info}) {
    const auto asked = token_checks();
    auto signed_out = check(*app, auth());
    ASSERT_FALSE(signed_out);
    EXPECT_EQ(signed_out.error().code, services::account::kAuthRequired);
    // Without a stored token the answer comes without a request to the server.
    EXPECT_EQ(token_checks(), asked);

    sign_in();
    EXPECT_TRUE(check(*app, auth()));
    // Replaces the good token. The refusal gives the same code as being signed out, and the stored
    // token is removed, so the next check finds none.
    sign_in("a token the server never issued");
    auto refused = check(*app, auth());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, services::account::kAuthRequired);
    EXPECT_FALSE(fs::exists(token_file()));
  }
}

// The header must equal the stored token exactly, with no scheme word in front of it.
TEST_F(AccountCommands, AReportGoesOutWithTheStoredToken) {
  sign_in();
  const auto answer = json::parse(call(
      "report_submit",
      {{"input",
        {{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"stage", "export"}, {"details", "x"}}}}));
  EXPECT_EQ(answer["id"], "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(
      wendle::test::MakerStandin::header_of(last_request_to("/api/pdf-reports"), "Authorization"),
      kToken);
}

}  // namespace account_commands_test
}  // namespace wendle::app
