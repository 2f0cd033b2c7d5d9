// A second launch of the real program hands its PDF over to the running instance (this test's
// window, with the real single-instance guard and application core) and ends at once with status
// 0, without a display; the running instance queues the file and the page sees it in the inbox.
// A launch that arrives while the instance is ending is not taken over.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/single_instance.hpp"
#include "shell_harness.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"
#include "ui/app_context.hpp"
#include "ui/launch_relay.hpp"

extern char** environ;

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

struct ChildOutcome {
  int status = -1;
  std::chrono::milliseconds took{0};
};

// Runs the program in `directory` with XDG_RUNTIME_DIR set and DISPLAY removed; waits for it.
ChildOutcome run_program(const fs::path& directory, const fs::path& runtime,
                         std::vector<std::string> arguments) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("DISPLAY=") || text.starts_with("WAYLAND_DISPLAY=") ||
        text.starts_with("XDG_RUNTIME_DIR=")) {
      continue;
    }
    environment.emplace_back(text);
  }
  environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  arguments.insert(arguments.begin(), wendle::build_paths::wendle_program());
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  const auto started = std::chrono::steady_clock::now();
  pid_t child = -1;
  ChildOutcome outcome;
  if (posix_spawn(&child, wendle::build_paths::wendle_program(), &actions, nullptr, argv.data(),
                  envp.data()) == 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  posix_spawn_file_actions_destroy(&actions);
  return outcome;
}

bool inbox_holds(const base::JsonValue& inbox, std::string_view file_name) {
  for (const auto& request : inbox.value("requests", base::JsonValue::array())) {
    if (request.value("fileName", "") == file_name) return true;
  }
  return false;
}

// A private folder with a runtime folder for the guard and a PDF.
class SecondLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::ofstream(root / "doc.pdf") << "%PDF-1.7\n";
  }

  // This process as the first instance, taking launches over the way the program does.
  std::unique_ptr<platform::SingleInstanceGuard> first_instance(ShellHarness& harness) {
    auto claim = platform::claim_single_instance(runtime / kApplicationIdentifier,
                                                 {{"wendle"}, root.string()});
    if (!claim || claim->handed_over()) return nullptr;
    if (!claim->guard->start(relay_launches(harness.shell, *harness.app))) return nullptr;
    return std::move(claim->guard);
  }

  test::TempDir folder;
  const fs::path root = folder.path();
  const fs::path runtime = root / "runtime";
};

TEST_F(SecondLaunch, HandsItsPdfToTheRunningInstanceAndEndsAtOnce) {
  ShellHarness harness("open_queue.html");
  WENDLE_BUILD_OR_SKIP(harness);
  auto guard = first_instance(harness);
  ASSERT_TRUE(guard);

  // The second launch starts once the page has pulled its first (empty) inbox.
  ChildOutcome second;
  std::atomic<bool> second_ended{false};  // published after `second` is written
  bool launched = false;
  const bool queued = harness.run_until([&] {
    if (!launched && harness.has_report("inbox")) {
      launched = true;
      harness.spawn([&] {
        second = run_program(root, runtime, {"--ignored-option", "doc.pdf"});
        second_ended = true;
        harness.check();
      });
    }
    return second_ended &&
           std::ranges::any_of(harness.reports("inbox"), [](const base::JsonValue& inbox) {
             return inbox_holds(inbox, "doc.pdf");
           });
  });
  guard->stop();

  ASSERT_TRUE(second_ended) << "the second launch did not end";
  EXPECT_EQ(second.status, 0);
  EXPECT_LT(second.took, std::chrono::seconds(5));
  EXPECT_TRUE(queued) << "the running instance did not queue the file";
}

TEST_F(SecondLaunch, ArrivingWhileTheInstanceEndsIsNotTakenOverAndStartsOnItsOwn) {
  ShellHarness harness("open_queue.html");
  WENDLE_BUILD_OR_SKIP(harness);
  auto guard = first_instance(harness);
  ASSERT_TRUE(guard);
  ASSERT_TRUE(harness.run_until([&] { return harness.has_report("inbox"); }));

  // The loop has ended and the guard still listens: the program is on its way out.
  platform::SingleInstanceOptions impatient;
  impatient.hand_over_deadline = std::chrono::milliseconds(500);
  const platform::SecondLaunch launch{{"wendle", "doc.pdf"}, root.string()};
  auto refused =
      platform::claim_single_instance(runtime / kApplicationIdentifier, launch, impatient);
  ASSERT_FALSE(refused) << "an ending instance told the launch it was taken over";

  guard.reset();
  auto after = platform::claim_single_instance(runtime / kApplicationIdentifier, launch, impatient);
  ASSERT_TRUE(after) << after.error().code;
  EXPECT_FALSE(after->handed_over()) << "the launch starts as the first instance";
}

}  // namespace
}  // namespace wendle::ui::testing
