// The grant listener driven by a TCP test client on loopback, the way the sidecar's agent
// connects: frames refused and assembled, claims verified, the one call served, and the ways the
// listener ends.
#include "services/paid_ai_grants/grant_listener.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "platform/unique_fd.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"
#include "services/paid_ai_grants/grant_frames.hpp"
#include "tests/support/loopback_connect.hpp"

namespace wendle::services::paid_ai_grants {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string kGrantId(32, 'c');
const std::string kNonce(64, 'd');
constexpr const char* kRunId = "run-1";
constexpr const char* kToken = "token-of-the-run";

// The length is given apart from the payload so that a test can send a false one. It goes highest
// byte first: 1025 becomes the bytes 0, 0, 4, 1.
std::string frame_of(std::string_view payload, std::uint32_t length) {
  std::string frame = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                       static_cast<char>(length >> 8), static_cast<char>(length)};
  return frame + std::string(payload);
}
std::string frame_of(std::string_view payload) {
  return frame_of(payload, static_cast<std::uint32_t>(payload.size()));
}

// By default a claim that the listener accepts; another nonce makes it one to refuse.
std::string claim(const std::string& nonce = kNonce) {
  return json{{"grantId", kGrantId}, {"runId", kRunId}, {"nonce", nonce}}.dump();
}

// Everything the listener sends until it closes, or none when it neither closes nor sends
// within the time given.
std::optional<std::string> read_until_closed(int fd, std::chrono::milliseconds within = 10s) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
    // A timeout or an interrupted poll only leads to another look at the deadline, which is
    // therefore checked about every 50 ms.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // An orderly close and a reset both count as closed. An empty string thus means closed without
    // a reply, and no value means still open when time ran out.
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// The payload of the one reply frame in `bytes`.
std::string reply_payload(const std::string& bytes) {
  if (bytes.size() < 4) return "(no frame)";
  // Each byte is made unsigned first, since a char of 0x80 or more may be negative and would
  // spread its sign over the higher bits.
  const std::uint32_t length =
      (static_cast<unsigned char>(bytes[0]) << 24) | (static_cast<unsigned char>(bytes[1]) << 16) |
      (static_cast<unsigned char>(bytes[2]) << 8) | static_cast<unsigned char>(bytes[3]);
  // The length must match exactly, so a second frame or stray bytes after the first are noticed
  // too.
  if (bytes.size() != 4 + length) return "(a frame of the wrong length)";
  return bytes.substr(4);
}

class GrantListener : public ::testing::Test {
 protected:
  // Every test begins with an assigned grant but no listener, leaving it free to change the
  // members before start().
  void SetUp() override { reset_grant(); }

  // A fresh grant, assigned to the run, as the agent run hands it to the listener.
  void reset_grant() {
    grant = std::make_shared<AgentAiGrantEntry>();
    grant->grant_id = kGrantId;
    grant->session_id = "s-1";
    grant->plan_id = "plan-1";
    grant->budget_id = "wm-1";
    grant->account_token = kToken;
    grant->deadline = std::chrono::steady_clock::now() + kGrantLifetime;
    grant->inspection = {{"analysisId", "an-1"}, {"artifactRevisionId", "rev-1"}};
    // The listener takes over a grant that is already assigned; a pending one could not be marked
    // as sending.
    ASSERT_TRUE(assign_agent_ai_grant(*grant));
  }

  void TearDown() override {
    // The flag comes before the join, or a listener still waiting for a claim would hold up the
    // test. The join is needed because destroying a running std::thread ends the process, and
    // because the callbacks use this fixture.
    ending = true;
    if (serving.joinable()) serving.join();
  }

