// The update check against the real stand-in maker server, and the download link it keeps.
#include "services/update/update_check.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "maker_standin.hpp"

namespace wendle::services::update {
namespace update_check_test {

using nlohmann::json;

constexpr char kCheckPath[] = "/api/sdk-version/check";
constexpr char kOfferedLink[] = "https://downloads.example.com/wendle-4.3.0.exe";

// Builds a complete, acceptable offer and then replaces single fields of its "upgrade" object. A
// bad reply thus differs from a good one in one place, and the error it causes can be put down to
// that field.
json offer_with(const json& changes = json::object()) {
  json upgrade = {{"version", "4.3.0"},
                  {"version_num", 40300},
                  {"bundle", "com.velmora.brannock"},
                  {"download_url", kOfferedLink},
                  {"prompt", "Faster saving"},
                  {"force", true}};
  upgrade.update(changes);
  return {{"code", 0}, {"data", {{"is_upgrade", true}, {"upgrade", upgrade}}}};
}

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = test::MakerStandin::start();
    ASSERT_TRUE(started) << started.error().code;
    maker_ = std::move(*started);
  }

  // All checks of a test share slot_, so each one sees the link that the last one left.
  base::Result<types::UpdateCheckResult> check(const std::string& base,
                                               const std::string& version = "4.2.1") {
    return run_update_check(slot_, {.api_base_url = base, .current_version = version});
  }

  void script_reply(const json& entry) { ASSERT_TRUE(maker_->script({{kCheckPath, {entry}}})); }

  // Opens the stored link with an opener that only records what it was given.
  base::Result<> open_stored_link() {
    return open_download_link(slot_, [this](std::string_view url) -> base::Result<> {
      // Copies the text, since the view need not outlive the call.
      opened_.emplace_back(url);
      return {};
    });
  }

  std::unique_ptr<test::MakerStandin> maker_;
  DownloadLinkSlot slot_;
  std::vector<std::string> opened_;
};

TEST_F(UpdateCheck, OffersAnUpgradeWhoseLinkStaysInTheBackEnd) {
  script_reply({{"json", offer_with()}});
  auto result = check(maker_->origin());
  ASSERT_TRUE(result) << result.error().code << " " << result.error().detail;
  ASSERT_TRUE(result->upgrade);
  EXPECT_EQ(result->upgrade->version_num, 40300u);

  const json sent = json::parse(types::encode_update_check_result(*result));
  EXPECT_EQ(sent["currentVersion"], "4.2.1");
  EXPECT_EQ(sent["upgrade"]["force"], true);
  EXPECT_FALSE(sent["upgrade"].contains("download_url"));
  // Searches the whole text, so the link would be found under any other key as well.
  EXPECT_EQ(types::encode_update_check_result(*result).find(kOfferedLink), std::string::npos);

  const json requests = maker_->requests();
  ASSERT_EQ(requests.size(), 1u);
  // The version goes out as a number with two digits each for the second and third part: 4.2.1
  // gives 4 * 10000 + 2 * 100 + 1 = 40201.
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(json::parse(requests[0]["body"].get<std::string>()),
            json({{"bundle", "com.velmora.brannock"}, {"version_num", 40201}}));
  EXPECT_FALSE(test::MakerStandin::header_of(requests[0], "Authorization"));
  EXPECT_FALSE(test::MakerStandin::header_of(requests[0], "bundle"));

  ASSERT_TRUE(open_stored_link());
  ASSERT_TRUE(open_stored_link());  // opening keeps the link
  EXPECT_EQ(opened_, std::vector<std::string>(2, kOfferedLink));
}

