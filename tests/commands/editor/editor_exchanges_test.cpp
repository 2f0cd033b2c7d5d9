// The one-exchange helpers several editor commands share, against the real stand-in engine: the
// deadline each request reaches the engine with (read back from its call log), that a malformed id
// starts no sidecar and sends nothing, and the source-list paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>

#include "commands/editor/image_asset_reads.hpp"
#include "commands/editor/optional_content_exchange.hpp"
#include "commands/editor/page_output_pdf.hpp"
#include "commands/editor/source_paths.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/support/grpc_deadline.hpp"
#include "types/optional_content_request.hpp"

// A namespace of its own: unity batches put other test files' helpers beside these.
namespace wendle::commands::editor_exchanges_test {
namespace {

using editor::router::route_steps::open_session_route;

using namespace std::chrono_literals;
using editor::sidecar::SidecarStartSetup;
using editor::sidecar::test_support::ConnectedSidecarTest;
using nlohmann::json;

// Calls the shared exchange helpers directly and proves from the engine's call log what they sent
// and how much time they allowed. The fixture adds an opened session, a lookup of a method's last
// logged call and a deadline check built on that lookup. Where nothing may start, the helper runs
// before any connect, so an empty log is the proof; after a connect, a refusal is proved by an
// unchanged call count. The source path test needs no engine and compares the built strings or
// error codes.
constexpr std::string_view kListLayers = "/kelvor.sidecar.v2.OptionalContentService/ListLayers";
constexpr std::string_view kSetView = "/kelvor.sidecar.v2.OptionalContentService/SetView";
constexpr std::string_view kReadResource = "/kelvor.sidecar.v2.ResourceService/ReadResource";
constexpr std::string_view kGetImageInfo = "/kelvor.sidecar.v2.ResourceService/GetImageInfo";
const std::string kDigest(64, 'a');
// 16 digits and 48 more make the 64 of a SHA-256 in hex, in capitals, so the tests show that upper
// case passes the id checks.
const std::string kUpperDigest = "0123456789ABCDEF" + std::string(48, 'F');

// Turns a success into text that is no error code, so an unexpected answer fails the comparison
// with a readable message instead of reading error() on a value.
std::string error_of(const auto& result) { return result ? "(answered)" : result.error().code; }

class EditorExchanges : public ConnectedSidecarTest {
 protected:
  // Connects with `methods` scripted and opens session-1 on `document` through the router, so the
  // client knows its revision.
  void connect_with_session(const std::string& methods = {},
                            const std::string& document = editor::test_pdf::make_test_pdf(1)) {
    // The script has to be in place before the route below makes its first call, so connecting
    // comes first.
    connect(methods);
    // The stream is a temporary that closes at the end of the statement, so the whole document is
    // on disk before the route opens it.
    std::ofstream(dir_.path() / "doc.pdf", std::ios::binary) << document;
    const auto opened = open_session_route(*client_, dir_.path() / "doc.pdf");
    // A failed ASSERT returns from this helper only, not from the test that called it; the
    // caller's next assertions then fail as well.
    ASSERT_TRUE(opened) << opened.error().code;
  }

  // The last logged call of the method at `path`.
  json last_call_of(std::string_view path) const {
    json last;
    // The loop runs through the whole log and overwrites the result at each match, so the latest
    // call wins. With no match the result stays a null json.
    for (auto& call : logged_calls()) {
      if (call["method"] == path) last = std::move(call);
    }
    return last;
  }

  // Whether the last call of the method was sent with `sent`: the time it had left when the
  // engine read it is a little under `sent`, or over it by what gRPC's rounding adds.
  testing::AssertionResult sent_with(std::string_view path, std::chrono::seconds sent) const {
    // A call logged without a deadline reads as -1, which the lower bound below refuses. If the
    // method was never called, value() throws on the null json and the test fails that way.
    const std::int64_t left = last_call_of(path).value("deadlineMs", std::int64_t{-1});
    const std::int64_t sent_ms = std::chrono::milliseconds(sent).count();
    // For 15 seconds the time left must be above 10000 ms, for 120 seconds above 115000 ms, so the
    // two deadlines used here cannot be taken for each other. The 5000 ms of slack covers a slow
    // machine between sending and reading.
    if (left > sent_ms - 5000 && left <= wendle::test::grpc_deadline_ceiling_ms(sent_ms))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << path << " had " << left << " ms left";
  }

  // The sidecar as a command body borrows it.
  SidecarAccess sidecar() { return SidecarAccess{.state = *state_, .setup = setup_}; }

