/*
 * Checks how a maker API address is made from a base and a path. One table runs each base through
 * both join_api_url and resolve_api_path, which differ in what becomes of the base's own path, and
 * a refusal must carry kUrlInvalid. The second test covers the choice of the base and then passes
 * a chosen base on to the join.
 */
#include "services/maker_api/api_url.hpp"

#include <gtest/gtest.h>

#include "services/maker_api/default_api_base_url.hpp"
#include "services/maker_api/maker_api_errors.hpp"

namespace wendle::services::maker_api {
namespace {

struct ApiUrlCase {
  const char* base;
  const char* joined;    // nullptr: refused
  const char* resolved;  // nullptr: refused
};

TEST(ApiUrl, JoinKeepsTheBasePathWhileResolvingReplacesIt) {
  // Joining drops trailing slashes and appends, even behind a query or fragment. Resolving keeps
  // only scheme, host and port of the base.
  const ApiUrlCase cases[] = {
      {"https://api.example.com", "https://api.example.com/api/x?y=1",
       "https://api.example.com/api/x?y=1"},
      {"https://api.example.com/p//", "https://api.example.com/p/api/x?y=1",
       "https://api.example.com/api/x?y=1"},
      {"http://127.0.0.1:8080/p/?q=2#f", "http://127.0.0.1:8080/p/?q=2#f/api/x?y=1",
       "http://127.0.0.1:8080/api/x?y=1"},
      {"", nullptr, nullptr},
      {"/p", nullptr, nullptr},
      {"api.example.com", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    auto joined = join_api_url(c.base, "/api/x?y=1");
    auto resolved = resolve_api_path(c.base, "/api/x?y=1");
    if (c.joined) {
      ASSERT_TRUE(joined) << joined.error().code;
      EXPECT_EQ(*joined, c.joined);
    } else {
      ASSERT_FALSE(joined);
      EXPECT_EQ(joined.error().code, kUrlInvalid);
    }
    if (c.resolved) {
      ASSERT_TRUE(resolved) << resolved.error().code;
      EXPECT_EQ(*resolved, c.resolved);
    } else {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error().code, kUrlInvalid);
    }
  }
}

TEST(ApiUrl, TheConfiguredBaseIsTakenAsItStandsWhenItIsText) {
  EXPECT_EQ(default_api_base_url(std::nullopt), built_in_api_origin());
  EXPECT_TRUE(built_in_api_origin().starts_with("https://"));
  EXPECT_EQ(default_api_base_url(" http://127.0.0.1:9// "), " http://127.0.0.1:9// ");
  EXPECT_EQ(default_api_base_url(""), "");
  // The byte 0xff cannot occur in UTF-8, so this value is not text and the built-in origin is
  // used, as it is for nullopt.
  EXPECT_EQ(default_api_base_url("http://127.0.0.1:9/\xff"), built_in_api_origin());
  auto joined = join_api_url(default_api_base_url("http://127.0.0.1:9//"), "/api/x");
  ASSERT_TRUE(joined);
  EXPECT_EQ(*joined, "http://127.0.0.1:9/api/x");
}

}  // namespace
}  // namespace wendle::services::maker_api
