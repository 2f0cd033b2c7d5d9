/*
 * Starts real programs through spawn_process and checks what a caller can observe: pipes, files,
 * environment, priority, signals, exit status and error text. Tests mostly pass a small script to
 * /bin/sh through `shell`, read its output with `read_to_end` and collect its end with
 * `wait_for_exit`. The order matters where a child reads its input: the test closes its own pipe
 * end before it expects the child's output to finish. After each test body the fixture checks that
 * no child process is left, so the handles in a test must have ended and reaped theirs by then.
 */
#include "platform/spawn_process.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/fd_io.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::platform {
namespace {

using namespace std::chrono_literals;

// Everything up to the end of the stream, or up to and without `last` when it comes first.
std::string read_to_end(const UniqueFd& fd, std::optional<char> last = std::nullopt) {
  // An empty `last` compares unequal to every byte, so without it only the end of the stream or a
  // failed read stops the loop. Reading one byte at a time leaves whatever follows `last` in the
  // pipe.
  std::string out;
  std::array<char, 1> byte;
  while (true) {
    auto got = read_some(fd.get(), byte);
    if (!got || *got == 0 || byte[0] == last) return out;
    out += byte[0];
  }
}

// The outer result tells whether waiting worked, the inner one whether the child ended within five
// seconds. Either failure is recorded without stopping the test, which goes on with a default
// status.
ExitStatus wait_for_exit(ChildProcess& child) {
  auto status = child.wait_until(ChildProcess::Clock::now() + 5s);
  if (status && *status) return **status;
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
  // Runs after the locals of the test body are destroyed, so a child still running at the end of a
  // body counts as left only if its handle did not end it.
  void TearDown() override { EXPECT_TRUE(test::children_left().empty()); }
};

TEST_F(SpawnProcess, PipesArgumentsEnvironmentAndWorkingFolderReachTheChild) {
  test::TempDir folder;
  auto request = shell("read line; echo \"$line|$WENDLE_A|$PWD\"; echo err >&2");
  // Three values compete for one name: "original" from this program, then "first" and "replaced"
  // from the request. The last one must win.
  request.extra_environment = {{"WENDLE_A", "first"}, {"WENDLE_A", "replaced"}};
  request.working_directory = folder.path();
  ::setenv("WENDLE_A", "original", 1);
  auto spawned = spawn_process(request);
  ::unsetenv("WENDLE_A");
  ASSERT_TRUE(spawned) << spawned.error().code;
  ASSERT_TRUE(write_all(spawned->stdin_pipe.get(), "hello\n"));
  // Reading both pipes one after the other cannot stall here, since the few bytes on standard
  // error fit in its pipe while standard output is read.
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
  ASSERT_TRUE(first) << first.error().code;
  // Must still be running during the checks below: an inherited write end would then stay open,
  // and `cat` would never see the end of its input.
  auto second = spawn_process(shell("exec sleep 30"));
  ASSERT_TRUE(second) << second.error().code;
  first->stdin_pipe.reset();
  EXPECT_EQ(read_to_end(first->stdout_pipe), "");
  EXPECT_EQ(wait_for_exit(first->child).exit_code(), 0);
}

TEST_F(SpawnProcess, NullStreamsAndLowerPriorityFromTheStart) {
  // With null input `cat` ends at once; with an inherited terminal or open pipe it could wait. The
  // sleep keeps the process there to be inspected and killed.
  auto request = shell("cat; exec sleep 5");
  request.stdin_mode = request.stdout_mode = request.stderr_mode = StdioMode::null;
  request.below_normal_priority = true;
  auto spawned = spawn_process(request);
  ASSERT_TRUE(spawned) << spawned.error().code;
  EXPECT_FALSE(spawned->stdin_pipe || spawned->stdout_pipe || spawned->stderr_pipe);
  // Read at once: the child is at its priority before its program starts.
  std::ifstream stat("/proc/" + std::to_string(spawned->child.pid()) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The second field is the program name in parentheses and may itself hold spaces or parentheses,
  // so counting starts after the last one. Skipping ") " lands on field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 19; ++i) fields >> field;  // field 19 is the nice value
  errno = 0;
  int own = ::getpriority(PRIO_PROCESS, 0);
  // The kernel caps niceness at 19: from 0 the child gets 10, from 15 it gets 19 and not 25.
  EXPECT_EQ(std::stoi(field), std::min(own + 10, 19));
  EXPECT_TRUE(spawned->child.kill());
  auto status = wait_for_exit(spawned->child);
  EXPECT_TRUE(status.killed_by_signal());
}

TEST_F(SpawnProcess, OutputStreamsShareTheOutputFileInTheOrderWritten) {
  test::TempDir folder;
  const auto log = folder.path() / "output.log";
  // Longer than the new output, so that a file overwritten but not truncated would show its old
  // tail.
  std::ofstream(log) << "an earlier run's output, longer than this run's\n";
  auto request = shell("echo one; echo two >&2; echo three");
  request.stdin_mode = StdioMode::null;
  // Were each stream to write from its own offset, "two" would land on top of "one".
  request.stdout_mode = request.stderr_mode = StdioMode::file;
  request.output_file = log;
  auto spawned = spawn_process(request);
  ASSERT_TRUE(spawned) << spawned.error().code;
  EXPECT_FALSE(spawned->stdout_pipe || spawned->stderr_pipe);
  EXPECT_EQ(wait_for_exit(spawned->child).exit_code(), 0);
  std::ifstream written(log);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(written)), {}), "one\ntwo\nthree\n");

  // A second child asked to append writes after the first one's output.
  auto appended = shell("echo four");
  appended.stdin_mode = StdioMode::null;
  appended.stdout_mode = StdioMode::file;
  appended.output_file = log;
  appended.append_output = true;
  auto second = spawn_process(appended);
  ASSERT_TRUE(second) << second.error().code;
  EXPECT_EQ(wait_for_exit(second->child).exit_code(), 0);
  std::ifstream both(log);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(both)), {}), "one\ntwo\nthree\nfour\n");

  // Standard input cannot read it, and a file that cannot be made starts no child.
  request.stdin_mode = StdioMode::file;
  EXPECT_FALSE(spawn_process(request));
  request.stdin_mode = StdioMode::null;
  request.output_file = folder.path() / "missing" / "output.log";
  auto unwritable = spawn_process(request);
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error().code, "No such file or directory");
}