  // Starts the listener as the agent run does; its port.
  std::uint16_t start() {
    // The socket is bound before the thread starts, so a client can connect as soon as start()
    // returns.
    auto listener = platform::LoopbackListener::bind_any_port();
    EXPECT_TRUE(listener) << listener.error().code;
    // Read now, because the listener is moved into the run below.
    const std::uint16_t port = listener->port();
    GrantListenerRun run{
        .listener = std::move(*listener),
        .call = {.read_login_token = [this]() -> base::Result<std::string> { return login; },
                 .call_paid_model = [this](const std::string& session, const types::AiSend& request,
                                           const std::atomic<bool>&) -> base::Result<json> {
                   // This runs on the listener's thread, hence the atomic counter.
                   ++calls;
                   called_with = {session, request.plan_id, request.budget_id};
                   return result;
                 },
                 .request = {.plan_id = "plan-1", .budget_id = "wm-1", .confirmed = true}},
        .run_id = kRunId,
        .nonce = kNonce,
        .grant = grant,
        .clock = [] { return std::chrono::steady_clock::now(); },
        .program_ending = [this] { return ending.load(); }};
    // The run is moved into the thread and from there into the serving function; the lambda is
    // mutable because moving out changes its captured copy.
    serving =
        std::thread([run = std::move(run)]() mutable { serve_grant_listener(std::move(run)); });
    return port;
  }

  // Sends `bytes` on a new connection and gives what came back before the listener closed it.
  std::optional<std::string> exchange(std::uint16_t port, const std::string& bytes) {
    platform::UniqueFd fd = wendle::test::connect_to_loopback(port);
    // Text in brackets stands for a connection that never came about, to tell a listener that is
    // gone from one that closed without answering.
    if (!fd) return "(refused)";
    // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    if (::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return "(send failed)";
    return read_until_closed(fd.get());
  }

  GrantState state() { return *grant->state.lock().guard; }

  GrantHandle grant;
  std::string login = kToken;
  // The advice names the analysis and revision of the grant's inspection, as a complete reply
  // requires. The member "extra" is there to be left out of the reply's usage.
  base::Result<json> result =
      json{{"advice", {{"analysisId", "an-1"}, {"artifactRevisionId", "rev-1"}}},
           {"billedRequestId", "req-9"},
           {"cached", false},
           {"usage",
            {{"prompt_tokens", 10}, {"completion_tokens", 5}, {"total_tokens", 15}, {"extra", 1}}}};
  std::atomic<int> calls = 0;
  std::vector<std::string> called_with;
  std::atomic<bool> ending = false;
  std::thread serving;
};

TEST_F(GrantListener, RefusedLengthsAreClosedUnreadAndTheNextClaimIsServed) {
  const std::uint16_t port = start();
  // Neither a length of zero nor one of 1025 gets an answer, and neither uses up the grant.
  EXPECT_EQ(exchange(port, frame_of("", 0)), "");
  EXPECT_EQ(exchange(port, frame_of(std::string(1025, ' '), 1025)), "");
  auto reply = exchange(port, frame_of(claim()));
  ASSERT_TRUE(reply);
  // Compared as text, which fixes the member order as well: alphabetical, as nlohmann::json writes
  // objects by default.
  EXPECT_EQ(reply_payload(*reply),
            R"({"artifactRevisionId":"rev-1","billedRequestId":"req-9","cached":false,)"
            R"("grantId":")" +
                kGrantId +
                R"(","planId":"plan-1","runId":"run-1","status":"complete",)"
                R"("usage":{"completion_tokens":5,"prompt_tokens":10,"total_tokens":15}})");
  EXPECT_EQ(state(), GrantState::complete);
  EXPECT_EQ(called_with, (std::vector<std::string>{"s-1", "plan-1", "wm-1"}));
  // One claim is served, then the listener is gone.
  serving.join();
  EXPECT_EQ(exchange(port, frame_of(claim())), "(refused)");
}

TEST_F(GrantListener, AFrameSplitIntoSmallPiecesIsAssembled) {
  const std::uint16_t port = start();
  platform::UniqueFd fd = wendle::test::connect_to_loopback(port);
  ASSERT_TRUE(fd);
  const std::string frame = frame_of(claim());
  // The first piece of seven holds the four length bytes and three of the payload, so the frame's
  // header and body are split as well.
  for (std::size_t i = 0; i < frame.size(); i += 7) {
    ASSERT_GT(::send(fd.get(), frame.data() + i, std::min<std::size_t>(7, frame.size() - i),
                     MSG_NOSIGNAL),
              0);
    // Pauses after the pieces at 0, 7, 14 and 21, so that they tend to arrive separately; the rest
    // follows without delay.
    if (i < 28) std::this_thread::sleep_for(20ms);
  }
  auto reply = read_until_closed(fd.get());
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::parse(reply_payload(*reply))["status"], "complete");
}

