// The expected revision of a session request and its request id.
#include "editor/router/session_route_context.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <vector>

#include "base/json_text_reader.hpp"

namespace wendle::editor::router {
namespace {

using Rest = std::vector<std::string_view>;

// The text must be valid JSON, as the parse result is dereferenced unchecked.
base::JsonValue context_body(std::string_view text) { return *base::parse_json_value(text); }

// Runs the resolver as a request would, with expectedRevision read from the body first. The body
// stays in a local during the call, and the revision found is copied into its own string before
// that local ends.
std::optional<std::string> expected_revision(const Rest& rest, std::string_view body_text,
                                             const QueryMap& query = {}) {
  const base::JsonValue body = context_body(body_text);
  auto found =
      resolve_expected_revision(string_member(body, "expectedRevision"), rest, body, query);
  if (!found) return std::nullopt;
  return std::string{*found};
}

TEST(ExpectedRevision, TheFirstRuleThatAppliesDecides) {
  struct Case {
    Rest rest;
    std::string_view body;
    QueryMap query;
    std::optional<std::string> expected;
  };
  const QueryMap revision_r{{"revision", "q-1"}};
  // A string expectedRevision wins on any path, even when empty, and the last of two duplicates
  // counts. The number 7 is ignored, so search falls back to the body's "b-1". Which fallback
  // applies depends on the path: search, drag-layers and watermarks/analyze read the body's
  // revision, while optional-content/pdf and pages/3/properties read the query's. For
  // watermarks/remove, pages/3/sources and the empty rest, the revision offered is not used.
  const Case cases[] = {
      {{"text", "commit"}, R"({"expectedRevision":"e-1","revision":"b-1"})", {}, "e-1"},
      {{"text", "commit"}, R"({"expectedRevision":""})", {}, ""},
      {{"text", "commit"}, R"({"expectedRevision":"a","expectedRevision":"b"})", {}, "b"},
      {{"search"}, R"({"expectedRevision":7,"revision":"b-1"})", {}, "b-1"},
      {{"search"}, R"({"expectedRevision":null})", revision_r, std::nullopt},
      {{"drag-layers"}, R"({"revision":"b-1"})", {}, "b-1"},
      {{"watermarks", "analyze"}, R"({"revision":"b-1"})", {}, "b-1"},
      {{"watermarks", "analyze"}, R"({"revision":5})", {}, std::nullopt},
      {{"watermarks", "remove"}, R"({"revision":"b-1"})", {}, std::nullopt},
      {{"optional-content", "pdf"}, R"({"revision":"b-1"})", {}, std::nullopt},
      {{"optional-content", "pdf"}, R"({})", revision_r, "q-1"},
      {{"pages", "3", "properties"}, R"({})", revision_r, "q-1"},
      {{"pages", "3", "properties", "u1"}, R"({})", revision_r, "q-1"},
      {{"pages", "3", "sources"}, R"({})", revision_r, std::nullopt},
      {{"search"}, R"(["revision","b-1"])", {}, std::nullopt},
      {{}, R"({})", revision_r, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expected_revision(c.rest, c.body, c.query), c.expected) << c.body;
  }
}

TEST(OperationContext, TheBodysRequestIdElseAFreshVersion4Uuid) {
  const protocol::v2::SnapshotRef snapshot{"session-1", "revision-1-1"};
  auto given = make_operation_context(context_body(R"({"requestId":"req-7"})"), snapshot);
  ASSERT_TRUE(given);
  EXPECT_EQ(given->request_id, "req-7");
  EXPECT_EQ(given->snapshot, snapshot);
  // An empty request id is a string like any other and is kept, not replaced by a fresh one.
  EXPECT_EQ(make_operation_context(context_body(R"({"requestId":""})"), snapshot)->request_id, "");

  // This is a UUID as 32 lowercase hex digits without hyphens: 12 + 1 + 3 + 1 + 15. The 13th digit
  // is the version, 4, and the 17th holds the variant, one of 8, 9, a or b.
  const std::regex uuid_hex{"[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"};
  std::set<std::string> ids;
  // A number, a body that is no object and a missing member each count as no request id.
  for (std::string_view body : {R"({"requestId":5})", "[]", R"({})"}) {
    auto fresh = make_operation_context(context_body(body), snapshot);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(std::regex_match(fresh->request_id, uuid_hex)) << fresh->request_id;
    ids.insert(fresh->request_id);
  }
  // The set drops duplicates, so a size of 3 shows that no id was handed out twice.
  EXPECT_EQ(ids.size(), 3u);
}

}  // namespace
}  // namespace wendle::editor::router
