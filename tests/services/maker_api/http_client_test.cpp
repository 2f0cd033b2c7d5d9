// The maker API client against the real stand-in maker server on loopback.
#include "services/maker_api/http_client.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "maker_standin.hpp"

namespace wendle::services::maker_api {
namespace http_client_test {

using namespace std::chrono_literals;
using nlohmann::json;
using test::MakerStandin;

// gtest's ASSERT macros need a function returning void, so a failed start is recorded with EXPECT
// and handed on as null. Callers assert the pointer before using it.
std::unique_ptr<MakerStandin> start_maker(test::MakerStandinOptions options = {}) {
  auto maker = MakerStandin::start(std::move(options));
  EXPECT_TRUE(maker) << maker.error().code;
  return maker ? std::move(*maker) : nullptr;
}

// Callers name only the settings their test is about, and the designated initializers leave the
// others at their defaults.
std::shared_ptr<const HttpClient> client_with(HttpClientSettings settings = {}) {
  auto client = make_http_client(std::move(settings));
  EXPECT_TRUE(client) << client.error().code;
  return client ? *client : nullptr;
}

// A loopback port nothing listens on.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets the kernel pick a free one at bind, and getsockname then reports which.
  // As the socket never listens and is closed again, a connection to that port is refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port is stored in network byte order. Without the conversion, 8080 (0x1F90) would read as
  // 36895 (0x901F) on a little-endian machine.
  return ntohs(address.sin_port);
}

// Lets a request read the body of any answer, including errors that would otherwise end as
// status_only.
bool any_status(int) { return true; }

TEST(MakerHttpClient, ReadsTheBodyOnlyOfTheStatusesTheRequestWants) {
  auto maker = start_maker();
  ASSERT_TRUE(maker);
  ASSERT_TRUE(maker->script({{"/ok", {{{"status", 200}, {"body", R"({"code":0})"}}}},
                             {"/empty", {{{"status", 204}}}},
                             {"/missing", {{{"status", 404}, {"body", "pending"}}}},
                             {"/failing", {{{"status", 500}, {"body", "down"}}}}}));
  struct Case {
    const char* path;
    bool (*reads_body)(int);
    HttpOutcome outcome;
    int status;
    const char* body;
  };
  // The predicate gets the status and decides whether the body is read. The 404 is not wanted, so
  // its text "pending" is dropped and the outcome is status_only; the 500 is wanted and counts as
  // complete. A 204 is complete with an empty body.
  const Case cases[] = {
      {"/ok", is_success_status, HttpOutcome::complete, 200, R"({"code":0})"},
      {"/empty", is_success_status, HttpOutcome::complete, 204, ""},
      {"/missing", is_success_status, HttpOutcome::status_only, 404, ""},
      {"/failing", any_status, HttpOutcome::complete, 500, "down"},
  };
  auto client = client_with();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto reply = client->send({.url = maker->origin() + c.path, .reads_body = c.reads_body});
    EXPECT_EQ(reply.outcome, c.outcome) << reply.detail;
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
  }
}

TEST(MakerHttpClient, SendsTheCallersHeadersAndBodyAndNothingOfItsOwn) {
  auto maker = start_maker();
  ASSERT_TRUE(maker);
  auto reply = client_with()->send({.method = "POST",
                                    .url = maker->origin() + "/api/tracking/events/batch",
                                    .headers = {{"Authorization", "token-1"}},
                                    .body = R"({"events":[{"eventId":"e-1"}]})",
                                    .content_type = "application/json"});
  ASSERT_EQ(reply.outcome, HttpOutcome::complete) << reply.detail;
  EXPECT_EQ(json::parse(reply.body)["data"]["acceptedEventIds"], json({"e-1"}));

  auto log = maker->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["body"], R"({"events":[{"eventId":"e-1"}]})");
  EXPECT_EQ(MakerStandin::header_of(log[0], "Authorization"), "token-1");
  EXPECT_EQ(MakerStandin::header_of(log[0], "Content-Type"), "application/json");
  // None of these was set by the caller, so each must be missing from the log, not merely empty.
  for (const char* unwanted : {"Accept", "User-Agent", "Expect", "bundle"}) {
    EXPECT_EQ(MakerStandin::header_of(log[0], unwanted), std::nullopt) << unwanted;
  }
}