TEST_F(GrantListener, OnlyAClaimOfThisGrantRunAndNonceIsAnswered) {
  const std::uint16_t port = start();
  std::string off_by_one = kNonce;
  off_by_one.back() = 'e';
  // The first three differ only in the nonce: its last character, then 63 and 65 characters. Then
  // come another run, a member too many, and text that does not parse.
  const std::string refused[] = {
      claim(off_by_one),
      claim(kNonce.substr(1)),
      claim(kNonce + "d"),
      json{{"grantId", kGrantId}, {"runId", "run-2"}, {"nonce", kNonce}}.dump(),
      json{{"grantId", kGrantId}, {"runId", kRunId}, {"nonce", kNonce}, {"more", 1}}.dump(),
      "not JSON",
  };
  for (const auto& payload : refused) EXPECT_EQ(exchange(port, frame_of(payload)), "") << payload;
  EXPECT_EQ(calls, 0);
  // A refused claim leaves the grant assigned, which is why the right one can still be served
  // afterwards.
  EXPECT_EQ(state(), GrantState::assigned);
  // The same three values are also accepted as an array, in the order grant, run, nonce.
  auto reply = exchange(port, frame_of(json::array({kGrantId, kRunId, kNonce}).dump()));
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::parse(reply_payload(*reply))["status"], "complete");
}

TEST_F(GrantListener, ThirtyTwoRefusedConnectionsEndIt) {
  const std::uint16_t port = start();
  // A declared length of zero is the cheapest refusal, as there is no payload to wait for.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(exchange(port, frame_of("x", 0)), "") << i;
  // This join returns without `ending` being set, so it is the count of refusals that stopped the
  // listener. The grant stays assigned, as no claim was taken up.
  serving.join();
  EXPECT_EQ(exchange(port, frame_of(claim())), "(refused)");
  EXPECT_EQ(state(), GrantState::assigned);
}

TEST_F(GrantListener, ARevocationOrTheProgramsEndEndsItWithinAboutASecond) {
  for (bool by_revocation : {true, false}) {
    reset_grant();
    // Cleared before each start, or the listener would find the program already ending.
    ending = false;
    const std::uint16_t port = start();
    // Lets the listener settle into waiting, so that the time measured is that of waking up from
    // it.
    std::this_thread::sleep_for(200ms);
    const auto stopped_at = std::chrono::steady_clock::now();
    if (by_revocation) {
      revoke_pending_agent_ai_grant(*grant);
    } else {
      ending = true;
    }
    serving.join();
    // Half a second is allowed on top of the listener's own second, for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 1500ms) << by_revocation;
    EXPECT_EQ(exchange(port, frame_of(claim())), "(refused)");
  }
}

TEST_F(GrantListener, AClaimAfterTheRevocationIsVerifiedAndThenRefused) {
  const std::uint16_t port = start();
  platform::UniqueFd fd = wendle::test::connect_to_loopback(port);
  ASSERT_TRUE(fd);
  std::this_thread::sleep_for(300ms);  // accepted, waiting for the frame
  // Only the flag is set, and the state stays assigned, so what is tested is that the listener
  // looks at the flag after reading the claim.
  grant->revoked.store(true);
  const std::string frame = frame_of(claim());
  ASSERT_GT(::send(fd.get(), frame.data(), frame.size(), MSG_NOSIGNAL), 0);
  EXPECT_EQ(read_until_closed(fd.get()), "");
  // The listener ends here by itself, although it has served no call.
  serving.join();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(state(), GrantState::assigned);
}

