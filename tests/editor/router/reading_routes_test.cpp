// The reading routes of a session through route_sidecar_request against the real stand-in engine:
// what each sends for its path, query and body (read back from the engine's call log), which
// arguments are refused before any call, and how a reply ends: recorded against the session table,
// for the current sidecar only, within the 4 MiB reply limit.
#include "editor/router/routes/reading_routes.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/route_body.hpp"
#include "tests/editor/test_pdf.hpp"

// A namespace of its own: the test files are compiled several to a unit.
namespace wendle::editor::router::reading_routes_test {
namespace {

using route_answer_text::error_of;
using route_answer_text::text_of;

using namespace std::chrono_literals;
using nlohmann::json;
using sidecar::test_support::ConnectedSidecarTest;

constexpr std::string_view kGetPage = "/kelvor.sidecar.v2.ReadingService/GetPage";
constexpr std::string_view kReading = "/kelvor.sidecar.v2.ReadingService/";
constexpr std::string_view kSession = "/v1/editor/sessions/session-1/";

class ReadingRoutes : public ConnectedSidecarTest {
 protected:
  // Connects and opens session-1 through the router, so that its revision is in the session
  // table: a document of eight pages.
  void open_eight_pages(const std::string& methods = {}) {
    connect(methods);
    std::ofstream(dir_.path() / "eight.pdf", std::ios::binary) << test_pdf::make_test_pdf(8);
    const auto opened = route("POST", "/v1/editor/sessions",
                              json{{"pdfPath", (dir_.path() / "eight.pdf").string()}}.dump());
    ASSERT_TRUE(opened) << opened.error().code;
  }

  RouteAnswer route(std::string_view method, std::string_view path,
                    std::optional<std::string_view> body = std::nullopt) {
    const auto value = route_steps::route_body(body);
    return route_sidecar_request({.client = *client_,
                                  .method = method,
                                  .path = path,
                                  .body = route_steps::body_of(value),
                                  .deadline = 10s});
  }

  RouteAnswer session_route(std::string_view method, std::string_view rest,
                            std::optional<std::string_view> body = std::nullopt) {
    return route(method, std::string{kSession} + std::string{rest}, body);
  }

  std::size_t reading_calls() const {
    std::size_t count = 0;
    for (const auto& call : logged_calls())
      count += call["method"].get<std::string>().starts_with(kReading) ? 1 : 0;
    return count;
  }

  // The last reading request the engine received, as protobuf JSON, without its snapshot (which
  // every row expects to be session-1's first revision).
  json last_reading_request() const {
    json request;
    for (const auto& call : logged_calls())
      if (call["method"].get<std::string>().starts_with(kReading)) request = call["request"];
    EXPECT_EQ(request["snapshot"],
              (json{{"sessionId", "session-1"}, {"artifactRevisionId", "revision-1-1"}}));
    request.erase("snapshot");
    return request;
  }

  void move_cached_revision(std::string revision) {
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.at("session-1").artifact_revision_id = std::move(revision);
  }

  // A row: the request, and either what reached the engine or the refusal (sent is then null).
  struct Row {
    std::string_view method;
    std::string_view rest;
    std::optional<std::string_view> body;
    json sent;
    std::string refusal = {};
    // Sent as it stands, but the engine refuses it: a source index revision it never issued.
    bool unknown_source_index = false;
  };

  // Each accepted row sends exactly `sent` (and the engine answers it); each refused row ends with
  // its code before any call.
  void check_rows(std::span<const Row> rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string{row.method} + " " + std::string{row.rest});
      const std::size_t before = reading_calls();
      const auto answer = session_route(row.method, row.rest, row.body);
      if (!row.refusal.empty()) {
        EXPECT_EQ(error_of(answer), row.refusal);
        EXPECT_EQ(reading_calls(), before);
        continue;
      }
      if (row.unknown_source_index) {
        EXPECT_EQ(error_of(answer).rfind("editor_revision_conflict:", 0), 0u) << error_of(answer);
      } else {
        EXPECT_TRUE(answer) << answer.error().code;
      }
      EXPECT_EQ(reading_calls(), before + 1);
      EXPECT_EQ(last_reading_request(), row.sent);
    }
  }
};

