// Starting, connecting and sharing the sidecar, against the real stand-in engine.
#include "editor/sidecar/ensure_sidecar_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "connected_sidecar_fixture.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
constexpr std::string_view get_info_path = "/kelvor.sidecar.v2.LifecycleService/GetInfo";

TEST_F(ConnectedSidecarTest, ConcurrentFirstCallersShareOneSidecarNumberedOne) {
  const auto setup = start_setup();
  auto first =
      std::async(std::launch::async, [&] { return ensure_sidecar_client(*state_, setup); });
  auto second =
      std::async(std::launch::async, [&] { return ensure_sidecar_client(*state_, setup); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(a->instance_number, 1u);
  EXPECT_EQ(b->instance_number, 1u);
  EXPECT_EQ(a->instance_id, b->instance_id);
  EXPECT_EQ(a->channel, b->channel);
  EXPECT_EQ(a->session_cache, b->session_cache);
  EXPECT_EQ(wendle::test::child_pids().size(), 1u);
  EXPECT_EQ(calls_of(get_info_path), 1u);

  // A later caller takes the stored client without a call.
  auto c = ensure_sidecar_client(*state_, setup);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->instance_number, 1u);
  EXPECT_EQ(calls_of(get_info_path), 1u);
}

TEST_F(ConnectedSidecarTest, TheSidecarSeesExactlyTheIdentityEntriesAndTheDeadline) {
  connect();
  const auto calls = logged_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["method"], get_info_path);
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
  EXPECT_EQ(client.error(), "sidecar_closed");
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
        *state_, start_setup(std::string{R"({"methods": {")"} + std::string{get_info_path} +
                             R"(": [)" + entry + "]}}"));
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error(), code);
    EXPECT_FALSE(test_support::holds_secret_shape(client.error()));
    EXPECT_EQ(state_->instance_counter->load(), 1u);
    EXPECT_FALSE(state_->process_slot.lock().guard->has_value());
    EXPECT_TRUE(wendle::test::children_left().empty());
  }
}

TEST_F(ConnectedSidecarTest, AStartErrorReachesTheCallerUnchanged) {
  auto setup = start_setup();
  setup.locate_binary = [] {
    return std::expected<std::filesystem::path, std::string>{
        std::unexpected(std::string{"kelvor_service_binary_missing"})};
  };
  auto client = ensure_sidecar_client(*state_, setup);
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error(), "kelvor_service_binary_missing");
  EXPECT_EQ(state_->instance_counter->load(), 0u);
}

// The shutdown begins while the sidecar starts: the counter moves past the new number, the
// connection succeeds, and the store refuses and stops the child.
TEST_F(ConnectedSidecarTest, AShutdownDuringTheStartStopsTheNewChild) {
  auto setup = start_setup();
  std::atomic<int> asked{0};
  setup.shutting_down = [&] { return ++asked > 1; };
  auto client = ensure_sidecar_client(*state_, setup);
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error(), "sidecar_instance_changed");
  EXPECT_EQ(calls_of(get_info_path), 1u);
  EXPECT_FALSE(state_->process_slot.lock().guard->has_value());
  EXPECT_TRUE(wendle::test::children_left().empty());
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
  EXPECT_EQ(refused.error(), "sidecar_instance_changed");

  auto fresh = ensure_sidecar_client(*state_, start_setup());
  ASSERT_TRUE(fresh) << fresh.error();
  EXPECT_EQ(fresh->instance_number, 3u);
  EXPECT_NE(fresh->instance_id, old.instance_id);
  EXPECT_NE(fresh->channel, old.channel);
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
    EXPECT_EQ(client.error(), code);
    EXPECT_EQ(state_->instance_counter->load(), ++expected_counter);
    EXPECT_TRUE(wendle::test::children_left().empty());
  }
  auto healthy = ensure_sidecar_client(*state_, start_setup());
  ASSERT_TRUE(healthy) << healthy.error();
  EXPECT_EQ(healthy->instance_number, expected_counter + 1);
}

}  // namespace
}  // namespace wendle::editor::sidecar
