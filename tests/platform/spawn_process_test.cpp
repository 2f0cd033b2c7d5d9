#include "platform/spawn_process.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/fd_io.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::platform {
namespace {

using namespace std::chrono_literals;

std::string read_to_end(const UniqueFd& fd) {
  std::string out;
  std::array<char, 4096> buffer;
  while (true) {
    auto got = read_some(fd.get(), buffer);
    if (!got || *got == 0) return out;
    out.append(buffer.data(), *got);
  }
}

ExitStatus wait_for_exit(ChildProcess& child) {
  for (int i = 0; i < 500; ++i) {
    auto status = child.try_wait();
    if (status && *status) return **status;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "child did not exit";
  return {};
}

SpawnRequest shell(std::string script) {
  SpawnRequest request;
  request.program = "/bin/sh";
  request.arguments = {"-c", std::move(script)};
  return request;
}

class SpawnProcess : public testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(test::children_left().empty()); }
};

TEST_F(SpawnProcess, PipesArgumentsEnvironmentAndWorkingFolderReachTheChild) {
  test::TempDir folder;
  auto request = shell("read line; echo \"$line|$WENDLE_A|$PWD\"; echo err >&2");
  request.extra_environment = {{"WENDLE_A", "first"}, {"WENDLE_A", "replaced"}};
  request.working_directory = folder.path();
  ::setenv("WENDLE_A", "original", 1);
  auto spawned = spawn_process(request);
  ::unsetenv("WENDLE_A");
  ASSERT_TRUE(spawned) << spawned.error();
  ASSERT_TRUE(write_all(spawned->stdin_pipe.get(), "hello\n"));
  spawned->stdin_pipe.reset();
  EXPECT_EQ(read_to_end(spawned->stdout_pipe), "hello|replaced|" + folder.path().string() + "\n");
  EXPECT_EQ(read_to_end(spawned->stderr_pipe), "err\n");
  auto status = wait_for_exit(spawned->child);
  EXPECT_TRUE(status.exited_normally());
  EXPECT_EQ(status.exit_code(), 0);
}

TEST_F(SpawnProcess, ALaterChildHoldsNoPipeOfAnEarlierOne) {
  // Were the first child's input pipe inherited by the second, closing ours would not end it.
  auto first = spawn_process(shell("exec cat"));
  ASSERT_TRUE(first) << first.error();
  auto second = spawn_process(shell("exec sleep 30"));
  ASSERT_TRUE(second) << second.error();
  first->stdin_pipe.reset();
  EXPECT_EQ(read_to_end(first->stdout_pipe), "");
  EXPECT_EQ(wait_for_exit(first->child).exit_code(), 0);
}

TEST_F(SpawnProcess, NullStreamsAndLowerPriority) {
  auto request = shell("cat; exec sleep 5");
  request.stdin_mode = request.stdout_mode = request.stderr_mode = StdioMode::null;
  request.below_normal_priority = true;
  auto spawned = spawn_process(request);
  ASSERT_TRUE(spawned) << spawned.error();
  EXPECT_FALSE(spawned->stdin_pipe || spawned->stdout_pipe || spawned->stderr_pipe);
  std::this_thread::sleep_for(100ms);  // cat ends at once on the null device; sleep takes over
  std::ifstream stat("/proc/" + std::to_string(spawned->child.pid()) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 19; ++i) fields >> field;  // field 19 is the nice value
  errno = 0;
  int own = ::getpriority(PRIO_PROCESS, 0);
  EXPECT_EQ(std::stoi(field), std::min(own + 10, 19));
  EXPECT_TRUE(spawned->child.kill());
  auto status = wait_for_exit(spawned->child);
  EXPECT_TRUE(status.killed_by_signal());
}

TEST_F(SpawnProcess, FailureGivesTheSystemTextAndNoChild) {
  SpawnRequest request;
  request.program = "/nonexistent/wendle-program";
  auto spawned = spawn_process(request);
  ASSERT_FALSE(spawned);
  EXPECT_EQ(spawned.error(), "No such file or directory");
}

TEST_F(SpawnProcess, WritingToAChildThatClosedItsInputFailsInsteadOfEndingTheProgram) {
  auto spawned = spawn_process(shell("exec 0<&-; exit 0"));
  ASSERT_TRUE(spawned) << spawned.error();
  wait_for_exit(spawned->child);
  auto written = write_all(spawned->stdin_pipe.get(), "more\n");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Broken pipe");
}

TEST_F(SpawnProcess, EndingTheHandleOfARunningChildKillsAndReapsIt) {
  auto spawned = spawn_process(shell("exec sleep 30"));
  ASSERT_TRUE(spawned) << spawned.error();
  pid_t pid = spawned->child.pid();
  spawned->child = ChildProcess();
  EXPECT_TRUE(test::children_left().empty()) << "child " << pid << " left";
}

TEST_F(SpawnProcess, AReapedChildKeepsItsStatusAndIsNotSignalled) {
  auto spawned = spawn_process(shell("exit 7"));
  ASSERT_TRUE(spawned) << spawned.error();
  auto status = wait_for_exit(spawned->child);
  EXPECT_EQ(status.exit_code(), 7);
  EXPECT_TRUE(spawned->child.kill());  // nothing is sent to a reaped id
  auto again = spawned->child.try_wait();
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->exit_code(), 7);
}

}  // namespace
}  // namespace wendle::platform