// Protobuf JSON leaves out what is 0 or empty without presence: page 0 shows as no "page".
TEST_F(ReadingRoutes, APageSegmentIsANumberTextReadAsItStands) {
  open_eight_pages();
  const std::string invalid = "sidecar_request_invalid";
  const Row rows[] = {
      {"GET", "pages/7", {}, {{"page", 7}}},        {"GET", "pages/+7", {}, {{"page", 7}}},
      {"GET", "pages/007", {}, {{"page", 7}}},      {"GET", "pages/0", {}, json::object()},
      {"GET", "pages/-1", {}, {}, invalid},         {"GET", "pages/%37", {}, {}, invalid},
      {"GET", "pages/4294967296", {}, {}, invalid}, {"GET", "pages/", {}, {}, invalid},
      {"GET", "pages/+", {}, {}, invalid},          {"GET", "pages/++7", {}, {}, invalid},
      {"GET", "pages/7%20", {}, {}, invalid},
  };
  check_rows(rows);

  const auto answer = session_route("GET", "pages/7");
  EXPECT_EQ(json::parse(text_of(answer))["revision"], "revision-1-1") << text_of(answer);
  // The largest number text is sent; the engine judges the page.
  EXPECT_EQ(error_of(session_route("GET", "pages/4294967295")).rfind("editor_page_out_of_range", 0),
            0u);
  EXPECT_EQ(last_reading_request(), (json{{"page", 4294967295u}}));
}

TEST_F(ReadingRoutes, BatchAndSearchBodiesAreReadBeforeAnyCall) {
  open_eight_pages();
  const std::string invalid = "sidecar_request_invalid";
  const Row rows[] = {
      {"POST", "pages/batch", R"({"pages":[]})", json::object()},
      {"POST", "pages/batch", R"({"pages":[3,0,3]})", {{"pages", {3, 0, 3}}}},
      {"POST", "pages/batch", R"({"pages":[1.0]})", {}, invalid},
      {"POST", "pages/batch", R"({"pages":[-1]})", {}, invalid},
      {"POST", "pages/batch", R"({"pages":"1"})", {}, invalid},
      {"POST", "pages/batch", R"({"pages":null})", {}, invalid},
      {"POST", "pages/batch", R"([[1]])", {}, invalid},
      {"POST", "pages/batch", std::nullopt, {}, invalid},
      {"POST", "search", R"({"pages":[0,2],"query":""})", {{"pages", {0, 2}}}},
      {"POST", "search", R"({"pages":[],"query":" a b ","requestId":"x"})", {{"query", " a b "}}},
      {"POST", "search", R"({"query":"a"})", {}, invalid},
      {"POST", "search", R"({"pages":[0.5],"query":"a"})", {}, invalid},
      {"POST", "search", R"({"pages":[0],"query":7})", {}, invalid},
  };
  check_rows(rows);
}

TEST_F(ReadingRoutes, SourceAndPropertyQueriesSendExactlyWhatTheyName) {
  open_eight_pages();
  const std::string invalid = "sidecar_request_invalid";
  const Row rows[] = {
      {"GET", "pages/0/sources", {}, json::object()},
      {"GET",
       "pages/1/sources?offset=10&limit=50&revision=abc&other=x",
       {},
       {{"page", 1}, {"offset", 10}, {"limit", 50}, {"sourceRevision", "abc"}},
       {},
       true},
      {"GET",
       "pages/0/sources?limit=0&revision=",
       {},
       {{"limit", 0}, {"sourceRevision", ""}},
       {},
       true},
      {"GET", "pages/0/sources?offset=%2B7&limit=007", {}, {{"offset", 7}, {"limit", 7}}},
      {"GET", "pages/0/sources?limit=4294967295", {}, {{"limit", 4294967295u}}},
      {"GET", "pages/0/sources?offset=", {}, {}, invalid},
      {"GET", "pages/0/sources?offset=+7", {}, {}, invalid},
      {"GET", "pages/0/sources?offset=-1", {}, {}, invalid},
      {"GET", "pages/0/sources?limit=1.5", {}, {}, invalid},
      {"GET", "pages/0/sources?limit=4294967296", {}, {}, invalid},
      {"GET", "pages/x/sources", {}, {}, invalid},
      // The source routes' "revision" is the source index's, not the expected artifact revision.
      {"GET",
       "pages/2/sources/S%201?revision=R",
       {},
       {{"page", 2}, {"sourceId", "S%201"}, {"sourceRevision", "R"}},
       {},
       true},
      {"GET",
       "pages/0/sources/S1?revision=&offset=3",
       {},
       {{"sourceId", "S1"}, {"offset", 3}},
       {},
       true},
      {"GET", "pages/0/sources/S1", {}, {}, invalid},
      {"GET", "pages/0/sources/S1?offset=3", {}, {}, invalid},
      {"GET", "pages/0/sources/S1?revision=R&offset=x", {}, {}, invalid},
      {"GET", "pages/3/properties/", {}, {{"page", 3}}},
      {"GET",
       "pages/+4/properties/u%3A1?revision=revision-1-1",
       {},
       {{"page", 4}, {"unitId", "u%3A1"}}},
      {"GET", "pages/x/properties/u1", {}, {}, invalid},
  };
  check_rows(rows);
}

