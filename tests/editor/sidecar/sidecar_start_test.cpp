#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fstream>

#include "base/utf8.hpp"
#include "editor/sidecar/sidecar_secret.hpp"
#include "platform/spawn_process.hpp"
#include "tests/editor/sidecar_test_support.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::StandInTest;

std::chrono::milliseconds time_to_stop(SidecarProcess& process) {
  auto start = Clock::now();
  stop_sidecar_child(process);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

platform::ExitStatus exit_status(SidecarProcess& process) {
  auto status = process.child().try_wait();
  // Two layers are checked: the wait itself may fail, or it may succeed with no status because the
  // child still runs. Either one records a failure and returns an empty status, so the calling
  // test goes on.
  if (!status || !*status) {
    ADD_FAILURE() << "the child has not been reaped";
    return {};
  }
  return **status;
}

class SidecarStart : public StandInTest {};

TEST_F(SidecarStart, AWellBehavedSidecarHandsOverItsIdentityAndExitsUnkilledWhenItsInputCloses) {
  auto process = start("");
  ASSERT_TRUE(process) << process.error().code;
  const auto& handshake = process->handshake();
  EXPECT_EQ(handshake.protocol_version, "2.0");
  EXPECT_EQ(handshake.transport, "grpc");
  EXPECT_EQ(handshake.api_package, "kelvor.sidecar.v2");
  EXPECT_EQ(handshake.host, "127.0.0.1");
  EXPECT_NE(handshake.port, 0);
  EXPECT_FALSE(handshake.instance_id.empty());
  EXPECT_EQ(process->secret().size(), 64u);
  EXPECT_TRUE(test_support::holds_secret_shape(process->secret()));

  // Staying under the half second after which a stop kills shows that the closed input alone ended
  // the child; the normal exit below confirms it.
  EXPECT_LT(time_to_stop(*process), 500ms);
  auto status = exit_status(*process);
  EXPECT_TRUE(status.exited_normally());
  EXPECT_EQ(status.exit_code(), 0);
  EXPECT_EQ(diagnostics_.text(), "");
}

TEST_F(SidecarStart, EachStartDrawsAFreshSecretAndInstance) {
  auto first = start("");
  auto second = start("");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->secret(), second->secret());
  EXPECT_NE(first->handshake().instance_id, second->handshake().instance_id);
}

TEST_F(SidecarStart, ASidecarIgnoringTheEndOfItsInputIsKilledAfterAboutHalfASecond) {
  auto process = start("ignore-stdin-eof");
  ASSERT_TRUE(process) << process.error().code;
  auto took = time_to_stop(*process);
  // The lower bound shows that the child got its time to leave by itself, the upper one that the
  // kill followed promptly. The 50 ms below half a second is tolerance for timing.
  EXPECT_GE(took, 450ms);
  EXPECT_LT(took, 1000ms);
  auto status = exit_status(*process);
  EXPECT_TRUE(status.killed_by_signal());
  EXPECT_EQ(status.signal_number(), SIGKILL);
  EXPECT_EQ(diagnostics_.text(), "");  // it died within the kill wait
}

TEST_F(SidecarStart, EndingTheHandleStopsTheSidecar) {
  // Copied out of the inner scope, because the handle is already gone when the failure message
  // needs the number.
  pid_t pid = 0;
  {
    auto process = start("");
    ASSERT_TRUE(process) << process.error().code;
    pid = process->child().pid();
  }
  EXPECT_TRUE(wendle::test::child_pids().empty()) << "child " << pid << " still there";
}

// With an empty end, the start has to be the complete error text. Otherwise the two parts frame a
// middle that is left open, such as a column that depends on the instance id.
struct FailureCase {
  const char* name;
  const char* faults;
  std::string starts;     // the error text begins with this
  std::string ends = "";  // and ends with this
  std::chrono::milliseconds timeout = 10s;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SidecarStartFailure : public StandInTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SidecarStartFailure, GivesItsErrorTextAndLeavesNoChild) {
  const auto& c = GetParam();
  auto started = Clock::now();
  auto process = start(c.faults, c.timeout);
  ASSERT_FALSE(process) << "started with faults " << c.faults;
  EXPECT_TRUE(process.error().code.starts_with(c.starts)) << process.error().code;
  EXPECT_TRUE(process.error().code.ends_with(c.ends)) << process.error().code;
  // Every string ends with the empty string, so the check above says nothing for these cases and
  // the full comparison takes its place.
  if (c.ends.empty()) {
    EXPECT_EQ(process.error().code, c.starts);
  }
  // The failed child was killed, not waited for: the start ends soon after its verdict.
  EXPECT_LT(Clock::now() - started, c.timeout + 1500ms);
  EXPECT_FALSE(test_support::holds_secret_shape(process.error().code));
  EXPECT_EQ(diagnostics_.text(), "");
}

