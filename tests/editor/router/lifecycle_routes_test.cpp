// The requests the top router serves itself with one call each: health, shutdown, opening a file
// and a blank session; through route_sidecar_request against the real stand-in engine.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/route_body.hpp"
#include "tests/support/pdf_of_objects.hpp"

namespace wendle::editor::router::lifecycle_routes_test {
namespace {

using route_answer_text::error_of;
using route_answer_text::text_of;

using namespace std::chrono_literals;
using sidecar::test_support::ConnectedSidecarTest;

constexpr std::string_view kGetInfo = "/kelvor.sidecar.v2.LifecycleService/GetInfo";
constexpr std::string_view kShutdown = "/kelvor.sidecar.v2.LifecycleService/Shutdown";
constexpr std::string_view kOpenSession = "/kelvor.sidecar.v2.SessionService/OpenSession";
constexpr std::string_view kCreateBlank = "/kelvor.sidecar.v2.SessionService/CreateBlank";
constexpr std::string_view kGetSession = "/kelvor.sidecar.v2.SessionService/GetSession";

// A well-formed PDF of two pages, cross-reference table included, so that any reader counts two.
std::string two_page_pdf() {
  return test::pdf_of_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
  });
}

class LifecycleRoutes : public ConnectedSidecarTest {
 protected:
  RouteAnswer route(std::string_view method, std::string_view path,
                    std::optional<std::string_view> body = std::nullopt,
                    std::chrono::nanoseconds deadline = 10s) {
    return route_with(*client_, method, path, body, deadline);
  }

  static RouteAnswer route_with(const sidecar::SidecarClient& client, std::string_view method,
                                std::string_view path, std::optional<std::string_view> body,
                                std::chrono::nanoseconds deadline = 10s) {
    const auto value = route_steps::route_body(body);
    return route_sidecar_request({.client = client,
                                  .method = method,
                                  .path = path,
                                  .body = route_steps::body_of(value),
                                  .deadline = deadline});
  }

  // The time the last call of `path` had left when it arrived.
  int last_deadline_ms(std::string_view path) const {
    int left = -1;
    for (const auto& call : logged_calls())
      if (call["method"] == path) left = call["deadlineMs"].get<int>();
    return left;
  }

  bool cached(const std::string& session_id) const {
    std::shared_lock lock{client_->session_cache->lock};
    return client_->session_cache->sessions.contains(session_id);
  }
};

TEST_F(LifecycleRoutes, OpeningAFileAnswersItsSessionAndLeavesItInTheSessionTable) {
  connect();
  const std::string pdf = two_page_pdf();
  std::ofstream(dir_.path() / "two.pdf", std::ios::binary) << pdf;
  const std::string body = nlohmann::json{{"pdfPath", (dir_.path() / "two.pdf").string()}}.dump();

  auto opened = route("POST", "/v1/editor/sessions", body);
  EXPECT_EQ(text_of(opened),
            R"({"artifactRevisionId":"revision-1-1","documentId":"document-1","fileSize":)" +
                std::to_string(pdf.size()) + R"(,"pageCount":2,"sessionId":"session-1"})");
  EXPECT_TRUE(cached("session-1"));
  // The session's snapshot comes from the table: whatever the page route answers, it asks the
  // sidecar for no summary first.
  (void)route("GET", "/v1/editor/sessions/session-1/pages/0");
  EXPECT_EQ(calls_of(kGetSession), 0u);

  // Each request has its own request id, so the same file opens as a second session.
  EXPECT_NE(text_of(route("POST", "/v1/editor/sessions", body)).find(R"("sessionId":"session-2")"),
            std::string::npos);
}

TEST_F(LifecycleRoutes, OpeningNeedsAPdfPathStringAndPassesEvenAnEmptyOneOn) {
  connect();
  for (std::optional<std::string_view> body :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"{}"},
        std::optional<std::string_view>{R"({"pdfPath":7})"},
        std::optional<std::string_view>{R"({"pdfPath":null})"},
        std::optional<std::string_view>{R"(["pdfPath"])"}}) {
    EXPECT_EQ(error_of(route("POST", "/v1/editor/sessions", body)), "sidecar_request_invalid")
        << body.value_or("(no body)");
  }
  EXPECT_EQ(calls_of(kOpenSession), 0u);

  // The route does not judge the path; the sidecar refuses it with its own detail.
  EXPECT_EQ(error_of(route("POST", "/v1/editor/sessions", R"({"pdfPath":""})")).rfind("editor_", 0),
            0u);
  EXPECT_EQ(calls_of(kOpenSession), 1u);
}