TEST_F(GrantListener, AFailedCallOrAnotherLoginGivesTheThreeMemberFailedReply) {
  // `calls` is how often the paid call must have run: not at all when the login differs from the
  // grant's token, once when the call itself fails or its advice does not fit the inspection.
  struct Case {
    std::string login;
    base::Result<json> result;
    int calls;
  };
  const json wrong_revision = {
      {"advice", {{"analysisId", "an-1"}, {"artifactRevisionId", "rev-2"}}}};
  const json no_analysis = {{"advice", {{"artifactRevisionId", "rev-1"}}}};
  Case cases[] = {
      {"token-of-another", json::object(), 0},
      {"", json::object(), 0},
      {kToken, base::fail("model_budget_exceeded"), 1},
      {kToken, wrong_revision, 1},
      {kToken, no_analysis, 1},
  };
  for (auto& c : cases) {
    // The previous case left its grant failed, and a finished grant cannot be served again.
    reset_grant();
    login = c.login;
    result = c.result;
    calls = 0;
    const std::uint16_t port = start();
    auto reply = exchange(port, frame_of(claim()));
    serving.join();
    ASSERT_TRUE(reply);
    // The reply is the same for every cause, so the agent learns that the call failed but not why.
    EXPECT_EQ(reply_payload(*reply),
              R"({"grantId":")" + kGrantId + R"(","runId":"run-1","status":"failed"})");
    EXPECT_EQ(state(), GrantState::failed);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(GrantListener, AReplyOverTheFrameLimitIsNotSent) {
  // The largest reply that is still sent, and one byte more.
  for (std::size_t reply_size : {kMaxReplyFrameBytes, kMaxReplyFrameBytes + 1}) {
    reset_grant();
    // The reply's fixed text around a billed request id of `fill` characters.
    const std::string around =
        R"({"artifactRevisionId":"rev-1","billedRequestId":"","cached":false,"grantId":")" +
        kGrantId + R"(","planId":"plan-1","runId":"run-1","status":"complete","usage":null})";
    // The filler needs no JSON escapes, so each 'r' adds exactly one byte and the reply comes to
    // reply_size. There is no usage in this result, which the reply gives as null.
    result = json{{"advice", {{"analysisId", "an-1"}, {"artifactRevisionId", "rev-1"}}},
                  {"billedRequestId", std::string(reply_size - around.size(), 'r')},
                  {"cached", false}};
    const std::uint16_t port = start();
    auto reply = exchange(port, frame_of(claim()));
    serving.join();
    ASSERT_TRUE(reply);
    if (reply_size == kMaxReplyFrameBytes) {
      EXPECT_EQ(reply_payload(*reply).size(), kMaxReplyFrameBytes);
    } else {
      // The connection is closed without even the failed reply.
      EXPECT_EQ(*reply, "");
    }
    // The state follows the paid call, which succeeded, and not the delivery of the reply.
    EXPECT_EQ(state(), GrantState::complete);
  }
}

TEST_F(GrantListener, AnotherUsersConnectionIsClosedUnreadAndDoesNotCount) {
  // Only root may change to another user with setuid.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  const std::uint16_t port = start();
  const std::string frame = frame_of(claim());
  // More connections than the listener counts, each from a process of user "nobody".
  for (int i = 0; i < 33; ++i) {
    // The user is changed in a child process, since the test could not return to root after
    // setuid.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The exit codes 3 to 6 name the step that failed. _exit leaves at once, without running the
      // test program's own cleanup a second time in the child.
      if (::setuid(65534) != 0) ::_exit(3);
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(4);
      if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) ::_exit(5);
      char byte;
      // Closed without a reply: the read ends with the end of the stream (or a reset, as the
      // claim was never read).
      ::_exit(::read(fd, &byte, 1) <= 0 ? 0 : 6);
    }
    int status = 0;
    // Each child is awaited before the next one starts, so the connections come one after another.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << i;
  }
  EXPECT_EQ(calls, 0);
  // The 33 connections would have passed the limit of 32 had they counted. The same bytes from the
  // listener's own user are served.
  auto reply = exchange(port, frame);
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::parse(reply_payload(*reply))["status"], "complete");
}

}  // namespace
}  // namespace wendle::services::paid_ai_grants
