// Starting, connecting and sharing the sidecar, against the real stand-in engine.
#include "editor/sidecar/ensure_sidecar_client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "editor/sidecar/finish_call.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
constexpr std::string_view kGetInfoPath = "/kelvor.sidecar.v2.LifecycleService/GetInfo";

TEST_F(ConnectedSidecarTest, ConcurrentFirstCallersShareOneSidecarNumberedOne) {
  const auto setup = start_setup();
  auto first =
      std::async(std::launch::async, [&] { return ensure_sidecar_client(*state_, setup); });
  auto second =
      std::async(std::launch::async, [&] { return ensure_sidecar_client(*state_, setup); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a) << a.error().code;
  ASSERT_TRUE(b) << b.error().code;
  EXPECT_EQ(a->instance_number, 1u);
  EXPECT_EQ(b->instance_number, 1u);
  EXPECT_EQ(a->instance_id, b->instance_id);
  EXPECT_EQ(a->channel, b->channel);
  EXPECT_EQ(a->session_cache, b->session_cache);
  EXPECT_EQ(wendle::test::child_pids().size(), 1u);
  EXPECT_EQ(calls_of(kGetInfoPath), 1u);

  // A later caller takes the stored client without a call.
  auto c = ensure_sidecar_client(*state_, setup);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->instance_number, 1u);
  EXPECT_EQ(calls_of(kGetInfoPath), 1u);
}

// The first file of a new window asks for the engine from many places at once (the launch's own
// start, the document's open, the launch picture, the front end's first commands): sixteen callers
// let go together on a fresh state start one child, and all of them get its client.
TEST_F(ConnectedSidecarTest, SixteenCallersAtOnceOnAFreshStateStartOneSidecar) {
  const auto setup = start_setup();
  constexpr int kCallers = 16;
  std::latch all_ready{kCallers};
  std::vector<std::future<base::Result<SidecarClient>>> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.push_back(std::async(std::launch::async, [&] {
      all_ready.arrive_and_wait();
      return ensure_sidecar_client(*state_, setup);
    }));
  }
  for (auto& caller : callers) {
    auto client = caller.get();
    ASSERT_TRUE(client) << client.error().code;
    EXPECT_EQ(client->instance_number, 1u);
  }
  EXPECT_EQ(wendle::test::child_pids().size(), 1u);
  EXPECT_EQ(calls_of(kGetInfoPath), 1u);
}

TEST_F(ConnectedSidecarTest, TheSidecarSeesExactlyTheIdentityEntriesAndTheDeadline) {
  connect();
  const auto calls = logged_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["method"], kGetInfoPath);
  // grpc++ adds "user-agent" itself and consumes "grpc-timeout" into the deadline.
  const nlohmann::json expected =
      nlohmann::json::array({{"authorization", "Bearer [secret]"},
                             {"user-agent", calls[0]["metadata"][1][1]},
                             {"x-sidecar-instance", client_->instance_id}});
  EXPECT_EQ(calls[0]["metadata"], expected);
  EXPECT_EQ(calls[0]["metadata"][1][0], "user-agent");
  // grpc++ writes the header from the deadline itself and rounds it up a little.
  EXPECT_LE(calls[0]["deadlineMs"].get<int>(), 3100);
  EXPECT_GT(calls[0]["deadlineMs"].get<int>(), 2000);
}

TEST_F(ConnectedSidecarTest, NoStartOnceTheShutdownBegan) {
  auto setup = start_setup();
  setup.shutting_down = [] { return true; };
  auto client = ensure_sidecar_client(*state_, setup);
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error().code, "sidecar_closed");
  EXPECT_EQ(state_->instance_counter->load(), 0u);
  EXPECT_TRUE(wendle::test::child_pids().empty());
}

