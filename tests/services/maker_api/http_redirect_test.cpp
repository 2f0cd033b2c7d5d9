// Which redirects the maker API client follows, and what it carries along.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "maker_standin.hpp"
#include "services/maker_api/http_client.hpp"

namespace wendle::services::maker_api {
namespace http_redirect_test {

using nlohmann::json;
using test::MakerStandin;

// The nested braces turn into JSON objects, so redirect_to(302, "/a") gives {"status": 302,
// "headers": {"Location": "/a"}}, one entry in the list a script holds for a path.
json redirect_to(int status, const std::string& location) {
  return {{"status", status}, {"headers", {{"Location", location}}}};
}

class MakerHttpRedirect : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = MakerStandin::start({.https = true});
    ASSERT_TRUE(started) << started.error().code;
    maker_ = std::move(*started);
  }

  // Builds a new client for each call, so the redirect limit can differ between calls of one test.
  // The headers are assigned here, which replaces whatever the caller put in the request.
  HttpReply send(HttpRequest request, int max_redirects = 10) {
    auto client = make_http_client(
        {.max_redirects = max_redirects, .ca_file = maker_->certificates()->ca_file});
    EXPECT_TRUE(client);
    request.headers = {{"bundle", "com.velmora.brannock"}, {"Authorization", "token-1"}};
    return (*client)->send(request);
  }

  // The logged request to `path`, or null.
  json logged(const std::string& path) {
    for (const auto& request : maker_->requests()) {
      // The first match wins, so for a path requested several times this is the earliest request.
      if (request["path"] == path) return request;
    }
    // nullptr converts to a JSON null, which the tests check with is_null().
    return nullptr;
  }

  std::unique_ptr<MakerStandin> maker_;
};

TEST_F(MakerHttpRedirect, KeepsAuthorizationOnlyWithinTheOrigin) {
  ASSERT_TRUE(
      maker_->script({{"/same", {redirect_to(302, "/same-target")}},
                      {"/other", {redirect_to(307, maker_->localhost_origin() + "/other-target")}},
                      {"/same-target", {{{"body", "here"}}}},
                      {"/other-target", {{{"body", "there"}}}}}));

  auto same = send({.url = maker_->origin() + "/same"});
  EXPECT_EQ(same.outcome, HttpOutcome::complete) << same.detail;
  EXPECT_EQ(same.body, "here");
  EXPECT_EQ(MakerStandin::header_of(logged("/same-target"), "Authorization"), "token-1");

  auto other = send({.url = maker_->origin() + "/other"});
  EXPECT_EQ(other.outcome, HttpOutcome::complete) << other.detail;
  EXPECT_EQ(other.body, "there");
  const json target = logged("/other-target");
  ASSERT_FALSE(target.is_null());
  // Crossing to the other origin drops the credential but not the ordinary header: Authorization
  // is gone while bundle still arrives.
  EXPECT_EQ(MakerStandin::header_of(target, "Authorization"), std::nullopt);
  EXPECT_EQ(MakerStandin::header_of(target, "bundle"), "com.velmora.brannock");
}

TEST_F(MakerHttpRedirect, RefusesATargetThatIsNotHttps) {
  const std::string plain = "http://127.0.0.1:" + std::to_string(maker_->port()) + "/plain";
  ASSERT_TRUE(maker_->script({{"/downgrade", {redirect_to(302, plain)}}}));
  auto reply = send({.url = maker_->origin() + "/downgrade"});
  EXPECT_EQ(reply.outcome, HttpOutcome::no_response);
  EXPECT_TRUE(logged("/plain").is_null());
}

TEST_F(MakerHttpRedirect, CountsRedirectsAndHandsThemOverWhenNoneAreFollowed) {
  // Four answers cover both sends: a limit of 2 makes three requests, the first one and two
  // followed redirects, and fails on the third 302. The send with limit 0 makes the fourth
  // request.
  ASSERT_TRUE(maker_->script({{"/loop",
                               {redirect_to(302, "/loop"), redirect_to(302, "/loop"),
                                redirect_to(302, "/loop"), redirect_to(302, "/loop")}}}));
  EXPECT_EQ(send({.url = maker_->origin() + "/loop"}, 2).outcome, HttpOutcome::no_response);
  EXPECT_EQ(maker_->requests().size(), 3u);

  auto unfollowed = send({.url = maker_->origin() + "/loop"}, 0);
  // With a limit of 0 the redirect is no failure: the caller gets the 302 itself as a reply with a
  // status and no body.
  EXPECT_EQ(unfollowed.outcome, HttpOutcome::status_only);
  EXPECT_EQ(unfollowed.status, 302);
}

TEST_F(MakerHttpRedirect, SeeOtherTurnsAPostIntoAGetWithoutBody) {
  ASSERT_TRUE(maker_->script(
      {{"/post", {redirect_to(303, "/result")}}, {"/result", {{{"body", "done"}}}}}));
  auto reply = send({.method = "POST",
                     .url = maker_->origin() + "/post",
                     .body = "{}",
                     .content_type = "application/json"});
  EXPECT_EQ(reply.outcome, HttpOutcome::complete) << reply.detail;
  const json result = logged("/result");
  ASSERT_FALSE(result.is_null());
  // After the 303 the method, the body and the header describing the body must change together; a
  // GET that still had a Content-Type would describe a body it no longer carries.
  EXPECT_EQ(result["method"], "GET");
  EXPECT_EQ(result["body"], "");
  EXPECT_EQ(MakerStandin::header_of(result, "Content-Type"), std::nullopt);
}

}  // namespace http_redirect_test
}  // namespace wendle::services::maker_api