TEST_F(UpdateCheck, ACheckWithoutAnUpgradeForgetsTheEarlierLink) {
  script_reply({{"json", offer_with()}});
  ASSERT_TRUE(check(maker_->origin()));
  json no_upgrade = offer_with();
  // The "upgrade" object is still there with its link; the flag alone decides that nothing is
  // offered.
  no_upgrade["data"]["is_upgrade"] = false;
  script_reply({{"json", no_upgrade}});

  auto result = check(maker_->origin());
  ASSERT_TRUE(result) << result.error().code;
  EXPECT_FALSE(result->upgrade);
  EXPECT_EQ(types::encode_update_check_result(*result),
            R"({"currentVersion":"4.2.1","upgrade":null})");
  auto opened = open_stored_link();
  ASSERT_FALSE(opened);
  // The slot is empty again, so the opener is not called at all.
  EXPECT_EQ(opened.error().code, "UPDATE_NO_DOWNLOAD");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(UpdateCheck, AFailedCheckLeavesTheStoredLinkAlone) {
  struct Case {
    const char* what;
    json entry;
    const char* code;
  };
  // 40201 is the number of the running 4.2.1, and an offer has to be higher than that.
  json not_newer = offer_with({{"version_num", 40201}});
  json upgrade_missing = offer_with();
  upgrade_missing["data"]["upgrade"] = nullptr;
  // The codes fall into three groups. A bad status or a code other than 0 is a failed check, even
  // when the 503 brings a complete offer. A body that does not parse, lacks its data or
  // contradicts the request is an invalid response; the bundle is compared with its case. An
  // otherwise good offer with an unacceptable link has an error of its own.
  const Case cases[] = {
      {"503", {{"status", 503}, {"json", offer_with()}}, "UPDATE_CHECK_FAILED"},
      {"code 1", {{"json", {{"code", 1}, {"data", nullptr}}}}, "UPDATE_CHECK_FAILED"},
      {"not JSON", {{"body", "<html>busy</html>"}}, "UPDATE_INVALID_RESPONSE"},
      {"text after the value", {{"body", offer_with().dump() + " x"}}, "UPDATE_INVALID_RESPONSE"},
      {"cut body",
       {{"body", offer_with().dump()}, {"cutAfterBytes", 10}},
       "UPDATE_INVALID_RESPONSE"},
      {"data null", {{"json", {{"code", 0}, {"data", nullptr}}}}, "UPDATE_INVALID_RESPONSE"},
      {"upgrade missing", {{"json", upgrade_missing}}, "UPDATE_INVALID_RESPONSE"},
      {"bundle in another case",
       {{"json", offer_with({{"bundle", "com.velmora.Brannock"}})}},
       "UPDATE_INVALID_RESPONSE"},
      {"blank version", {{"json", offer_with({{"version", " \t"}})}}, "UPDATE_INVALID_RESPONSE"},
      {"same version number", {{"json", not_newer}}, "UPDATE_INVALID_RESPONSE"},
      {"ftp link",
       {{"json", offer_with({{"download_url", "ftp://example.com/w.exe"}})}},
       "UPDATE_INVALID_DOWNLOAD"},
      {"link with a password",
       {{"json", offer_with({{"download_url", "https://u:p@example.com/w.exe"}})}},
       "UPDATE_INVALID_DOWNLOAD"},
  };
  const std::string earlier = "https://earlier.example.com/wendle.exe";
  // Stored beforehand so that there is something to lose: a failed check that cleared or replaced
  // the link would be noticed.
  ASSERT_TRUE(remember_download_link(slot_, earlier));
  for (const auto& c : cases) {
    script_reply(c.entry);
    auto result = check(maker_->origin());
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().code, c.code) << c.what;
  }
  // Opened once after all cases, so a single case that touched the slot is enough to fail here.
  ASSERT_TRUE(open_stored_link());
  EXPECT_EQ(opened_, std::vector<std::string>{earlier});
}

TEST_F(UpdateCheck, GoesToTheRootOfTheBaseOriginAndSendsNothingForAnUnusableSetting) {
  // The path and the slashes of the base are dropped: the request logged below goes to kCheckPath,
  // not to a path under /p.
  auto result = check(maker_->origin() + "/p//");
  ASSERT_TRUE(result) << result.error().code;
  EXPECT_FALSE(result->upgrade);  // the stand-in's own answer

  // Neither text has a scheme and a host, so there is no server to ask.
  for (const std::string base : {"", "relative/base"}) {
    auto refused = check(base);
    ASSERT_FALSE(refused) << base;
    EXPECT_EQ(refused.error().code, "UPDATE_INVALID_ENDPOINT") << base;
  }
  // The base is good this time, so the refusal comes from the version, which has only two of its
  // three parts.
  auto bad_version = check(maker_->origin(), "4.2");
  ASSERT_FALSE(bad_version);
  EXPECT_EQ(bad_version.error().code, "UPDATE_INVALID_VERSION");

  const json requests = maker_->requests();
  // Four checks were made, and only the first one may have reached the server.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], kCheckPath);
}

// Starts its own server because the fixture's one is not started with https.
TEST(UpdateCheckOverTls, AnUntrustedCertificateIsAFailedCheck) {
  auto maker = test::MakerStandin::start({.https = true});
  ASSERT_TRUE(maker) << maker.error().code;
  DownloadLinkSlot slot;
  UpdateCheckRequest request{.api_base_url = (*maker)->origin(), .current_version = "4.2.1"};
  auto untrusted = run_update_check(slot, request);
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error().code, "UPDATE_CHECK_FAILED");

  // The same request succeeds once the server's own authority is given, which shows that the
  // failure above was about trust in the certificate and nothing else.
  request.client_settings.ca_file = (*maker)->certificates()->ca_file;
  auto trusted = run_update_check(slot, request);
  EXPECT_TRUE(trusted) << trusted.error().code << " " << trusted.error().detail;
}

TEST_F(UpdateCheck, AnUnusableLockIsAStateFailure) {
  // Throwing while the guard is held leaves the slot's lock unusable, and both opening a link and
  // checking for an update need it.
  try {
    auto locked = slot_.lock();
    throw 1;
  } catch (int) {
  }
  auto opened = open_stored_link();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().code, "UPDATE_STATE_FAILED");
  // The offer is a good one, so the check can fail only when it comes to the slot. It reports that
  // instead of returning an upgrade whose link was not stored.
  script_reply({{"json", offer_with()}});
  auto result = check(maker_->origin());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "UPDATE_STATE_FAILED");
}

}  // namespace update_check_test
}  // namespace wendle::services::update