TEST(MakerHttpClient, APostWithoutABodySaysItsLengthIsZeroAndNamesNoContentType) {
  auto maker = start_maker();
  ASSERT_TRUE(maker);
  ASSERT_TRUE(maker->script({{"/check", {{{"body", "{}"}}}}}));
  const auto started = std::chrono::steady_clock::now();
  auto reply = client_with()->send({.method = "POST", .url = maker->origin() + "/check"});
  ASSERT_EQ(reply.outcome, HttpOutcome::complete) << reply.detail;
  // Without the length the server would wait for a body until it gave up.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  auto log = maker->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["body"], "");
  EXPECT_EQ(MakerStandin::header_of(log[0], "Content-Length"), "0");
  EXPECT_EQ(MakerStandin::header_of(log[0], "Content-Type"), std::nullopt);
}

TEST(MakerHttpClient, NothingListeningIsNoResponse) {
  // A refused connection fails at once. It must be told apart from a timeout by timed_out, and the
  // status stays 0 because no head ever arrived.
  auto reply = client_with()->send({.url = "http://127.0.0.1:" + std::to_string(closed_port())});
  EXPECT_EQ(reply.outcome, HttpOutcome::no_response);
  EXPECT_FALSE(reply.timed_out);
  EXPECT_EQ(reply.status, 0);
}

TEST(MakerHttpClient, AStallBeforeTheHeadIsNoResponseAndOneInTheBodyABodyFailure) {
  auto maker = start_maker();
  ASSERT_TRUE(maker);
  // The first path stalls before the status line, the second after 4 of its 10 body bytes, and the
  // third sends the head of a 500 and then holds back the body.
  ASSERT_TRUE(maker->script(
      {{"/head", {{{"stall", "head"}}}},
       {"/body", {{{"body", "0123456789"}, {"stall", "body"}, {"bytesBeforeStall", 4}}}},
       {"/refused", {{{"status", 500}, {"body", "0123456789"}, {"stall", "body"}}}}}));
  auto client = client_with({.request_timeout = 300ms});

  const auto started = std::chrono::steady_clock::now();
  auto head = client->send({.url = maker->origin() + "/head"});
  EXPECT_EQ(head.outcome, HttpOutcome::no_response);
  EXPECT_TRUE(head.timed_out);
  // The bound is far above the 300 ms limit, so a slow machine does not fail the test while a
  // missing limit still does.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

  // The request's own timeout replaces the client's.
  auto slow_client = client_with({.request_timeout = 60s});
  auto body = slow_client->send({.url = maker->origin() + "/body", .timeout = 300ms});
  EXPECT_EQ(body.outcome, HttpOutcome::body_failed);
  EXPECT_TRUE(body.timed_out);
  EXPECT_EQ(body.status, 200);
  // The 4 bytes that did arrive are not handed out, so a caller cannot take a partial body for a
  // whole one. The status is kept because the head was complete.
  EXPECT_EQ(body.body, "");

  // A body the request does not want is never waited for.
  const auto refused_at = std::chrono::steady_clock::now();
  // No timeout is given here, so the client's 60 s would apply. Returning within 5 s shows that
  // the stalled body was not waited for.
  auto refused = slow_client->send({.url = maker->origin() + "/refused"});
  EXPECT_EQ(refused.outcome, HttpOutcome::status_only);
  EXPECT_EQ(refused.status, 500);
  EXPECT_LT(std::chrono::steady_clock::now() - refused_at, 5s);
}

TEST(MakerHttpClient, ACutOrOversizedBodyFailsAsABody) {
  auto maker = start_maker();
  ASSERT_TRUE(maker);
  // The cap set below is 10 bytes: "0123456789" just fits, and the added "A" makes 11.
  ASSERT_TRUE(maker->script({{"/cut", {{{"body", "0123456789"}, {"cutAfterBytes", 4}}}},
                             {"/long", {{{"body", "0123456789A"}}}},
                             {"/long-chunked", {{{"body", "0123456789A"}, {"chunked", true}}}},
                             {"/announced", {{{"body", "0123456789A"}, {"stall", "body"}}}},
                             {"/fits", {{{"body", "0123456789"}, {"chunked", true}}}}}));
  auto client = client_with({.max_body_bytes = 10});

  auto cut = client->send({.url = maker->origin() + "/cut"});
  EXPECT_EQ(cut.outcome, HttpOutcome::body_failed);
  // The connection ended early, after 4 of 10 bytes. With both flags false, a caller can tell this
  // from a timeout and from a body over the cap.
  EXPECT_FALSE(cut.timed_out);
  EXPECT_FALSE(cut.body_too_large);
  EXPECT_EQ(cut.status, 200);

  // Too long whether the head announced the length or not.
  for (const char* path : {"/long", "/long-chunked"}) {
    // A chunked answer does not announce its length, so there the cap can only take effect as the
    // bytes come in.
    auto too_long = client->send({.url = maker->origin() + path});
    EXPECT_EQ(too_long.outcome, HttpOutcome::body_failed) << path;
    EXPECT_TRUE(too_long.body_too_large) << path;
    EXPECT_FALSE(too_long.timed_out) << path;
  }

  // A length announced beyond the cap is refused at the head, before the body would come.
  auto announced = client->send({.url = maker->origin() + "/announced", .timeout = 30s});
  EXPECT_EQ(announced.outcome, HttpOutcome::body_failed);
  EXPECT_TRUE(announced.body_too_large);
  // The body stalls, so a client that waited for it would end in a timeout after 30 s instead of
  // body_too_large.
  EXPECT_FALSE(announced.timed_out);

  // A body of exactly the cap is accepted; the limit is inclusive.
  auto fits = client->send({.url = maker->origin() + "/fits"});
  EXPECT_EQ(fits.outcome, HttpOutcome::complete) << fits.detail;
  EXPECT_EQ(fits.body, "0123456789");
}