TEST_F(SpawnProcess, FailureGivesTheSystemTextAndLeavesNoChild) {
  test::TempDir folder;
  const auto not_executable = folder.path() / "data.txt";
  // A plain file is created without execute permission, which is what makes starting it fail.
  std::ofstream(not_executable) << "text";
  // One way to fail per row. The last row has a program that exists, so its error can only come
  // from the working directory.
  struct Case {
    std::filesystem::path program;
    std::optional<std::filesystem::path> working_directory;
    const char* code;
  };
  const Case cases[] = {
      {"/nonexistent/wendle-program", std::nullopt, "No such file or directory"},
      {not_executable, std::nullopt, "Permission denied"},
      {"/bin/sh", folder.path() / "missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SpawnRequest request;
    request.program = c.program;
    request.working_directory = c.working_directory;
    auto spawned = spawn_process(request);
    ASSERT_FALSE(spawned) << c.program;
    EXPECT_EQ(spawned.error().code, c.code) << c.program;
  }
}

TEST_F(SpawnProcess, TheChildStartsWithNoBlockedSignalsAndSigpipeAtItsDefault) {
  // The children are made on a thread that blocks every signal, and this program ignores SIGPIPE.
  auto spawned = spawn_process(shell("exec grep -E '^Sig(Blk|Ign)' /proc/self/status"));
  ASSERT_TRUE(spawned) << spawned.error().code;
  std::istringstream lines(read_to_end(spawned->stdout_pipe));
  std::string name, mask;
  while (lines >> name >> mask) {
    const unsigned long long bits = std::stoull(mask, nullptr, 16);
    if (name == "SigBlk:") {
      EXPECT_EQ(bits, 0u);
    }
    if (name == "SigIgn:") {
      // Signal n is bit n - 1 of the mask: SIGPIPE is 13, so the bit tested is 0x1000.
      EXPECT_EQ(bits & (1ull << (SIGPIPE - 1)), 0u);
    }
  }
  // Grep exits with 0 only if some line matched, so an empty output cannot pass as a clean mask.
  EXPECT_EQ(wait_for_exit(spawned->child).exit_code(), 0);
}

TEST_F(SpawnProcess, AChildEndsWhenTheProgramThatStartedItIsKilled) {
  SpawnRequest request;
  request.program = wendle::build_paths::spawning_parent();
  request.stdin_mode = request.stderr_mode = StdioMode::null;
  auto parent = spawn_process(request);
  ASSERT_TRUE(parent) << parent.error().code;
  // The parent keeps its output open until it is killed, so reading has to stop at the line end.
  // An empty line means that it could not start its child.
  const std::string line = read_to_end(parent->stdout_pipe, '\n');
  ASSERT_FALSE(line.empty());
  // The process is a grandchild and cannot be waited for from here. A pidfd becomes readable when
  // its process ends and keeps meaning that process even if the id is reused.
  UniqueFd child(static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(line), 0)));
  ASSERT_TRUE(child.valid());
  pollfd child_ended{child.get(), POLLIN, 0};

  // The thread that asked for the child has ended; the child runs on.
  EXPECT_EQ(::poll(&child_ended, 1, 300), 0);
  ASSERT_TRUE(parent->child.kill());
  EXPECT_TRUE(wait_for_exit(parent->child).killed_by_signal());
  EXPECT_EQ(::poll(&child_ended, 1, 5000), 1) << "the child outlived the program that started it";
}

TEST_F(SpawnProcess, WritingToAChildThatClosedItsInputFailsInsteadOfEndingTheProgram) {
  auto spawned = spawn_process(shell("exec 0<&-; exit 0"));
  ASSERT_TRUE(spawned) << spawned.error().code;
  // Until the child has closed its end, the write could succeed into the pipe's buffer.
  wait_for_exit(spawned->child);
  auto written = write_all(spawned->stdin_pipe.get(), "more\n");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, "Broken pipe");
}

TEST_F(SpawnProcess, EndingTheHandleOfARunningChildKillsAndReapsIt) {
  auto spawned = spawn_process(shell("exec sleep 30"));
  ASSERT_TRUE(spawned) << spawned.error().code;
  pid_t pid = spawned->child.pid();
  // Assigning an empty handle must kill and reap before it returns, because the next line looks
  // for children at once.
  spawned->child = ChildProcess();
  EXPECT_TRUE(test::children_left().empty()) << "child " << pid << " left";
}

TEST_F(SpawnProcess, AReapedChildKeepsItsStatusAndIsNotSignalled) {
  auto spawned = spawn_process(shell("exit 7"));
  ASSERT_TRUE(spawned) << spawned.error().code;
  auto status = wait_for_exit(spawned->child);
  EXPECT_EQ(status.exit_code(), 7);
  EXPECT_TRUE(spawned->child.kill());  // nothing is sent to a reaped id
  // The kernel hands out an exit status once, so this second answer has to come from the handle.
  auto again = spawned->child.try_wait();
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->exit_code(), 7);
}

}  // namespace
}  // namespace wendle::platform