  SidecarStartSetup setup_ = start_setup();
};

// The first half must run before connect(): only then does an empty log show that no sidecar was
// started. The second half needs a client and so compares call counts instead.
TEST_F(EditorExchanges, AMalformedIdStartsNoSidecarAndSendsNothing) {
  // Besides the empty and the 129-character id, these hold characters that would change the
  // meaning of a URL path: a slash with dots, a query mark, a percent escape and a space.
  const std::string bad_ids[] = {"",   std::string(129, 'a'), "session-1/../x", "s?page=9", "s%2F",
                                 "s 1"};
  for (const std::string& id : bad_ids) {
    // Action, page and the absent body are those of a valid list request, so the id is the one
    // thing that can be refused.
    EXPECT_EQ(error_of(optional_content_request(sidecar(), id, "list", 0, std::nullopt)),
              "optional_content_request_invalid")
        << id;
  }
  // The entry ending in "g" is 63 digits and one letter, so its length is right and only the
  // character check can refuse it. The capital prefix shows that case is free in the digits but
  // not in the prefix.
  const std::string bad_images[] = {
      "image-local-" + kDigest.substr(1),        // 63 digits
      "image-local-" + kDigest + "a",            // one more character
      "image-local-" + kDigest.substr(1) + "g",  // not a digit
      "font-local-" + kDigest,
      "IMAGE-LOCAL-" + kDigest,
      "",
  };
  for (const std::string& id : bad_images) {
    EXPECT_EQ(error_of(read_image_asset_bytes(sidecar(), id)), "editor_image_asset_invalid") << id;
  }
  EXPECT_TRUE(logged_calls().empty());  // not even the identity call of a start

  connect();
  // Connecting may log calls of its own, so the count is taken after it and compared at the end.
  const auto before = logged_calls().size();
  // Each bad id is tried once as the output and once as the session, beside a well-formed partner,
  // so that a check missing on either argument shows.
  for (const std::string& id : bad_ids) {
    EXPECT_EQ(error_of(fetch_page_output_pdf(*client_, "session-1", id)), "page_output_id_invalid")
        << id;
    EXPECT_EQ(error_of(fetch_page_output_pdf(*client_, id, "output-1")), "page_output_id_invalid")
        << id;
  }
  for (const std::string& id : bad_images) {
    // The flag selects the form of the reply; the id has to be refused in both.
    for (bool bytes : {false, true}) {
      EXPECT_EQ(error_of(fetch_image_asset_info(*client_, id, bytes)), "editor_image_asset_invalid")
          << id;
    }
  }
  EXPECT_EQ(logged_calls().size(), before);
}

TEST_F(EditorExchanges, LayerRequestsListAndPostWithTwoMinutesAndRefuseOtherActionsUnsent) {
  // The document needs layers, since the view change below switches one of them by its id.
  connect_with_session({}, editor::test_pdf::make_layered_pdf(1));
  const auto listed = optional_content_request(sidecar(), "session-1", "list", 0, {});
  ASSERT_TRUE(listed) << listed.error().code;
  EXPECT_EQ((*listed)["viewRevision"], "session-1-view-1");
  EXPECT_TRUE(sent_with(kListLayers, std::chrono::seconds(120)));

  types::OptionalContentRequest view;
  // Both expected revisions must match the engine's current state: the view revision is the one
  // the listing just returned, and the accepted change moves it on to session-1-view-2.
  view.expected_revision = "revision-1-1";
  view.expected_view_revision = "session-1-view-1";
  view.states = std::map<std::string, bool>{{"layer-2", true}};
  view.page = 0;
  const auto changed = optional_content_request(sidecar(), "session-1", "view", 0, view);
  ASSERT_TRUE(changed) << changed.error().code;
  EXPECT_EQ((*changed)["viewRevision"], "session-1-view-2");
  EXPECT_EQ((*changed)["visibility"]["target-0-2"], true);
  EXPECT_TRUE(sent_with(kSetView, std::chrono::seconds(120)));

  const auto before = logged_calls().size();
  // Session, page and body are well formed, so the action alone decides. "List" shows that the
  // match is case-sensitive, and the count below that the refusal happens before sending.
  for (std::string_view action : {"delete", "List", "view/../x", ""}) {
    EXPECT_EQ(error_of(optional_content_request(sidecar(), "session-1", action, 0, view)),
              "optional_content_request_invalid")
        << action;
  }
  EXPECT_EQ(logged_calls().size(), before);
}

TEST_F(EditorExchanges, ImageAssetsTakeDigitsOfEitherCaseAndFifteenSeconds) {
  // The scripted reply names an asset other than the requested one, so the info checked below can
  // only have come from the engine's reply.
  connect(R"("/kelvor.sidecar.v2.ResourceService/GetImageInfo": [{"calls": 1, "reply":
      {"assetId": "image-local-x", "width": 2, "height": 3}}])");
  // The file is stored under the lower-case digest while the request uses capitals. Getting its
  // bytes back shows that the lookup ignores case, and the logged request that the id is still
  // sent as it was written.
  std::string lower = kUpperDigest;
  std::ranges::transform(lower, lower.begin(), [](char c) { return std::tolower(c); });
  // An ofstream does not create missing folders; without this the write would fail silently and
  // the read below would find nothing.
  std::filesystem::create_directories(dir_.path() / "images");
  std::ofstream(dir_.path() / "images" / (lower + ".png"), std::ios::binary) << "png bytes";

