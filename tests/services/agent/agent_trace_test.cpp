// The agent's trace lines on standard error: when they are written, what one reads, and that lines
// written at the same time stay whole.
#include "services/agent/agent_trace.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "tests/app/process_test_support.hpp"
#include "tests/support/stderr_capture.hpp"

namespace wendle::services::agent {
namespace agent_trace_test {

using app::testing::ScopedEnvironmentVariable;

// Writes one event with the variable set to the given value, or removed for nullopt, and returns
// the trace lines that reached standard error. The variable is settled before the event is
// written, and the capture ends before its lines are read.
std::vector<std::string> traced_lines(std::optional<std::string> variable) {
  std::optional<ScopedEnvironmentVariable> set;
  if (variable)
    set.emplace("PDF_AGENT_TRACE", *variable);
  else
    ::unsetenv("PDF_AGENT_TRACE");
  test::StderrCapture capture;
  trace_agent_event("ticket.start", "", "requesting");
  capture.restore();
  return capture.lines_starting(std::string(kAgentTracePrefix));
}

TEST(AgentTrace, IsWrittenOnlyWhileTheVariableIsExactlyOne) {
  // The values " 1" and "10" would pass a check that parses a number or looks at the first
  // character only, so they pin the comparison to the whole text.
  for (std::optional<std::string> off :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("0"), std::optional<std::string>("true"),
        std::optional<std::string>(" 1"), std::optional<std::string>("10")}) {
    EXPECT_TRUE(traced_lines(off).empty()) << off.value_or("(unset)");
  }
  EXPECT_EQ(traced_lines("1"),
            std::vector<std::string>{
                R"([agent-trace] {"runId":"","stage":"ticket.start","status":"requesting"})"});
}

TEST(AgentTrace, ARunIdIsEscapedAsJsonAndTheLineStaysOneLine) {
  // The run id holds a quote, a backslash and a real line break. The break comes out as a
  // backslash and an n, which leaves the final newline as the only one in the line.
  EXPECT_EQ(agent_trace_line("lease.renew", "a\"b\\c\nd", "renewed"),
            "[agent-trace] {\"runId\":\"a\\\"b\\\\c\\nd\",\"stage\":\"lease.renew\","
            "\"status\":\"renewed\"}\n");
}

TEST(AgentTrace, LinesOfTracesRunningAtOnceNeverInterleave) {
  ScopedEnvironmentVariable on("PDF_AGENT_TRACE", "1");
  test::StderrCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        trace_agent_event("lease.renew", "run-" + std::to_string(t) + std::string(40, 'x'),
                          "renewed");
    });
  }
  for (auto& thread : threads) thread.join();
  capture.restore();
  const auto lines = capture.lines_starting(std::string(kAgentTracePrefix));
  // 8 threads write 200 events each, which makes 1600 lines. A line broken into by another would
  // lose its prefix at the start or fail to parse below.
  ASSERT_EQ(lines.size(), 1600u);
  for (const auto& line : lines) {
    // With exceptions turned off, a broken line parses to a discarded value, so the next check
    // fails and prints that line.
    const auto event = nlohmann::json::parse(line.substr(kAgentTracePrefix.size()), nullptr, false);
    ASSERT_TRUE(event.is_object()) << line;
    EXPECT_EQ(event["status"], "renewed");
  }
}

}  // namespace agent_trace_test
}  // namespace wendle::services::agent
