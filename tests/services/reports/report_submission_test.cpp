// Submitting problem reports to the real stand-in maker server, with the local copies in a real
// temporary data folder.
#include "services/reports/report_submission.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "maker_standin.hpp"

namespace wendle::services::reports {
namespace report_submission_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr char kReportsPath[] = "/api/pdf-reports";
constexpr char kToken[] = "token-of-the-reporter";
const types::ReportInput kReport{
    .id = "6ba7b810-9dad-41d1-80b4-00c04fd430c8", .stage = "export", .details = "导出失败: disk"};
// The exact bytes expected both in the request body and in the local copy. Both are compared as
// text, so the ascending key order and the unescaped UTF-8 details are part of what is tested.
constexpr char kDocument[] =
    R"({"appVersion":"4.2.1","details":"导出失败: disk","id":"6ba7b810-9dad-41d1-80b4-00c04fd430c8",)"
    R"("platform":"windows","stage":"export"})";

class ReportSubmission : public ::testing::Test {
 protected:
  // A failed assertion here ends the set-up, and GoogleTest then skips the test body, so tests can
  // use maker_ without checking it.
  void SetUp() override {
    auto started = test::MakerStandin::start();
    ASSERT_TRUE(started) << started.error().code;
    maker_ = std::move(*started);
    ASSERT_TRUE(maker_->add_token(kToken, {{"id", 7}, {"name", "Reporter"}}));
  }

  // The token callback reads token_ when the service asks for it, so clearing token_ before this
  // call is enough to be signed out.
  base::Result<types::ReportResult> submit(const types::ReportInput& report = kReport) {
    return submit_report({.app_data_dir = temp_.path() / "data",
                          .api_base_url = base_url_,
                          .app_version = "4.2.1",
                          .read_token = [this] { return base::Result<std::string>(token_); }},
                         report);
  }

  // The fixture does not create this folder, so its existence shows that the service, or the test
  // itself, wrote something.
  fs::path reports_dir() const { return temp_.path() / "data" / kProblemReportsFolderName; }
  fs::path local_copy() const { return reports_dir() / (kReport.id + ".json"); }

  // A file that cannot be opened gives an empty string, so comparing this with kDocument also
  // proves that the copy exists.
  std::string local_copy_text() const {
    std::ifstream in(local_copy(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::unique_ptr<test::MakerStandin> maker_;
  test::TempDir temp_;
  // Stays empty until a test sets it; the test of an unusable base relies on that.
  std::string base_url_;
  std::string token_ = kToken;
};

TEST_F(ReportSubmission, AConfirmedReportGivesItsResultAndDropsTheLocalCopy) {
  // The two trailing slashes must not reach the request: the path checked below is still exactly
  // kReportsPath.
  base_url_ = maker_->origin() + "//";
  auto result = submit();
  ASSERT_TRUE(result) << result.error().code << " " << result.error().detail;
  EXPECT_EQ(*result, (types::ReportResult{.id = kReport.id, .attachment_status = "none"}));
  EXPECT_FALSE(fs::exists(local_copy()));

  const json requests = maker_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], kReportsPath);
  EXPECT_EQ(requests[0]["body"], kDocument);
  // The token is the whole header value, with no scheme word before it.
  EXPECT_EQ(test::MakerStandin::header_of(requests[0], "Authorization"), kToken);
  EXPECT_EQ(test::MakerStandin::header_of(requests[0], "Content-Type"), "application/json");
  EXPECT_FALSE(test::MakerStandin::header_of(requests[0], "bundle"));
}

TEST_F(ReportSubmission, SignedOutKeepsTheLocalCopyAndSendsNothing) {
  base_url_ = maker_->origin();
  // An empty token counts as signed out. The copy found below shows that it is written before the
  // token is looked at.
  token_.clear();
  auto result = submit();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "report_login_required");
  EXPECT_EQ(local_copy_text(), kDocument);
  EXPECT_TRUE(maker_->requests().empty());
}

TEST_F(ReportSubmission, RefusedReportsKeepTheirLocalCopy) {
  struct Case {
    json entry;
    std::string error;
  };
  // The 503 fails although its body says code 0, and the 302 is reported, not followed. Code 401
  // in the body gives the same error as an empty token. For 5003 the message is split at its first
  // colon and the code put between: "report_attachment_read_failed", then "api_code=5003", then
  // the rest. Valid JSON with text after it is refused as a whole.
  const Case cases[] = {
      {{{"status", 503}, {"json", {{"code", 0}}}}, "report_server_failed:http_status=503"},
      {{{"status", 302}, {"headers", {{"Location", "https://elsewhere.example.com/"}}}},
       "report_server_failed:http_status=302"},
      {{{"json", {{"code", 401}, {"message", "login"}}}}, "report_login_required"},
      {{{"json",
         {{"code", 5003},
          {"message", "report_attachment_read_failed:oss_code=AccessDenied:request_id=ab-12"}}}},
       "error_code=report_attachment_read_failed:api_code=5003:oss_code=AccessDenied:request_id="
       "ab-12"},
      {{{"body", "{\"code\": 0} trailing"}}, "report_response_invalid"},
  };
  base_url_ = maker_->origin();
  for (const auto& c : cases) {
    ASSERT_TRUE(maker_->script({{kReportsPath, {c.entry}}}));
    auto result = submit();
    ASSERT_FALSE(result) << c.entry.dump();
    EXPECT_EQ(result.error().code, c.error) << c.entry.dump();
    // The id is the same in every round, so all rounds use one and the same copy file.
    EXPECT_EQ(local_copy_text(), kDocument) << c.entry.dump();
  }
}

TEST_F(ReportSubmission, AConfirmationWithoutAResultStillDropsTheLocalCopy) {
  base_url_ = maker_->origin();
  // Code 0 alone means that the server has taken the report, so the copy goes even though the
  // caller gets an error for the absent result.
  ASSERT_TRUE(maker_->script({{kReportsPath, {{{"json", {{"code", 0}}}}}}}));
  auto result = submit();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "report_response_invalid");
  EXPECT_FALSE(fs::exists(local_copy()));
}