TEST(MakerHttpClient, RefusesWhatMustNotGoOutBeforeSendingAnything) {
  auto maker = start_maker();
  ASSERT_TRUE(maker);
  const std::string url = maker->origin() + "/api/account/token/info";
  // Control characters are refused in header values and in the content type: CR, LF, tab, NUL and
  // DEL. The NUL case passes its length of 6, since the string would otherwise end at "tok". A
  // space in a header name is refused too. Plain http is refused for a host other than loopback,
  // while https to the same name does go out in the proxy test below. The last two lack a
  // supported scheme or any scheme at all.
  const HttpRequest refused[] = {
      {.url = url, .headers = {{"Authorization", "token\r\nX-Injected: 1"}}},
      {.url = url, .headers = {{"Authorization", "token\n"}}},
      {.url = url, .headers = {{"Authorization", "tok\ten"}}},
      {.url = url, .headers = {{"Authorization", std::string("tok\0en", 6)}}},
      {.url = url, .headers = {{"Authorization", "token\x7f"}}},
      {.url = url, .headers = {{"Bad Name", "value"}}},
      {.url = url, .body = "{}", .content_type = "application/json\r\nX-Injected: 1"},
      {.url = "http://maker.invalid/api/account/token/info"},
      {.url = "ftp://127.0.0.1/api"},
      {.url = "/api/account/token/info"},
  };
  auto client = client_with();
  for (const auto& request : refused) {
    SCOPED_TRACE(request.url);
    EXPECT_EQ(client->send(request).outcome, HttpOutcome::not_sent);
  }
  // The outcome is only the client's word for it; the empty log confirms that nothing reached the
  // server.
  EXPECT_EQ(maker->requests().size(), 0u);
}

TEST(MakerHttpClient, TrustsATestCaOnlyWhenToldTo) {
  auto maker = start_maker({.https = true});
  ASSERT_TRUE(maker);
  const std::string url = maker->origin() + "/api/account/token/info";

  auto untrusted = client_with()->send({.url = url});
  // The TLS handshake fails before any HTTP answer exists, so this is no_response, and it is a
  // failure rather than an expired limit.
  EXPECT_EQ(untrusted.outcome, HttpOutcome::no_response);
  EXPECT_FALSE(untrusted.timed_out);

  auto trusted = client_with({.ca_file = maker->certificates()->ca_file})
                     ->send({.url = url,
                             .headers = {{"bundle", "com.velmora.brannock"}},
                             .reads_body = any_status});
  EXPECT_EQ(trusted.outcome, HttpOutcome::complete) << trusted.detail;
  EXPECT_EQ(trusted.status, 401);
  // Only the trusted attempt is in the log; the first ended before its request was sent.
  EXPECT_EQ(maker->requests().size(), 1u);
}

// A certificate the trusted CA signed for another host name is refused before anything is sent:
// the name is checked, not only the signature.
TEST(MakerHttpClient, RefusesACertificateMadeForAnotherHostName) {
  auto maker = start_maker({.https = true, .certificate_host = "maker.invalid"});
  ASSERT_TRUE(maker);
  // The CA is trusted here, which leaves the host name as the only reason for a refusal.
  auto client = client_with({.ca_file = maker->certificates()->ca_file});
  for (const auto& origin : {maker->origin(), maker->localhost_origin()}) {
    SCOPED_TRACE(origin);
    auto reply =
        client->send({.url = origin + "/api/account/token/info", .reads_body = any_status});
    EXPECT_EQ(reply.outcome, HttpOutcome::no_response) << reply.detail;
    EXPECT_FALSE(reply.timed_out);
  }
  EXPECT_EQ(maker->requests().size(), 0u);
}