// Every failure after the child started stops it, moves the counter once, keeps the slot empty,
// and reaches the caller as its code; the secret is never in it.
TEST_F(ConnectedSidecarTest, AnIdentityThatDoesNotMatchStopsTheNewChild) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"reply": {"protocolVersion": "2.0", "transport": "grpc", "apiPackage": "kelvor.sidecar.v2", "ready": false}, "instanceId": "x"})",
       "sidecar_health_identity_mismatch"},
      {R"({"instanceId": "another-instance"})", "sidecar_health_identity_mismatch"},
      {R"({"reply": {"protocolVersion": "2.0", "transport": "http", "apiPackage": "kelvor.sidecar.v2", "ready": true}})",
       "sidecar_health_identity_mismatch"},
      {R"({"status": {"code": 16, "message": "no"}})", "sidecar_unauthenticated"},
      {R"({"delayMs": 4000})", "sidecar_subscription_cancelled"},
  };
  for (const auto& [entry, code] : cases) {
    SCOPED_TRACE(entry);
    state_ = std::make_unique<SidecarManagerState>();
    auto client = ensure_sidecar_client(
        *state_, start_setup(std::string{R"({"methods": {")"} + std::string{kGetInfoPath} +
                             R"(": [)" + entry + "]}}"));
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().code, code);
    EXPECT_FALSE(test_support::holds_secret_shape(client.error().code));
    EXPECT_EQ(state_->instance_counter->load(), 1u);
    EXPECT_FALSE(state_->process_slot.lock().guard->has_value());
    EXPECT_TRUE(wendle::test::children_left().empty());
  }
}

TEST_F(ConnectedSidecarTest, AStartErrorReachesTheCallerUnchanged) {
  auto setup = start_setup();
  setup.locate_binary = [] {
    return base::Result<std::filesystem::path>{base::fail("kelvor_service_binary_missing")};
  };
  auto client = ensure_sidecar_client(*state_, setup);
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error().code, "kelvor_service_binary_missing");
  EXPECT_EQ(state_->instance_counter->load(), 0u);
}

// The flag is asked on entry, again once the start lock is held, and again before the store.
// A shutdown that began while the caller waited for the lock starts nothing; one that began
// during the start lets the connection succeed, and the store refuses and stops the child.
TEST_F(ConnectedSidecarTest, AShutdownDuringTheStartStopsTheNewChild) {
  struct Case {
    int asks_before_shutdown;
    std::string_view code;
    std::uint64_t counter;
    std::size_t identity_calls;
  };
  for (const Case& c :
       {Case{1, "sidecar_closed", 0, 0}, Case{2, "sidecar_instance_changed", 1, 1}}) {
    SCOPED_TRACE(c.code);
    state_ = std::make_unique<SidecarManagerState>();
    std::filesystem::remove(call_log_path());
    auto setup = start_setup();
    std::atomic<int> asked{0};
    setup.shutting_down = [&] { return ++asked > c.asks_before_shutdown; };
    auto client = ensure_sidecar_client(*state_, setup);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().code, c.code);
    EXPECT_EQ(state_->instance_counter->load(), c.counter);
    EXPECT_EQ(calls_of(kGetInfoPath), c.identity_calls);
    EXPECT_FALSE(state_->process_slot.lock().guard->has_value());
    EXPECT_TRUE(wendle::test::children_left().empty());
  }
}

// A removed sidecar: the old client's copies refuse every call, and the next caller gets a new
// sidecar numbered 3 (1 by its start, 2 by the removal, 3 by the next start).
TEST_F(ConnectedSidecarTest, AClientKeptAcrossARemovalRefusesAndANewSidecarIsNumberedThree) {
  connect();
  const SidecarClient old = *client_;
  {
    auto [slot, poisoned] = state_->process_slot.lock();
    state_->instance_counter->fetch_add(1);
    slot->reset();
  }
  auto refused = prepare_sidecar_call(old, protocol::v2::GetInfoRequest{}, 3s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "sidecar_instance_changed");

  auto fresh = ensure_sidecar_client(*state_, start_setup());
  ASSERT_TRUE(fresh) << fresh.error().code;
  EXPECT_EQ(fresh->instance_number, 3u);
  EXPECT_NE(fresh->instance_id, old.instance_id);
  EXPECT_NE(fresh->channel, old.channel);
}

