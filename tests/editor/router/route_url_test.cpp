// The URL subset of route paths and the form-decoded query, as the WHATWG URL standard gives them.
#include "editor/router/route_url.hpp"

#include <gtest/gtest.h>

#include "base/percent_encoding.hpp"
#include "editor/router/form_urlencoded.hpp"

namespace wendle::editor::router {
namespace {

TEST(RouteUrl, PathsParseAsTheStandardParsesThemAfterTheFixedOrigin) {
  struct Case {
    std::string_view path;
    std::string_view url_path;
    // No value means the path has no "?" before its fragment; "/v1/x?" has one and yields an empty
    // query instead.
    std::optional<std::string_view> query;
  };
  // Spaces and control bytes are dropped at the end but escaped in the middle, whereas tabs and
  // line breaks vanish anywhere. An escaped dot counts as a dot, so "%2e%2E" climbs one level, yet
  // "%37" stays escaped. A final ".." leaves a slash: "/v1/x/.." becomes "/v1/". In "#f?y=1" the
  // fragment begins first and swallows the "?".
  const Case cases[] = {
      {"/v1/health", "/v1/health", std::nullopt},
      {"//v1/health", "//v1/health", std::nullopt},
      {"/v1/health/", "/v1/health/", std::nullopt},
      {"/v1\\editor\\fonts", "/v1/editor/fonts", std::nullopt},
      {"/v1/he\talth\n\r", "/v1/health", std::nullopt},
      {"/v1/health \x01\x1f", "/v1/health", std::nullopt},
      {"/v1/a b\x01z", "/v1/a%20b%01z", std::nullopt},
      {"/v1/x#f?y=1", "/v1/x", std::nullopt},
      {"/v1/x?a=1#f", "/v1/x", "a=1"},
      {"/v1/x?a\tb=1?c", "/v1/x", "ab=1?c"},
      {"/v1/x?", "/v1/x", ""},
      {"/v1/./x", "/v1/x", std::nullopt},
      {"/v1/../x", "/x", std::nullopt},
      {"/v1/%2e%2E/x", "/x", std::nullopt},
      {"/v1/.%2e/x", "/x", std::nullopt},
      {"/v1/%2E./x", "/x", std::nullopt},
      {"/v1/%2e/x", "/v1/x", std::nullopt},
      {"/v1/x/..", "/v1/", std::nullopt},
      {"/v1/x/.", "/v1/x/", std::nullopt},
      {"/v1/x/..?q", "/v1/", "q"},
      {"/..", "/", std::nullopt},
      {"/../../v1", "/v1", std::nullopt},
      {"/v1/...", "/v1/...", std::nullopt},
      {"/v1/{a}^`<>\"'", "/v1/%7Ba%7D%5E%60%3C%3E%22'", std::nullopt},
      {"/v1/\xc3\xa9\x7f", "/v1/%C3%A9%7F", std::nullopt},
      {"/v1/%37/a%zz/%", "/v1/%37/a%zz/%", std::nullopt},
  };
  for (const Case& c : cases) {
    auto url = parse_route_url(c.path);
    // The lines below dereference the result, so a refused path has to end the test here.
    ASSERT_TRUE(url) << c.path;
    EXPECT_EQ(url->path, c.url_path) << c.path;
    EXPECT_EQ(url->query, c.query) << c.path;
  }
}

// After "http://127.0.0.1" anything but a "/" would become part of the host or the port.
TEST(RouteUrl, APathThatDoesNotBeginWithASlashOrIsNotUtf8IsRefused) {
  // The first byte is judged as given: a leading tab is refused although a tab inside a path is
  // merely removed. The last entry begins properly and fails because the byte ff cannot occur in
  // UTF-8.
  for (std::string_view path : {"", "v1/health", "?x=1", "#x", "\\v1/health", "\t/v1/health",
                                " /v1", "@evil.example/v1", ":8080/v1", "/v1/\xff"}) {
    auto url = parse_route_url(path);
    ASSERT_FALSE(url) << path;
    EXPECT_EQ(url.error().code, "sidecar_request_invalid");
  }
}

// Leading slashes count as one however many there are, but later ones each separate: "///v1//x"
// gives "v1", "" and "x". Escapes stay undecoded, so an escaped slash cannot split a segment.
TEST(RouteUrl, SegmentsAreTheUrlPathAfterItsLeadingSlashesSplitAtEverySlash) {
  using Segments = std::vector<std::string_view>;
  EXPECT_EQ(split_path_segments("/v1/health"), (Segments{"v1", "health"}));
  EXPECT_EQ(split_path_segments("/v1/health/"), (Segments{"v1", "health", ""}));
  EXPECT_EQ(split_path_segments("///v1//x"), (Segments{"v1", "", "x"}));
  EXPECT_EQ(split_path_segments("/"), (Segments{""}));
  EXPECT_EQ(split_path_segments("/v1/mdi%3ahome"), (Segments{"v1", "mdi%3ahome"}));
}

TEST(FormQuery, PairsAreFormDecodedAndALaterNameWins) {
  struct Case {
    std::string_view query;
    QueryMap pairs;
  };
  // Pairs are split before they are decoded, so "x%26limit%3D0" stays one value. Only the first
  // "=" separates, and empty pieces between "&" are skipped. Broken escapes such as "%zz" remain
  // as text, and a decoded byte that is not UTF-8 becomes U+FFFD, the bytes ef bf bd.
  const Case cases[] = {
      {"", {}},
      {"offset=10&limit=50", {{"offset", "10"}, {"limit", "50"}}},
      {"revision=a&revision=b", {{"revision", "b"}}},
      {"a+b=c+d%2B", {{"a b", "c d+"}}},
      {"revision=x%26limit%3D0", {{"revision", "x&limit=0"}}},
      {"offset=%2B7&name=mdi%3ahome", {{"offset", "+7"}, {"name", "mdi:home"}}},
      {"flag&&=v&", {{"flag", ""}, {"", "v"}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"%41=%zz%4", {{"A", "%zz%4"}}},
      {"a=%ff%c3%a9", {{"a", "\xef\xbf\xbd\xc3\xa9"}}},
      {"Revision=1", {{"Revision", "1"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_form_query(c.query), c.pairs) << c.query;
}

TEST(FormQuery, EncodingKeepsOnlyTheUnreservedBytesAndRoundTrips) {
  std::string encoded;
  // A space becomes "+", so a real plus has to become "%2B" or decoding would turn it into a
  // space.
  append_form_encoded(encoded, "a-Z_0.*~ &=+/%\xc3\xa9");
  EXPECT_EQ(encoded, "a-Z_0.*%7E+%26%3D%2B%2F%25%C3%A9");
  EXPECT_EQ(decode_form_query("v=" + encoded).at("v"), "a-Z_0.*~ &=+/%\xc3\xa9");
  EXPECT_EQ(base::percent_decode("mdi%3Ahome%2"), "mdi:home%2");
}

TEST(FormQuery, TheRevisionFieldIsExactlyRevision) {
  EXPECT_EQ(find_revision_field({{"revision", "r-1"}, {"Revision", "no"}}), "r-1");
  // An empty revision is still a revision that was given, distinct from a missing field.
  EXPECT_EQ(find_revision_field({{"revision", ""}}), "");
  EXPECT_EQ(find_revision_field({{"Revision", "no"}, {"revision ", "no"}}), std::nullopt);
  EXPECT_EQ(find_revision_field({}), std::nullopt);
}

}  // namespace
}  // namespace wendle::editor::router
