/*
 * Runs a real child process under an Application and checks that shutdown_sidecar empties the
 * process slot, sets the shutdown flag and advances the instance counter. The image folder is
 * removed by a pool job, so the tests reset `app`, which waits for the pool, before they look at
 * the disk. The last test goes through ensure_sidecar_client instead of filling the slot by hand.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "app/application.hpp"
#include "app/sidecar/library_folders.hpp"
#include "app/sidecar/shutdown_sidecar.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "editor/sidecar/spawn_sidecar_process.hpp"
#include "fake_shell_port.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace {

namespace fs = std::filesystem;
using testing::FakeShellPort;

class SidecarLifecycle : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so `app` already exists when the data folder is
  // set. This works because the folder is looked up later, when a test needs it.
  SidecarLifecycle() { port.data_dir = dir.path() / "data"; }

  void TearDown() override {
    app.reset();
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  EditorSidecarState& state() { return app->states().get<EditorSidecarState>(); }

  // Starts the stand-in engine and puts it in the state's slot, as a connected start would.
  pid_t start_sidecar() {
    auto fonts = editor_font_library_dir(*app);
    auto images = editor_image_library_dir(*app);
    auto process = editor::sidecar::spawn_sidecar_process(wendle::build_paths::kelvor_service(),
                                                          *fonts, *images);
    EXPECT_TRUE(process) << process.error().code;
    // Read the pid before the process is moved into the slot; afterwards the local object no
    // longer owns the child.
    const pid_t pid = process->child().pid();
    state().process_slot.lock().guard->emplace(
        editor::sidecar::RunningSidecar{std::move(*process), std::nullopt});
    return pid;
  }

  // Declaration order matters: `app` holds on to `port`, so it must be declared after it and thus
  // be destroyed first.
  wendle::test::TempDir dir;
  FakeShellPort port;
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

TEST_F(SidecarLifecycle, StopsTheRunningSidecarAndRemovesTheImageFolder) {
  const pid_t pid = start_sidecar();
  const fs::path images = *editor_image_library_dir(*app);
  const auto instance_before = state().instance_counter->load();

  shutdown_sidecar(*app);
  EXPECT_TRUE(state().shutting_down.is_set());
  EXPECT_EQ(state().instance_counter->load(), instance_before + 1);
  EXPECT_FALSE(state().process_slot.lock().guard->has_value());

  app.reset();  // the pool finishes the clean-up job
  // Signal 0 delivers nothing and only tests whether the pid exists. An exited child that nobody
  // has waited for still counts as existing, so a failure here shows that it was reaped too.
  EXPECT_NE(::kill(pid, 0), 0) << "the sidecar still runs";
  EXPECT_FALSE(fs::exists(images));
}

TEST_F(SidecarLifecycle, TheSecondCallFindsNothingToStopAndStillRemovesTheFolder) {
  start_sidecar();
  shutdown_sidecar(*app);  // the request to exit
  shutdown_sidecar(*app);  // the exit itself
  // Each shutdown adds one, even with an empty slot: 0 + 1 + 1 = 2. start_sidecar fills the slot
  // directly and leaves the counter alone.
  EXPECT_EQ(state().instance_counter->load(), 2u);
  app.reset();
  EXPECT_FALSE(fs::exists(*port.data_dir / "images" / std::to_string(::getpid())));
}

TEST_F(SidecarLifecycle, WithoutASidecarOnlyTheFolderIsRemoved) {
  shutdown_sidecar(*app);
  app.reset();
  EXPECT_FALSE(fs::exists(*port.data_dir / "images" / std::to_string(::getpid())));
}

}  // namespace
}  // namespace wendle::app

#include "app/sidecar/editor_sidecar_client.hpp"
#include "process_test_support.hpp"

namespace wendle::app {
namespace {

TEST_F(SidecarLifecycle, TheApplicationStartsItsSidecarOnFirstNeedAndNotAfterShutdown) {
  testing::ScopedEnvironmentVariable binary("KELVOR_SERVICE_BINARY",
                                            wendle::build_paths::kelvor_service());
  auto client = ensure_sidecar_client(*app);
  ASSERT_TRUE(client) << client.error().code;
  EXPECT_TRUE(state().process_slot.lock().guard->has_value());
  auto again = ensure_sidecar_client(*app);
  ASSERT_TRUE(again);
  // Still 1 after two requests: the first one started the sidecar and the second reused it.
  EXPECT_EQ(state().instance_counter->load(), 1u);

  shutdown_sidecar(*app);
  auto after = ensure_sidecar_client(*app);
  EXPECT_FALSE(after);
  EXPECT_EQ(after.error().code, "sidecar_closed");
}

}  // namespace
}  // namespace wendle::app
