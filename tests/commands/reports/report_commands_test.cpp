// The problem-report commands as the front end calls them, with the data folder in a real
// temporary folder.
#include "commands/reports/report_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/commands/command_test_support.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace report_commands_test {

namespace fs = std::filesystem;

// Written compactly in the order id, stage, details, because the read-back is compared as text and
// not as parsed JSON. The id is also the file name of the local copy that the submission test
// looks for.
constexpr char kReportInput[] =
    R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","stage":"export","details":"导出失败"})";

class ReportCommands : public ::testing::Test {
 protected:
  void SetUp() override { port.data_dir = temp.path() / "data"; }

  std::string call(std::string name, const std::string& payload = "{}") {
    return testing::answer_text(
        testing::call_command(*app, std::move(name), testing::json_payload(payload)).answer);
  }

  // Members are built from top to bottom, so the variable is set before the application is
  // created. They go in reverse, the application before its port and folder.
  testing::ScopedEnvironmentVariable api_base{"TARVO_API_BASE_URL", ""};
  wendle::test::TempDir temp;
  testing::FakeShellPort port;
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

TEST_F(ReportCommands, TheRememberedProblemComesBackAsSent) {
  EXPECT_EQ(call("report_last"), "null");
  EXPECT_EQ(call("report_remember", std::string(R"({"input":)") + kReportInput + "}"), "null");
  EXPECT_EQ(call("report_last"), kReportInput);
}

// Nobody signs in here, so the submission is refused, yet the report must still be on disk under
// its id.
TEST_F(ReportCommands, ASubmissionWithoutASignedInAccountKeepsItsLocalCopy) {
  EXPECT_EQ(call("report_submit", std::string(R"({"input":)") + kReportInput + "}"),
            "error:report_login_required");
  EXPECT_TRUE(fs::exists(temp.path() / "data" / "problem-reports" /
                         "0f8fad5b-d9cb-469f-a165-70867728950e.json"));
}

}  // namespace report_commands_test
}  // namespace wendle::app