// Proxy variables for the time of one test, with no exceptions for any host.
class ProxyEnvironment {
 public:
  // Saves each old value before changing it, so that the destructor can put it back. The
  // environment belongs to the whole process, so an object of this class must not outlive its
  // test.
  explicit ProxyEnvironment(const std::string& proxy) {
    for (const char* name : kProxyNames) {
      save(name);
      ::setenv(name, proxy.c_str(), 1);
    }
    // An exception for loopback set on the machine would let the loopback test pass without the
    // client's own rule, so the exceptions are removed.
    for (const char* name : kExceptionNames) {
      save(name);
      ::unsetenv(name);
    }
  }
  // The proxy names are removed first and the saved values set afterwards, so a name that was
  // unset before ends up unset again. The exception names need no removal, as the constructor only
  // unset them.
  ~ProxyEnvironment() {
    for (const char* name : kProxyNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kProxyNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY",
                                                "all_proxy", "ALL_PROXY"};
  static constexpr const char* kExceptionNames[] = {"no_proxy", "NO_PROXY"};

  // A name that is not set is not recorded. The value is copied at once, because the pointer from
  // getenv may not survive the setenv or unsetenv that follows.
  void save(const char* name) {
    if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
  }

  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(MakerHttpClient, EnvironmentProxiesAreNeverUsedForLoopback) {
  auto maker = start_maker({.https = true});
  ASSERT_TRUE(maker);
  ProxyEnvironment proxies("http://127.0.0.1:" + std::to_string(closed_port()));
  auto client = client_with({.ca_file = maker->certificates()->ca_file});
  for (const auto& origin : {maker->origin(), maker->localhost_origin()}) {
    SCOPED_TRACE(origin);
    auto reply = client->send({.url = origin + "/api/none", .reads_body = any_status});
    EXPECT_EQ(reply.outcome, HttpOutcome::complete) << reply.detail;
    EXPECT_EQ(reply.status, 404);
  }
}

// A proxy that takes one connection, keeps the first line of what it was sent, and hangs up.
class OneLineProxy {
 public:
  OneLineProxy() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // The port is known and the socket listening before the worker starts, so a client may connect
    // even before accept is reached.
    port_ = ntohs(address.sin_port);
    worker_ = std::thread([this] {
      const int connection = ::accept(listener_, nullptr, nullptr);
      // This is the way out when the destructor shuts the listener down before any client has
      // come.
      if (connection < 0) return;
      char buffer[512];
      // A single read is enough as long as the first line arrives in one piece and fits into 512
      // bytes.
      const auto count = ::recv(connection, buffer, sizeof buffer, 0);
      if (count > 0) first_line_.assign(buffer, static_cast<std::size_t>(count));
      // Without a line end, find gives npos and the whole text is kept.
      first_line_ = first_line_.substr(0, first_line_.find("\r\n"));
      ::close(connection);
    });
  }
  // The order matters. The shutdown wakes a worker still blocked in accept, without which the join
  // could wait forever, and the descriptor is closed only once the worker no longer uses it.
  ~OneLineProxy() {
    ::shutdown(listener_, SHUT_RDWR);
    if (worker_.joinable()) worker_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  // After the connection has ended (the worker has been joined).
  std::string first_line() {
    // Joining waits for the worker's last write, so the line is read without a lock. It blocks
    // until a client has connected. The check allows repeated calls and leaves the destructor
    // nothing to join.
    if (worker_.joinable()) worker_.join();
    return first_line_;
  }

 private:
  int listener_ = -1;
  int port_ = 0;
  // Started in the constructor's body, when all members are already initialized, including the
  // line it writes to.
  std::thread worker_;
  std::string first_line_;
};

TEST(MakerHttpClient, EnvironmentProxiesCarryEveryOtherHost) {
  // Declared before the environment, so the variables stop naming this proxy before it goes away.
  OneLineProxy proxy;
  ProxyEnvironment proxies("http://127.0.0.1:" + std::to_string(proxy.port()));
  auto reply = client_with({.request_timeout = std::chrono::seconds(5)})
                   ->send({.url = "https://maker.invalid/api/account/token/info"});
  // The proxy hangs up without answering, so no response is the expected end; what matters is the
  // line it received.
  EXPECT_EQ(reply.outcome, HttpOutcome::no_response);
  // An https request goes through an HTTP proxy as CONNECT with the host name and the default port
  // 443. The proxy gets the name itself, so the test does not depend on maker.invalid resolving.
  EXPECT_EQ(proxy.first_line(), "CONNECT maker.invalid:443 HTTP/1.1");
}

}  // namespace http_client_test
}  // namespace wendle::services::maker_api