// A new engine numbers its sessions afresh: what the tables kept of the old engine's sessions (the
// file a session saves to above all) must not follow a new session of the same id.
TEST_F(ConnectedSidecarTest, ANewSidecarStartsWithoutTheSessionsOfTheOldOne) {
  connect();
  state_->session_save_paths.lock().guard->emplace("session-1", "/home/someone/report.pdf");
  state_->session_sources.lock().guard->emplace("session-1", "/home/someone/draft.pdf");
  state_->font_lifecycle.lock().guard->font_references["session-1"] = {"font-local-1"};
  state_->font_lifecycle.lock().guard->deferred_font_deletions.insert("font-local-1");
  {
    auto [slot, poisoned] = state_->process_slot.lock();
    state_->instance_counter->fetch_add(1);
    slot->reset();
  }
  auto fresh = ensure_sidecar_client(*state_, start_setup());
  ASSERT_TRUE(fresh) << fresh.error().code;
  EXPECT_TRUE(state_->session_save_paths.lock().guard->empty());
  EXPECT_TRUE(state_->session_sources.lock().guard->empty());
  EXPECT_TRUE(state_->font_lifecycle.lock().guard->font_references.empty());
  // A deletion still waits for its font to be free; the next reference update carries it out.
  EXPECT_EQ(state_->font_lifecycle.lock().guard->deferred_font_deletions.size(), 1u);
}

// Kills the stored sidecar's child and waits until it can be reaped, without reaping it.
void kill_stored_child(SidecarManagerState& state) {
  const pid_t pid = (*state.process_slot.lock().guard)->process.child().pid();
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  for (int i = 0; i < 500; ++i) {
    siginfo_t info{};
    if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) return;
    std::this_thread::sleep_for(10ms);
  }
  FAIL() << "the killed sidecar did not end";
}

// A sidecar whose child has died leaves its port free for any process to take: neither the
// stored client nor a copy of it may send the secret there again. Whether the next caller or a
// call of the old client notices first, the record goes, the counter moves on (2), and a new start
// gets number 3.
TEST_F(ConnectedSidecarTest, ADeadSidecarIsNeverReusedAndItsClientsRefuseFurtherCalls) {
  for (const bool noticed_by_a_call : {false, true}) {
    SCOPED_TRACE(noticed_by_a_call ? "noticed by a failing call" : "noticed by the next caller");
    state_ = std::make_unique<SidecarManagerState>();
    connect();
    const SidecarClient old = *client_;
    kill_stored_child(*state_);
    if (noticed_by_a_call) {
      auto fonts = send_unary_call<protocol::v2::rpc::ResourceService::ListFonts>(
          old, protocol::v2::EmptyResourceRequest{}, 3s);
      ASSERT_FALSE(fonts);
      EXPECT_EQ(state_->instance_counter->load(), 2u);
      EXPECT_FALSE(state_->process_slot.lock().guard->has_value());
    }
    auto fresh = ensure_sidecar_client(*state_, start_setup());
    ASSERT_TRUE(fresh) << fresh.error().code;
    EXPECT_EQ(fresh->instance_number, 3u);
    EXPECT_NE(fresh->instance_id, old.instance_id);
    auto refused = prepare_sidecar_call(old, protocol::v2::GetInfoRequest{}, 3s);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "sidecar_instance_changed");
    client_.reset();
  }
}

