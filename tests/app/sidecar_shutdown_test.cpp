// The end of the program while workers are blocked on the sidecar: a call the sidecar holds and a
// start that waits for a slow handshake are both cut short, so the pool, and with it the process,
// ends within about a second of the window closing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/application.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "app/sidecar/shutdown_sidecar.hpp"
#include "base/latch.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "protocol/messages/methods.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ScopedEnvironmentVariable;
using ListFonts = protocol::v2::rpc::ResourceService::ListFonts;

class SidecarShutdown : public ::testing::Test {
 protected:
  SidecarShutdown() {
    port.data_dir = dir.path() / "data";
    std::ofstream(dir.path() / "script.json")
        << R"({"methods": {"/kelvor.sidecar.v2.ResourceService/ListFonts": [{"delayMs": 60000}]}})";
  }

  void TearDown() override {
    app.reset();
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  // Runs `work` as a pool job, as a command would; the latch receives its error code.
  std::shared_ptr<base::Latch<std::string>> run_on_pool(std::function<std::string()> work) {
    auto done = std::make_shared<base::Latch<std::string>>();
    EXPECT_TRUE(app->workers().submit([done, work = std::move(work)] { done->set(work()); }));
    return done;
  }

  wendle::test::TempDir dir;
  testing::FakeShellPort port;
  ScopedEnvironmentVariable binary{"KELVOR_SERVICE_BINARY", wendle::build_paths::kelvor_service()};
  ScopedEnvironmentVariable script{"KELVOR_STANDIN_SCRIPT", (dir.path() / "script.json").string()};
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

std::string code_of(const auto& result) { return result ? std::string("ok") : result.error().code; }

TEST_F(SidecarShutdown, ACallTheSidecarHoldsIsCancelledAtOnce) {
  // The stand-in keeps running when its input closes, so that only the kill 500 ms after the
  // stop begins would end the call on its own.
  ScopedEnvironmentVariable faults{"KELVOR_STANDIN_FAULTS", "ignore-stdin-eof"};
  auto client = ensure_sidecar_client(*app);
  ASSERT_TRUE(client) << client.error().code;
  auto done = run_on_pool([client = *client] {
    return code_of(editor::sidecar::send_unary_call<ListFonts>(
        client, protocol::v2::EmptyResourceRequest{}, 60s));
  });
  EXPECT_FALSE(done->wait_for(300ms)) << "the sidecar did not hold the call";

  const auto start = Clock::now();
  shutdown_sidecar(*app);
  // Before the sidecar is stopped (it is given 500 ms to leave before the kill).
  auto code = done->wait_for(300ms);
  ASSERT_TRUE(code) << "the call was not cancelled";
  EXPECT_EQ(*code, "sidecar_subscription_cancelled");
  // Nothing reaches the sidecar after the end began.
  auto late = editor::sidecar::send_unary_call<ListFonts>(*client, {}, 1s);
  EXPECT_EQ(code_of(late), "sidecar_instance_changed");

  app.reset();
  EXPECT_LT(Clock::now() - start, 1500ms);
}

TEST_F(SidecarShutdown, AStartWaitingForASlowHandshakeEndsClosed) {
  ScopedEnvironmentVariable faults{"KELVOR_STANDIN_FAULTS", "handshake-delay=60000"};
  auto done = run_on_pool([this] { return code_of(ensure_sidecar_client(*app)); });
  EXPECT_FALSE(done->wait_for(300ms)) << "the start did not wait";

  const auto start = Clock::now();
  shutdown_sidecar(*app);
  app.reset();
  EXPECT_LT(Clock::now() - start, 1500ms);
  ASSERT_TRUE(done->is_set());
  EXPECT_EQ(*done->peek(), "sidecar_closed");
}

}  // namespace
}  // namespace wendle::app