TEST_F(ReportSubmission, AnInvalidReportWritesAndSendsNothing) {
  base_url_ = maker_->origin();
  types::ReportInput saved = kReport;
  saved.stage = "save";
  types::ReportInput too_long = kReport;
  too_long.details.assign(512001, 'x');
  // Either fault alone must be refused: a stage that is not accepted, or details of 512001 bytes.
  for (const auto& report : {saved, too_long}) {
    auto result = submit(report);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "report_invalid");
  }
  // Not even the folder exists, so the report is checked before anything touches the disk.
  EXPECT_FALSE(fs::exists(reports_dir()));
  EXPECT_TRUE(maker_->requests().empty());
}

TEST_F(ReportSubmission, AnUnusableBaseIsANetworkFailureAfterTheCopyIsKept) {
  auto result = submit();  // the base is empty
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "report_network_failed");
  // The copy is written before the request is attempted, so a base that cannot be used does not
  // lose the report.
  EXPECT_EQ(local_copy_text(), kDocument);
}

TEST_F(ReportSubmission, CleansOnlyRegularFilesOlderThanThreeDays) {
  base_url_ = maker_->origin();
  // Signed out, the submission stops short of the network but still writes its copy and cleans the
  // folder.
  token_.clear();
  fs::create_directories(reports_dir() / "old-folder");
  const fs::path outside = temp_.path() / "outside.txt";
  // File times have their own clock, whose epoch may differ from that of system_clock, so the ages
  // are counted from this one.
  const auto now = fs::file_time_type::clock::now();
  for (const auto& path : {reports_dir() / "old.json", reports_dir() / "recent.json",
                           reports_dir() / "future.json", outside}) {
    std::ofstream(path) << "{}";
  }
  // One minute on either side of 72 hours leaves room for a slow run: 72 h 1 min goes, 71 h 59 min
  // stays.
  fs::last_write_time(reports_dir() / "old.json", now - 72h - 1min);
  fs::last_write_time(reports_dir() / "recent.json", now - 72h + 1min);
  fs::last_write_time(reports_dir() / "future.json", now + 24h);
  fs::last_write_time(reports_dir() / "old-folder", now - 240h);
  fs::last_write_time(outside, now - 240h);
  // The link leads to a regular file ten days old, so a clean-up that followed links would take
  // link.json for an old file and delete it.
  fs::create_symlink(outside, reports_dir() / "link.json");

  ASSERT_FALSE(submit());
  EXPECT_FALSE(fs::exists(reports_dir() / "old.json"));
  for (const char* kept : {"recent.json", "future.json", "old-folder", "link.json"}) {
    // symlink_status looks at the link itself; a plain exists() would answer for its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(reports_dir() / kept))) << kept;
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(local_copy()));
}

}  // namespace report_submission_test
}  // namespace wendle::services::reports
