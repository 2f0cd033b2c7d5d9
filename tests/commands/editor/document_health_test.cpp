// The health command against the real stand-in engine: a sidecar that answers as itself is
// healthy; a dead one is removed once, the front end is told, and the next command starts a new
// one; a live one that answers wrongly stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/states/editor_sidecar_state.hpp"
#include "commands/editor/sidecar_health_command.hpp"
#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace document_health_test {

using app::testing::answer_text;
using nlohmann::json;

// Whether the child has ended, all its threads included, so that a wait would reap it; it is left
// to be reaped by its owner.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

class DocumentHealth : public CommandFixture {
 protected:
  app::EditorSidecarState& sidecar() { return app().states().get<app::EditorSidecarState>(); }

  std::uint64_t counter() { return sidecar().instance_counter->load(); }

  int instance_changes() {
    int count = 0;
    for (const auto& event : port.events()) count += event.name == "sidecar-instance-changed";
    return count;
  }

  // Kills the running sidecar's child and waits until it has ended, without reaping it.
  void kill_child() {
    pid_t pid = 0;
    {
      auto slot = sidecar().process_slot.lock();
      ASSERT_TRUE(slot.guard->has_value());
      pid = (*slot.guard)->process.child().pid();
    }
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!has_ended(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(has_ended(pid));
  }
};

TEST_F(DocumentHealth, ASidecarThatAnswersAsItselfIsHealthy) {
  const auto health = call("editor_sidecar_health", json::object());
  ASSERT_TRUE(health.answer) << answer_text(health.answer);
  const json answer = json::parse(answer_text(health.answer));
  auto client = app::ensure_sidecar_client(app());
  ASSERT_TRUE(client);
  EXPECT_EQ(answer["instanceId"], client->instance_id);
  EXPECT_EQ(answer["status"], "ok");
  EXPECT_EQ(answer["protocolVersion"], "2.0");
  EXPECT_EQ(instance_changes(), 0);
}

TEST_F(DocumentHealth, ADeadSidecarIsRemovedOnceAndTheNextCommandStartsInstanceThree) {
  auto first = app::ensure_sidecar_client(app());
  ASSERT_TRUE(first);
  ASSERT_EQ(first->instance_number, 1u);
  kill_child();

  EXPECT_EQ(answer_text(call("editor_sidecar_health", json::object()).answer),
            "error:sidecar_unavailable");
  EXPECT_EQ(instance_changes(), 1);
  EXPECT_EQ(counter(), 2u);
  EXPECT_FALSE(sidecar().process_slot.lock().guard->has_value());

  const auto made = call("editor_create_blank_session", json::object());
  EXPECT_TRUE(made.answer) << answer_text(made.answer);
  auto next = app::ensure_sidecar_client(app());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->instance_number, 3u);
  EXPECT_NE(next->instance_id, first->instance_id);
  EXPECT_TRUE(call("editor_sidecar_health", json::object()).answer);
  EXPECT_EQ(instance_changes(), 1) << "a healthy check tells nothing";
}

TEST_F(DocumentHealth, ADeadSidecarFoundByAnotherCommandIsReportedOnceToo) {
  auto first = app::ensure_sidecar_client(app());
  ASSERT_TRUE(first);
  kill_child();

  const auto made = call("editor_create_blank_session", json::object());
  EXPECT_TRUE(made.answer) << answer_text(made.answer);
  EXPECT_EQ(instance_changes(), 1);
  auto next = app::ensure_sidecar_client(app());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->instance_number, 3u);
}

TEST_F(DocumentHealth, ALiveSidecarThatAnswersAsAnotherStays) {
  // The start's own identity call answers truly; the health check's does not.
  script(R"("/kelvor.sidecar.v2.LifecycleService/GetInfo": [{"calls": 1},
            {"instanceId": "another-instance"}])");
  auto client = app::ensure_sidecar_client(app());
  ASSERT_TRUE(client);

  EXPECT_EQ(answer_text(call("editor_sidecar_health", json::object()).answer),
            "error:sidecar_health_identity_mismatch");
  EXPECT_EQ(instance_changes(), 0);
  EXPECT_EQ(counter(), 1u);
  auto same = app::ensure_sidecar_client(app());
  ASSERT_TRUE(same);
  EXPECT_EQ(same->instance_id, client->instance_id);
}

}  // namespace document_health_test
}  // namespace wendle::commands::test