  const std::string id = "image-local-" + kUpperDigest;
  const auto bytes = read_image_asset_bytes(sidecar(), id);
  ASSERT_TRUE(bytes) << bytes.error().code;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "png bytes");
  EXPECT_EQ(last_call_of(kReadResource)["request"]["image"]["assetId"], id);
  EXPECT_TRUE(sent_with(kReadResource, std::chrono::seconds(15)));

  const auto info = fetch_image_asset_info(*client_, id, false);
  ASSERT_TRUE(info) << info.error().code;
  // The keys come out sorted, height before width although the script has them the other way
  // round, because nlohmann::json keeps object keys in order. The text comparison depends on that.
  EXPECT_EQ(std::get<editor::router::JsonReply>(*info).text,
            R"({"assetId":"image-local-x","height":3,"width":2})");
  EXPECT_EQ(last_call_of(kGetImageInfo)["request"]["assetId"], id);
  EXPECT_TRUE(sent_with(kGetImageInfo, std::chrono::seconds(15)));
}

TEST_F(EditorExchanges, APageOutputIsReadAsBytesWithTwoMinutes) {
  // The scripted size, 4096, is what the length check below compares with, so the test does not
  // depend on the size of a rendered page.
  connect_with_session(
      R"("/kelvor.sidecar.v2.ResourceService/ReadResource": [{"resourceBytes": 4096}])");
  const auto pdf = fetch_page_output_pdf(*client_, "session-1", "output-1");
  ASSERT_TRUE(pdf) << pdf.error().code;
  EXPECT_EQ(pdf->size(), 4096u);
  EXPECT_EQ(last_call_of(kReadResource)["request"]["pageOutput"]["outputId"], "output-1");
  EXPECT_TRUE(sent_with(kReadResource, std::chrono::seconds(120)));
}

TEST(EditorSourcePaths, SourcePathsAreBuiltOnlyFromCheckedParts) {
  // The digest is in capitals and is expected unchanged in the paths: the builder checks the
  // digits but does not fold their case.
  const std::string revision = kUpperDigest;
  const std::string source(64, '0');
  struct Row {
    const char* label;
    base::Result<std::string> path;
    std::string expected;
  };
  // The table calls the builders while it is being filled. Offset 0 may go without a revision,
  // offset 50 may not. The page 18446744073709551615 is the largest 64-bit unsigned value and must
  // be printed in full. "../" plus 61 digits has the right length of 64, so only its characters
  // can be refused.
  const Row rows[] = {
      {"first page", source_inventory_path("session-1", 3, 0, std::nullopt),
       "/v1/editor/sessions/session-1/pages/3/sources?offset=0&limit=50"},
      {"later page", source_inventory_path("s_1", 0, 50, revision),
       "/v1/editor/sessions/s_1/pages/0/sources?offset=50&limit=50&revision=" + revision},
      {"later page without revision", source_inventory_path("session-1", 3, 50, std::nullopt),
       "source_inventory_query_invalid"},
      {"short revision", source_inventory_path("session-1", 3, 0, revision.substr(1)),
       "source_inventory_query_invalid"},
      {"revision not hex", source_inventory_path("session-1", 3, 0, std::string(64, 'g')),
       "source_inventory_query_invalid"},
      {"session with slash", source_inventory_path("a/b", 3, 0, std::nullopt),
       "source_inventory_query_invalid"},
      {"session too long", source_inventory_path(std::string(129, 's'), 3, 0, std::nullopt),
       "source_inventory_query_invalid"},
      {"detail", source_detail_path("session-1", 18446744073709551615u, source, revision, 7),
       "/v1/editor/sessions/session-1/pages/18446744073709551615/sources/" + source +
           "?revision=" + revision + "&offset=7"},
      {"detail, source not hex",
       source_detail_path("session-1", 1, "../" + source.substr(3), revision, 0),
       "source_inventory_query_invalid"},
      {"detail, revision missing", source_detail_path("session-1", 1, source, "", 0),
       "source_inventory_query_invalid"},
      {"detail, bad session", source_detail_path("", 1, source, revision, 0),
       "source_inventory_query_invalid"},
  };
  for (const Row& row : rows) {
    // One column serves both outcomes, since an error code cannot be mistaken for a path that
    // starts with a slash.
    EXPECT_EQ(row.path ? *row.path : row.path.error().code, row.expected) << row.label;
  }
}

}  // namespace
}  // namespace wendle::commands::editor_exchanges_test