// The top router sends the reading router only its six shapes; any other is refused unsent.
TEST_F(ReadingRoutes, ShapesOfNoRowAreNotFound) {
  connect();
  const base::JsonValue body = base::JsonValue::object();
  const QueryMap query;
  struct Shape {
    std::string_view method;
    std::vector<std::string_view> rest;
  };
  const Shape shapes[] = {
      {"PUT", {"pages", "1"}},
      {"get", {"pages", "1"}},
      {"GET", {"search"}},
      {"POST", {"pages", "1"}},
      {"GET", {"pages", "batch", "x"}},
      {"GET", {"Pages", "1"}},
      {"GET", {"pages"}},
      {"GET", {"pages", "1", "Sources"}},
      {"GET", {"pages", "1", "properties"}},
      {"GET", {"pages", "1", "sources", "s", "x"}},
      {"GET", {"pages", "1", "outline", "x"}},
      {"POST", {"search", ""}},
  };
  for (const Shape& shape : shapes) {
    const SessionRouteContext route{.method = shape.method,
                                    .rest = shape.rest,
                                    .session_segment = "session-1",
                                    .body = body,
                                    .query = query,
                                    .deadline = 10s,
                                    .range = {},
                                    .snapshot = {"session-1", "revision-1-1"}};
    EXPECT_EQ(error_of(route_reading_requests(*client_, route)), "sidecar_rpc_not_found")
        << shape.method << " " << shape.rest.size();
  }
  EXPECT_EQ(reading_calls(), 0u);
}

TEST_F(ReadingRoutes, RepliesUpTo4MiBArePassedOnAndOneByteMoreIsNamedAsTooLarge) {
  open_eight_pages(R"("/kelvor.sidecar.v2.ReadingService/GetPage": [)"
                   R"({"calls": 1, "replyBytes": 4194304}, {"calls": 1, "replyBytes": 4194305}])");
  const auto largest = session_route("GET", "pages/0");
  EXPECT_EQ(json::parse(text_of(largest))["revision"], "revision-1-1") << text_of(largest);
  EXPECT_EQ(error_of(session_route("GET", "pages/0")),
            "sidecar_reply_too_large:detail_limit_bytes=4194304");
  // A reading request has no request id: the failure is answered as it came, with no lookup.
  EXPECT_EQ(calls_of(kGetPage), 2u);
  EXPECT_EQ(calls_of("/kelvor.sidecar.v2.TaskService/GetOperation"), 0u);
}

TEST_F(ReadingRoutes, AReplyForARevisionTheSessionHasLeftIsStale) {
  open_eight_pages(
      R"("/kelvor.sidecar.v2.ReadingService/GetPage": [{"calls": 1, "delayMs": 600}])");
  // Another revision is recorded for the session while the read is under way.
  auto moved = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(200ms);
    move_cached_revision("revision-1-2");
  });
  EXPECT_EQ(error_of(session_route("GET", "pages/1")), "editor_response_stale");
  moved.get();
  EXPECT_EQ(last_reading_request(), (json{{"page", 1}}));

  // The same for a request that names the older revision itself; the table keeps the newer one.
  EXPECT_EQ(error_of(session_route("GET", "pages/1", R"({"expectedRevision":"revision-1-1"})")),
            "editor_response_stale");
  EXPECT_EQ(calls_of(kGetPage), 2u);
  std::shared_lock lock{client_->session_cache->lock};
  EXPECT_EQ(client_->session_cache->sessions.at("session-1").artifact_revision_id, "revision-1-2");
}

TEST_F(ReadingRoutes, AReplyFromAReplacedSidecarIsDropped) {
  open_eight_pages(
      R"("/kelvor.sidecar.v2.ReadingService/GetPages": [{"calls": 1, "delayMs": 600}])");
  auto replaced = std::async(std::launch::async, [&] {
    wait_for_call_of("/kelvor.sidecar.v2.ReadingService/GetPages");
    client_->instance_counter->fetch_add(1);
  });
  EXPECT_EQ(error_of(session_route("POST", "pages/batch", R"({"pages":[0]})")),
            "sidecar_instance_changed");
  replaced.get();
  EXPECT_EQ(reading_calls(), 1u);
  client_->instance_counter->fetch_sub(1);
}

}  // namespace
}  // namespace wendle::editor::router::reading_routes_test