// A sidecar that stops serving and lives on a moment before it ends, as one does that lets go of
// its state, or one killed while busy: the call that fails UNAVAILABLE finds its child still
// running. Nobody calls again, and still the record goes once the child has ended, the counter
// moves on and the setup hears of it, so that the front end learns its sessions are gone.
TEST_F(ConnectedSidecarTest,
       ASidecarThatEndsJustAfterItsConnectionFailedIsRemovedWithoutAnotherCall) {
  auto setup = start_setup();
  setup.start_options.extra_environment.emplace_back("KELVOR_STANDIN_FAULTS",
                                                     "linger-after-stop=800");
  std::atomic<int> heard{0};
  setup.exited_sidecar_removed = [&heard] { ++heard; };
  auto client = ensure_sidecar_client(*state_, setup);
  ASSERT_TRUE(client) << client.error().code;
  client_.emplace(std::move(*client));

  auto stopped = send_unary_call<protocol::v2::rpc::LifecycleService::Shutdown>(
      *client_, protocol::v2::ShutdownRequest{}, 3s);
  ASSERT_TRUE(stopped) << stopped.error().code;
  // The first call to fail for want of a server; the child is still there then.
  bool failed = false;
  for (int i = 0; i < 100 && !failed; ++i) {
    auto fonts = send_unary_call<protocol::v2::rpc::ResourceService::ListFonts>(
        *client_, protocol::v2::EmptyResourceRequest{}, 2s);
    // A call the stopping server still took is cancelled with it; the next finds no server.
    failed = !fonts && fonts.error().code != "sidecar_subscription_cancelled";
    if (!failed) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(failed) << "the stopped sidecar still answers";
  ASSERT_TRUE(state_->process_slot.lock().guard->has_value()) << "the child ended too soon";

  for (int i = 0; i < 250 && heard.load() == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(heard.load(), 1);
  EXPECT_EQ(state_->instance_counter->load(), 2u);
  EXPECT_FALSE(state_->process_slot.lock().guard->has_value());
  client_.reset();
}

// Another process that takes a loopback port: it listens and counts who connects.
class PortTaker {
 public:
  explicit PortTaker(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 16) == 0 && ::fcntl(fd_, F_SETFL, O_NONBLOCK) == 0;
  }
  ~PortTaker() { ::close(fd_); }
  PortTaker(const PortTaker&) = delete;
  PortTaker& operator=(const PortTaker&) = delete;

  bool listening() const { return listening_; }
  // The connections made to the port so far.
  std::size_t connections() {
    for (int client; (client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      ::close(client);
      ++connections_;
    }
    return connections_;
  }

 private:
  int fd_;
  bool listening_ = false;
  std::size_t connections_ = 0;
};

// A client kept after its sidecar died, as a background watch keeps one: before its next call it
// finds the child gone, the record is removed, and the call never reaches the port the child left,
// which another process may hold by now.
TEST_F(ConnectedSidecarTest, AKeptClientFindsItsSidecarDeadBeforeItsNextCall) {
  connect();
  const SidecarClient kept = *client_;
  kill_stored_child(*state_);
  PortTaker taker{kept.handshake.port};
  ASSERT_TRUE(taker.listening());

  auto fonts = send_unary_call<protocol::v2::rpc::ResourceService::ListFonts>(
      kept, protocol::v2::EmptyResourceRequest{}, 2s);
  ASSERT_FALSE(fonts);
  EXPECT_EQ(fonts.error().code, "sidecar_instance_changed");
  EXPECT_EQ(taker.connections(), 0u) << "the call went to the port the dead sidecar left";
  EXPECT_FALSE(state_->process_slot.lock().guard->has_value());
  EXPECT_EQ(state_->instance_counter->load(), 2u);
}

// A handshake that names a port nobody serves, or an instance id that cannot be a header value:
// the child is stopped, and the next caller starts a new sidecar with the next number.
TEST_F(ConnectedSidecarTest, AConnectionThatCannotBeMadeStopsTheChildAndTheNextCallStartsAgain) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"port=1", "sidecar_unavailable"},
      {std::string{"instance-id=a"} + '\x01' + "b", "sidecar_identity_invalid"},
  };
  std::uint64_t expected_counter = 0;
  for (const auto& [fault, code] : cases) {
    SCOPED_TRACE(code);
    auto setup = start_setup();
    setup.start_options.extra_environment.emplace_back("KELVOR_STANDIN_FAULTS", fault);
    auto client = ensure_sidecar_client(*state_, setup);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().code, code);
    EXPECT_EQ(state_->instance_counter->load(), ++expected_counter);
    EXPECT_TRUE(wendle::test::children_left().empty());
  }
  auto healthy = ensure_sidecar_client(*state_, start_setup());
  ASSERT_TRUE(healthy) << healthy.error().code;
  EXPECT_EQ(healthy->instance_number, expected_counter + 1);
}

}  // namespace
}  // namespace wendle::editor::sidecar