TEST_F(LifecycleRoutes, HealthAndShutdownKeepTheirOwnDeadlinesWhateverTheRequestAllows) {
  connect(R"("/kelvor.sidecar.v2.LifecycleService/Shutdown": [{"reply": {"accepted": false}}])");
  auto health = route("GET", "/v1/health", std::nullopt, 1h);
  EXPECT_EQ(text_of(health).rfind(R"({"instanceId":")" + client_->instance_id +
                                      R"(","protocolVersion":"2.0","serviceVersion":)",
                                  0),
            0u)
      << text_of(health);
  EXPECT_EQ(text_of(health).substr(text_of(health).size() - 15), R"(,"status":"ok"})");
  EXPECT_GT(last_deadline_ms(kGetInfo), 2000);
  EXPECT_LE(last_deadline_ms(kGetInfo), 3100);

  // A refusal changes nothing in the answer.
  EXPECT_EQ(text_of(route("POST", "/v1/shutdown", "[1]", 1h)), R"({"status":"stopping"})");
  EXPECT_GT(last_deadline_ms(kShutdown), 1000);
  EXPECT_LE(last_deadline_ms(kShutdown), 2100);
}

// The client below believes it was made for "scripted-instance" (the engine's own id is random),
// so that each scripted reply can differ from a good one in exactly one point.
TEST_F(LifecycleRoutes, HealthRefusesEveryReplyThatIsNotTheClientsReadySidecar) {
  const nlohmann::json good = {
      {"protocolVersion", "2.0"}, {"instanceId", "scripted-instance"}, {"serviceVersion", ""},
      {"transport", "grpc"},      {"apiPackage", "kelvor.sidecar.v2"}, {"ready", true}};
  struct Case {
    std::string_view field;
    nlohmann::json value;
  };
  const Case mismatches[] = {
      {"instanceId", "scripted-instancf"}, {"ready", false},
      {"protocolVersion", "2.0.0"},        {"transport", "GRPC"},
      {"apiPackage", "kelvor.sidecar.v1"},
  };
  // The first entry serves the start's own identity call.
  nlohmann::json entries = nlohmann::json::array({{{"calls", 1}}});
  entries.push_back({{"calls", 1}, {"reply", good}});
  for (const Case& c : mismatches) {
    nlohmann::json reply = good;
    reply[std::string{c.field}] = c.value;
    entries.push_back({{"calls", 1}, {"reply", reply}});
  }
  connect("\"" + std::string{kGetInfo} + "\": " + entries.dump());
  sidecar::SidecarClient client = *client_;
  client.instance_id = "scripted-instance";

  EXPECT_EQ(text_of(route_with(client, "GET", "/v1/health", std::nullopt)),
            R"({"instanceId":"scripted-instance","protocolVersion":"2.0","serviceVersion":"",)"
            R"("status":"ok"})");
  for (const Case& c : mismatches) {
    EXPECT_EQ(error_of(route_with(client, "GET", "/v1/health", std::nullopt)),
              "sidecar_health_identity_mismatch")
        << c.field;
  }
}

TEST_F(LifecycleRoutes, BlankSessionsIgnoreTheBodyAndPassTheSessionTablesRefusalOn) {
  const std::string summary =
      R"({"sessionId": "session-7", "documentId": "document-7", "artifactRevisionId": "r-7-2",)"
      R"( "pageCount": 1, "fileSize": "612", "modelRevision": "2"})";
  const std::string older =
      R"({"sessionId": "session-7", "documentId": "document-7", "artifactRevisionId": "r-7-1",)"
      R"( "pageCount": 1, "fileSize": "600", "modelRevision": "1"})";
  connect("\"" + std::string{kCreateBlank} + R"(": [{"calls": 1, "reply": )" + summary +
          R"(}, {"calls": 1, "reply": )" + older + "}]");

  EXPECT_EQ(text_of(route("POST", "/v1/editor/sessions/blank", R"({"pdfPath":7})")),
            R"({"artifactRevisionId":"r-7-2","documentId":"document-7","fileSize":612,)"
            R"("pageCount":1,"sessionId":"session-7"})");
  // An answer older than what the table holds for the session is refused and not stored.
  EXPECT_EQ(error_of(route("POST", "/v1/editor/sessions/blank")), "editor_response_stale");
  std::shared_lock lock{client_->session_cache->lock};
  EXPECT_EQ(client_->session_cache->sessions.at("session-7").artifact_revision_id, "r-7-2");
  EXPECT_EQ(calls_of(kCreateBlank), 2u);
}

TEST_F(LifecycleRoutes, AnOpeningWhoseReplyIsLostOrOutlivesItsSidecarFails) {
  connect(R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "noReply": true,)"
          R"( "documentBytes": 100},)"
          R"( {"calls": 1, "delayMs": 600, "documentBytes": 100}])");
  const std::string body = nlohmann::json{{"pdfPath", (dir_.path() / "x.pdf").string()}}.dump();
  EXPECT_EQ(error_of(route("POST", "/v1/editor/sessions", body)),
            "sidecar_transport_outcome_unknown");

  auto replaced = std::async(std::launch::async, [&] {
    wait_for_call_of(kOpenSession, 2);
    client_->instance_counter->fetch_add(1);
  });
  EXPECT_EQ(error_of(route("POST", "/v1/editor/sessions", body)), "sidecar_instance_changed");
  replaced.get();
  client_->instance_counter->fetch_sub(1);
  EXPECT_EQ(calls_of(kOpenSession), 2u);
  // Neither call was sent again, and the session the engine made is in no table.
  EXPECT_TRUE(client_->session_cache->sessions.empty());
}

}  // namespace
}  // namespace wendle::editor::router::lifecycle_routes_test
