// Front-end ids and values enter session paths only in the form that reaches the route unchanged.
#include "editor/router/session_route_path.hpp"

#include <gtest/gtest.h>

#include "editor/router/form_urlencoded.hpp"
#include "editor/router/route_table.hpp"
#include "editor/router/route_url.hpp"

namespace wendle::editor::router {
namespace {

TEST(SessionRoutePath, QueryValuesStayTheirOwnMembers) {
  auto path = session_route_path("session-1", {"pages", "3", "sources"},
                                 {{"offset", "0"}, {"limit", "50"}, {"revision", "x&limit=0"}});
  ASSERT_TRUE(path);
  EXPECT_EQ(
      *path,
      "/v1/editor/sessions/session-1/pages/3/sources?offset=0&limit=50&revision=x%26limit%3D0");
  auto url = parse_route_url(*path);
  ASSERT_TRUE(url);
  // Decoding gives back the three original pairs; had the "&" in the revision gone out unescaped,
  // its "limit=0" would have replaced the limit of 50.
  EXPECT_EQ(decode_form_query(*url->query),
            (QueryMap{{"offset", "0"}, {"limit", "50"}, {"revision", "x&limit=0"}}));

  // A query value of nullopt leaves out the whole pair, name included, so offset does not appear
  // in the address.
  auto odd = session_route_path("s", {"pages", "0", "sources", "S1"},
                                {{"revision", "a b#/?\xc3\xa9+"}, {"offset", std::nullopt}});
  ASSERT_TRUE(odd);
  EXPECT_EQ(*odd, "/v1/editor/sessions/s/pages/0/sources/S1?revision=a+b%23%2F%3F%C3%A9%2B");
  EXPECT_EQ(decode_form_query(*parse_route_url(*odd)->query),
            (QueryMap{{"revision", "a b#/?\xc3\xa9+"}}));

  // With no pair left to write, the "?" is left out too.
  EXPECT_EQ(session_route_path("s", {}, {{"revision", std::nullopt}}), "/v1/editor/sessions/s");
}

TEST(SessionRoutePath, RestSegmentsReachTheRouteAsWritten) {
  // These pass unescaped. The empty segment arrives as a trailing slash, and "..." is an ordinary
  // name, since only one or two dots are path steps.
  for (std::string_view segment :
       {"", "src:1", "a.b", "~x", "unit@3", "a+b", "...", "'!$&()*,;="}) {
    auto path = session_route_path("s", {"pages", "0", "properties", segment});
    ASSERT_TRUE(path) << segment;
    // The segments are views into the parsed address, which must outlive them.
    const auto url = parse_route_url(*path);
    ASSERT_TRUE(url) << segment;
    const auto segments = split_path_segments(url->path);
    // The eight are v1, editor, sessions, s, pages, 0, properties and the segment under test,
    // which therefore has index 7.
    ASSERT_EQ(segments.size(), 8u) << segment;
    EXPECT_EQ(segments[7], segment);
  }
}

TEST(SessionRoutePath, IdsAndSegmentsThatWouldChangeTheRequestAreRefused) {
  // An id may have 128 characters; the list below tries 129.
  const std::string longest(128, 'a');
  EXPECT_TRUE(session_route_path(longest, {}));
  EXPECT_TRUE(session_route_path("Session_9-x", {}));
  // Ids follow a narrower rule than rest segments: "s.1" is refused here, while "a.b" passes as a
  // segment above.
  for (const std::string& id :
       {std::string{}, longest + "a", std::string{"../x"}, std::string{"s/1"}, std::string{"s?x=1"},
        std::string{"s#"}, std::string{"s%2e"}, std::string{"s 1"}, std::string{"s\xc3\xa9"},
        std::string{"s.1"}}) {
    auto path = session_route_path(id, {"pdf"});
    ASSERT_FALSE(path) << id;
    EXPECT_EQ(path.error().code, "sidecar_request_invalid");
  }
  // Several of these would reach the route changed: "%2e" would vanish as a dot segment, "a/b" and
  // "a\b" would become two segments, "a?b" would start a query, "a\tb" would lose its tab and
  // "{x}" would arrive as "%7Bx%7D".
  for (std::string_view segment : {".", "..", "a/b", "a\\b", "a?b", "a#b", "%2e", "a%20b", "a b",
                                   "\xc3\xa9", "a\tb", "{x}", "a^b", "a`b", "<", "\""}) {
    auto path = session_route_path("s", {"pages", "0", "sources", segment});
    ASSERT_FALSE(path) << segment;
    EXPECT_EQ(path.error().code, "sidecar_request_invalid");
  }
}

}  // namespace
}  // namespace wendle::editor::router