// Several rows repeat the handshake unit cases through a real pipe, to show that the start passes
// these verdicts on unchanged. The timeout rows shorten the limit, since they have to sit it out:
// a sidecar that leaves its output open without a line end looks the same as a slow one. In
// BadJson, column 41 is the g of the unquoted grpc.
INSTANTIATE_TEST_SUITE_P(
    Handshake, SidecarStartFailure,
    testing::Values(
        FailureCase{"BannerBeforeHandshake", "banner",
                    "sidecar_handshake_invalid: expected value at line 1 column 1; "
                    "received=kelvor stand-in engine 0.1.0-standin starting"},
        FailureCase{"BadJson", "bad-json",
                    "sidecar_handshake_invalid: expected value at line 1 column 41; ",
                    "received={\"protocolVersion\": \"2.0\", \"transport\": grpc"},
        FailureCase{"WrongVersion", "wrong-version", "protocol_version_mismatch"},
        FailureCase{"WrongVersionBeforeEmptyInstance",
                    "wrong-version,instance-id=", "protocol_version_mismatch"},
        FailureCase{"PortZero", "port=0", "sidecar_handshake_invalid"},
        FailureCase{"EmptyInstance", "instance-id=", "sidecar_handshake_invalid"},
        FailureCase{"Port70000", "port=70000",
                    "sidecar_handshake_invalid: invalid value: integer `70000`, expected u16 at "
                    "line 1 column ",
                    ",\"host\":\"127.0"},  // the quote stops at 160 characters
        FailureCase{"HostName", "host=localhost", "sidecar_host_invalid"},
        FailureCase{"BracketedV6", "host=[::1]", "sidecar_host_invalid"},
        FailureCase{"OtherHost", "host=10.0.0.1", "sidecar_host_not_loopback"},
        FailureCase{"MappedLoopback", "host=::ffff:127.0.0.1", "sidecar_host_not_loopback"},
        FailureCase{"BlankFirstLine", "blank-line", "sidecar_handshake_empty"},
        FailureCase{"FirstLineNotUtf8", "invalid-utf8",
                    "sidecar_handshake_read_failed: stream did not contain valid UTF-8"},
        FailureCase{"NoLineEndWhileOutputStaysOpen", "no-line-end", "sidecar_handshake_timeout", "",
                    1500ms},
        FailureCase{"SlowHandshake", "handshake-delay=60000", "sidecar_handshake_timeout", "",
                    1000ms}),
    [](const auto& info) { return std::string(info.param.name); });

class SidecarStartAccepted : public StandInTest, public testing::WithParamInterface<const char*> {};

TEST_P(SidecarStartAccepted, Starts) {
  auto process = start(GetParam());
  ASSERT_TRUE(process) << process.error().code;
  EXPECT_TRUE(time_to_stop(*process) < 500ms);
  EXPECT_TRUE(exit_status(*process).exited_normally());
}

// A line without an end is accepted once the output closes, in contrast to the timeout case where
// it stays open. A delay of 300 ms is simply waited out.
INSTANTIATE_TEST_SUITE_P(Handshake, SidecarStartAccepted,
                         testing::Values("array-form", "no-line-end,close-stdout", "host=127.9.9.9",
                                         "host=::1", "handshake-delay=300"));

TEST_F(SidecarStart, ASidecarThatExitsSilentlyIsReportedWithItsStandardError) {
  auto process = start("exit-before-handshake");
  ASSERT_FALSE(process);
  // An output that ends without a byte gives the same code as a blank line; the child's own words
  // go to standard error, not into the error text.
  EXPECT_EQ(process.error().code, "sidecar_handshake_empty");
  EXPECT_EQ(diagnostics_.text(),
            "kelvor sidecar startup failed:\nstand-in engine: giving up before the handshake\n");
}

