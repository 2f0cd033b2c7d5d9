// The top router: what it reads from a request before any route runs, the order of its refusals,
// the snapshot of session requests, the JSON ending and the byte routes; against the real
// stand-in engine wherever a call could go out.
#include "editor/router/route_sidecar_request.hpp"

#include <gtest/gtest.h>

#include "base/json_text_reader.hpp"
#include "base/json_writer.hpp"
#include "base/sha256.hpp"
#include "editor/router/parsed_route_request.hpp"
#include "editor/router/pending_route.hpp"
#include "editor/router/route_completion.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/route_body.hpp"

namespace wendle::editor::router::route_sidecar_request_test {
namespace {

using route_answer_text::error_of;
using route_steps::body_of;
using route_steps::route_body;

using namespace std::chrono_literals;
using sidecar::test_support::ConnectedSidecarTest;

// Calls in the sidecar's log are counted under this full method name, which shows when the router
// asked for a session's snapshot.
constexpr std::string_view kGetSession = "/kelvor.sidecar.v2.SessionService/GetSession";

// A client of sidecar instance 1 that is never connected: enough for everything the router does
// before its first call.
sidecar::SidecarClient offline_client() {
  sidecar::SidecarClient client;
  // The client counts as current while its instance_number equals this shared counter. Tests make
  // it stale by adding one to the counter, which leaves the client's own number at 1.
  client.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(1);
  client.instance_number = 1;
  client.session_cache = std::make_shared<sidecar::SessionRevisionCache>();
  return client;
}

// For example, 3 gives "[[[]]]". The count must not be negative, because std::string would take it
// as a huge size and throw.
std::string nested_arrays(int levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(RouteRequestParsing, BodiesNest128LevelsAndAnAbsentBodyIsAnEmptyObject) {
  const auto client = offline_client();
  auto parse = [&](const base::JsonValue* body) {
    return parse_route_request({.client = client, .method = "POST", .path = "/v1/x", .body = body});
  };
  // JsonValue::parse builds both bodies before the router sees them, so the refusal at 129 levels
  // comes from parse_route_request itself.
  const auto deepest = base::JsonValue::parse(nested_arrays(128));
  const auto too_deep = base::JsonValue::parse(nested_arrays(129));
  EXPECT_TRUE(parse(&deepest));
  EXPECT_EQ(parse(&too_deep).error().code, "sidecar_request_invalid");
  // Depth is what counts, not the number of values: scalars beside and inside the arrays add no
  // refusal, and this body is only three arrays deep.
  const base::JsonValue nested_scalars = {1, {2, {3, "x"}}, true};
  EXPECT_TRUE(parse(&nested_scalars));
  EXPECT_EQ(parse(nullptr)->body, base::JsonValue::object());
}

// The body is the command's own value, read where it is: nothing a text would change about it
// (here the kind of a whole number written from a signed integer, which a text reads back as
// unsigned) is changed.
TEST(RouteRequestParsing, TheBodyIsTheCommandsOwnValueNotATextReadAgain) {
  const auto client = offline_client();
  const base::JsonValue body = {{"page", std::int64_t{3}}};
  auto parsed =
      parse_route_request({.client = client, .method = "POST", .path = "/v1/x", .body = &body});
  ASSERT_TRUE(parsed);
  // Equal addresses mean that the parsed request refers to the caller's body instead of holding a
  // copy, so the body must outlive the parsed request.
  EXPECT_EQ(&parsed->body, &body);
  EXPECT_EQ(parsed->body["page"].type(), base::JsonValue::value_t::number_integer);
  EXPECT_EQ(base::parse_json_value(base::write_json(body))->at("page").type(),
            base::JsonValue::value_t::number_unsigned);
}

TEST(RouteRequestParsing, RefusalsComeInOrderInstanceBodyPathRange) {
  auto client = offline_client();
  const auto too_deep = base::JsonValue::parse(nested_arrays(129));
  const auto empty = base::JsonValue::object();
  struct Case {
    const base::JsonValue* body;
    std::string_view path;
    std::optional<std::string_view> range;
    std::string code;
  };
  // Each row mends the fault that the row above was refused for: first the body that is too deep,
  // then the path without its leading slash, then the range whose end lies before its start. The
  // empty code of the last row stands for success.
  const Case cases[] = {
      {&too_deep, "v1/health", "bytes=5-2", "sidecar_request_invalid"},
      {&empty, "v1/health", "bytes=5-2", "sidecar_request_invalid"},
      {&empty, "/v1/health", "bytes=5-2", "sidecar_range_invalid"},
      {nullptr, "/v1/health", "bytes=2-5", ""},
  };
  for (const Case& c : cases) {
    auto parsed = parse_route_request(
        {.client = client, .method = "GET", .path = c.path, .body = c.body, .range = c.range});
    EXPECT_EQ(parsed ? "" : parsed.error().code, c.code) << c.path;
  }
  // The query is split from the path, and a repeated name keeps its last value, here "b". The
  // range 2-5 is inclusive, so it is held as start 2 and length 4.
  auto parsed = parse_route_request({.client = client,
                                     .method = "GET",
                                     .path = "/v1/x?revision=a&revision=b",
                                     .range = "bytes=2-5"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->query, (QueryMap{{"revision", "b"}}));
  EXPECT_EQ(parsed->range, (router::ByteRange{2, 4}));

  // The counter is now 2 while the client's number is still 1. The body is too deep as well, so
  // getting the instance code shows that this check comes before the one on the body.
  client.instance_counter->fetch_add(1);
  EXPECT_EQ(error_of(route_sidecar_request(
                {.client = client, .method = "GET", .path = "/v1/health", .body = &too_deep})),
            "sidecar_instance_changed");
}

TEST(RouteCompletion, TheJsonEndingChecksTheInstanceAndWritesCompactSortedText) {
  auto client = offline_client();
  // The input has "status" before "b" and the output has them the other way round, so the text
  // depends on the names and not on the order in which a handler added them.
  auto answer = finish_json_route(client, base::JsonValue::parse(R"({"status":"ok","b":[1,2.5]})"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(std::get<JsonReply>(*answer).text, R"({"b":[1,2.5],"status":"ok"})");
  // The byte ff cannot occur in UTF-8, so this value cannot be written as JSON text; the ending
  // turns that into an error code instead of letting an exception out.
  EXPECT_EQ(error_of(finish_json_route(client, base::JsonValue{{"name", "\xff"}})),
            "sidecar_response_invalid");

  // Stands for a sidecar that was replaced while a handler was at work: even a good value is then
  // refused, because it came from the earlier instance.
  client.instance_counter->fetch_add(1);
  EXPECT_EQ(error_of(finish_json_route(client, base::JsonValue::object())),
            "sidecar_instance_changed");
  // A handler's own failure is passed on as it is, without the second check.
  EXPECT_EQ(error_of(finish_json_route(client, base::fail("editor_session_not_found"))),
            "editor_session_not_found");
}

TEST(PendingRoute, TheThreeFormsKeepWhatTheyAreGivenAndSendNothingBeforeRun) {
  const auto client = offline_client();
  const auto plain = box_route_request(client, "POST", "/v1/a", base::JsonValue::object(), 120s);
  // The odd 5ns would be lost if the deadline were rounded to a coarser unit on its way into the
  // request.
  const auto ranged =
      box_route_request_with_range(client, "POST", "/v1/b", std::nullopt, "bytes=0-", 180s + 5ns);
  // This form takes no deadline argument; the request below shows 15s instead.
  const auto fixed =
      box_route_request_fixed_deadline(client, "POST", "/v1/c", base::JsonValue::parse("[1,2]"));
  EXPECT_EQ(plain.request().path, "/v1/a");
  // The body is a pointer, so null can mean that none was given, as in the ranged form, which
  // differs from an empty object. The value passed in was a temporary that ended with its
  // statement, so the pointer must lead to one that the pending route keeps itself. The ASSERT
  // guards the dereference that follows.
  ASSERT_NE(plain.request().body, nullptr);
  EXPECT_EQ(*plain.request().body, base::JsonValue::object());
  EXPECT_EQ(plain.request().range, std::nullopt);
  EXPECT_EQ(plain.request().deadline, 120s);
  EXPECT_EQ(ranged.request().body, nullptr);
  ASSERT_NE(fixed.request().body, nullptr);
  EXPECT_EQ(*fixed.request().body, base::JsonValue::parse("[1,2]"));
  EXPECT_EQ(ranged.request().range, "bytes=0-");
  EXPECT_EQ(ranged.request().deadline, 180s + 5ns);
  EXPECT_EQ(fixed.request().method, "POST");
  EXPECT_EQ(fixed.request().range, std::nullopt);
  EXPECT_EQ(fixed.request().deadline, 15s);
}

class RouteSidecarRequest : public ConnectedSidecarTest {
 protected:
  // Sends one request through the router with the connected client, taking the body as JSON text.
  // The ten-second deadline is the same for every request made this way.
  RouteAnswer route(std::string_view method, std::string_view path,
                    std::optional<std::string_view> body = std::nullopt,
                    std::optional<std::string_view> range = std::nullopt) {
    // The request carries only a pointer to the body, so the value is held in a local that lives
    // until the router has returned.
    const auto value = route_body(body);
    return route_sidecar_request({.client = *client_,
                                  .method = method,
                                  .path = path,
                                  .body = body_of(value),
                                  .range = range,
                                  .deadline = 10s});
  }

  // Plants a revision for a session directly in the client's cache, so that a route can find it
  // without asking the sidecar. An entry already there for the same session is replaced.
  void cache(const std::string& session_id, std::string revision) {
    protocol::v2::SessionSummary summary;
    summary.session_id = session_id;
    summary.artifact_revision_id = std::move(revision);
    // The summary is complete before the lock is taken, and the map is changed only while it is
    // held, since the client's own code may use the same cache.
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.insert_or_assign(session_id, summary);
  }
};

// Every request below ends before its route would call the sidecar, except the uncached session,
// whose snapshot is asked for first and whose failure is the answer.
TEST_F(RouteSidecarRequest, RequestsEndWithTheirCodesAndCallOnlyWhereTheyMay) {
  connect();
  cache("session-9", "revision-9-1");
  // Taken after connect(), so calls made while connecting do not count towards the total checked
  // at the end.
  const std::size_t calls_before = logged_calls().size();
  // The rows of the table hold views, so this text needs a name and must outlive them.
  const std::string too_deep = nested_arrays(129);
  // session_calls is the number of GetSession calls that this row alone may add.
  struct Case {
    std::string_view method;
    std::string_view path;
    std::optional<std::string_view> body;
    std::optional<std::string_view> range;
    std::string code;
    std::size_t session_calls;
  };
  // An empty revision in the body or the query is refused, not treated as absent, even though
  // session-9 has a cached one. A bad range is refused for /v1/health too, which serves no bytes,
  // so the range is checked whatever the route. For missing-1 the failed look-up hides the unknown
  // path: its code is that of the session, not sidecar_rpc_not_found.
  const Case cases[] = {
      {"GET", "/v1/health/", std::nullopt, std::nullopt, "sidecar_rpc_not_found", 0},
      {"GET", "v1/health", std::nullopt, std::nullopt, "sidecar_request_invalid", 0},
      {"GET", "/v1/editor/sessions/session-9/pages/0", too_deep, std::nullopt,
       "sidecar_request_invalid", 0},
      {"POST", "/v1/editor/sessions/session-9/text/commit", R"({"expectedRevision":""})",
       std::nullopt, "editor_revision_invalid", 0},
      {"GET", "/v1/editor/sessions/session-9/optional-content/pdf?revision=", std::nullopt,
       std::nullopt, "editor_revision_invalid", 0},
      {"GET", "/v1/editor/fonts/font-local-1/bytes", std::nullopt, "bytes=5-2",
       "sidecar_range_invalid", 0},
      {"GET", "/v1/health", std::nullopt, "bytes=5-2", "sidecar_range_invalid", 0},
      {"POST", "/v1/editor/sessions", R"({"pdfPath":7})", std::nullopt, "sidecar_request_invalid",
       0},
      {"PUT", "/v1/editor/sessions/session-9/pages/0", std::nullopt, std::nullopt,
       "sidecar_rpc_not_found", 0},
      {"GET", "/v1/editor/sessions/missing-1/unknown", std::nullopt, std::nullopt,
       "editor_session_not_found", 1},
      // A revision the request names itself needs no look-up, even for an unknown session.
      {"GET", "/v1/editor/sessions/missing-2/pages/x", R"({"expectedRevision":"r"})", std::nullopt,
       "sidecar_request_invalid", 0},
  };
  // A running sum of the calls allowed so far. Comparing it after each row ties an unexpected
  // look-up to the request that made it.
  std::size_t session_calls = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(route(c.method, c.path, c.body, c.range)), c.code)
        << c.method << " " << c.path;
    session_calls += c.session_calls;
    EXPECT_EQ(calls_of(kGetSession), session_calls) << c.method << " " << c.path;
  }
  // The whole log has grown by the look-ups alone, so no row reached a call of any other kind
  // either.
  EXPECT_EQ(logged_calls().size(), calls_before + session_calls);
}

TEST_F(RouteSidecarRequest, ASessionsSnapshotIsAskedForOnlyWhenNeitherGivenNorCached) {
  connect();
  // Opening the session here leaves the router's cache without its revision, as the first GET
  // below still has to ask for it.
  const auto session = open_session();
  const std::string pages = "/v1/editor/sessions/" + session.session_id + "/pages/0";
  EXPECT_EQ(error_of(route("GET", pages)), "(answered)");
  EXPECT_EQ(calls_of(kGetSession), 1u);
  // The first GET left the snapshot in the cache, so the same request is answered again and the
  // count stays at 1.
  EXPECT_EQ(error_of(route("GET", pages)), "(answered)");
  EXPECT_EQ(calls_of(kGetSession), 1u);

  // A cached revision does not help a stale client: the instance is checked first, and the request
  // that was just answered is now refused.
  client_->instance_counter->fetch_add(1);
  EXPECT_EQ(error_of(route("GET", pages)), "sidecar_instance_changed");
  // Puts the shared counter back, so the client is current again for whatever the fixture does
  // after the test body.
  client_->instance_counter->fetch_sub(1);
}

TEST_F(RouteSidecarRequest, LibraryFontBytesAreReadInTheRequestedRange) {
  connect();
  // Each character is the hexadecimal digit of its own offset, so a wrong start or length shows at
  // once in the bytes returned.
  const std::string font = "0123456789abcdef";
  std::filesystem::create_directories(dir_.path() / "fonts");
  // The digest of the content is both the file's name and the last part of the asset id, so the
  // three must agree for the font to be found.
  const std::string digest = base::sha256_hex(font);
  // The stream is a temporary: it is closed and flushed at the end of this statement, before the
  // router reads the file. Binary mode keeps the bytes exactly as given.
  std::ofstream(dir_.path() / "fonts" / (digest + ".ttf"), std::ios::binary) << font;
  const std::string path = "/v1/editor/fonts/font-local-" + digest + "/bytes";

  auto part = route("GET", path, std::nullopt, "bytes=2-5");
  ASSERT_TRUE(part) << part.error().code;
  // A reference into part, which must therefore stay alive while the bytes are read. Offsets 2 to
  // 5 are both included, which makes four bytes.
  const auto& bytes = std::get<ByteReply>(*part);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2345");
  // The same path through a pending route, which does its work in run(). With no range given, all
  // 16 bytes come back.
  auto whole = box_route_request(*client_, "GET", path, std::nullopt, 10s).run();
  ASSERT_TRUE(whole) << whole.error().code;
  EXPECT_EQ(std::get<ByteReply>(*whole).size(), font.size());
  // The digest exists only as a font, so asking for it under an image id finds nothing. The
  // expected text holds the error's code and, after the colon, the detail naming the field at
  // fault.
  EXPECT_EQ(error_of(route("GET", "/v1/editor/images/image-local-" + digest + "/bytes")),
            "editor_asset_not_found:field=asset_id");
}

}  // namespace
}  // namespace wendle::editor::router::route_sidecar_request_test