// On a timeout the tail becomes part of the error text. A pipe usually holds far less than
// 4,000,000 bytes, so the child reaches the end of its flood only if standard error is drained
// while the start still waits for the handshake.
TEST_F(SidecarStart, ATimeoutQuotesTheLast8192BytesOfAClosedStandardError) {
  auto process = start("stderr-flood=4000000,handshake-delay=60000", 3s);
  ASSERT_FALSE(process);
  std::string prefix = "sidecar_handshake_timeout: ";
  ASSERT_TRUE(process.error().code.starts_with(prefix)) << process.error().code.substr(0, 200);
  std::string tail = process.error().code.substr(prefix.size());
  EXPECT_LE(tail.size(), 8192u);
  EXPECT_GT(tail.size(), 8000u);
  EXPECT_TRUE(base::is_valid_utf8(tail));
  EXPECT_TRUE(tail.ends_with("flood\nflood ends here")) << tail.substr(tail.size() - 100);
}

TEST_F(SidecarStart, AnEngineThatCannotBeRunFailsToStart) {
  auto not_executable = dir_.path() / "kelvor_service";
  // The stream is a temporary, so the file is written and closed before the spawn. It is created
  // without execute permission, which makes running it fail.
  std::ofstream(not_executable) << "#!/bin/sh\n";
  auto process = spawn_sidecar_process(not_executable, dir_.path(), dir_.path());
  ASSERT_FALSE(process);
  EXPECT_EQ(process.error().code, "sidecar_start_failed: Permission denied");
  process = spawn_sidecar_process(dir_.path() / "missing", dir_.path(), dir_.path());
  ASSERT_FALSE(process);
  EXPECT_EQ(process.error().code, "sidecar_start_failed: No such file or directory");
}

TEST_F(SidecarStart, ASecretEchoedByTheSidecarNeverReachesAnErrorTextOrStandardError) {
  auto process = start("leak-secret");
  ASSERT_FALSE(process);
  // The leaked secret arrives in the handshake line, which a parse error quotes, so redaction has
  // to cover the quote as well. The second start sends it through standard error.
  EXPECT_TRUE(process.error().code.ends_with("; received=[secret]")) << process.error().code;
  EXPECT_FALSE(test_support::holds_secret_shape(process.error().code));

  process = start("leak-secret,exit-before-handshake");
  ASSERT_FALSE(process);
  EXPECT_EQ(diagnostics_.text(),
            "kelvor sidecar startup failed:\nstand-in engine: the secret is [secret]\n"
            "stand-in engine: giving up before the handshake\n");
}

TEST_F(SidecarStart, AgentTraceLinesAreEchoedWhileTracingIsOn) {
  auto process = start("trace-lines", 10s, true);
  ASSERT_TRUE(process) << process.error().code;
  // The trace line may arrive after the start has returned, so the text is waited for.
  EXPECT_EQ(diagnostics_.wait_for("planning"), "[agent-trace] planning step 1\n");
}

TEST_F(SidecarStart, AgentTraceLinesStayQuietWhileTracingIsOff) {
  auto process = start("trace-lines", 10s, false);
  ASSERT_TRUE(process) << process.error().code;
  // A line that must not appear cannot be waited for; the pause gives it time to show up if it
  // were echoed.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(diagnostics_.text(), "");
}

TEST(SidecarSecret, AFailedWriteNamesTheSystemErrorNotTheSecret) {
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the whole test
  // process. Once the signal is ignored, the write fails with "Broken pipe" instead. The read end
  // therefore has to be closed before the write.
  platform::ignore_sigpipe();
  std::array<int, 2> fds{};
  ASSERT_EQ(::pipe(fds.data()), 0);
  ::close(fds[0]);
  auto written = write_secret_line(fds[1], std::string(64, 'a'));
  ::close(fds[1]);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, "sidecar_secret_write_failed: Broken pipe");
}

}  // namespace
}  // namespace wendle::editor::sidecar
