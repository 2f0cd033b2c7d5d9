// The remembered last save problem in a real temporary data folder.
#include "services/reports/last_save_problem.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "child_processes.hpp"

namespace wendle::services::reports {
namespace last_save_problem_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Writes a problem with remember_save_problem and reads it back with report_last, each test in a
// temporary folder of its own. Having nothing to report is a success with an empty optional, so
// the tests look at the result first and then at the value inside. put_file makes files that
// remember_save_problem would not write, and a file's age is set through its write time.
const types::ReportInput kProblem{
    .id = "0f8fad5b-d9cb-469f-a165-70867728950e", .stage = "commit", .details = "保存失败"};

class LastSaveProblem : public ::testing::Test {
 protected:
  // The data folder does not exist yet: remembering makes it.
  fs::path data_dir() const { return temp_.path() / "data"; }
  fs::path file() const { return data_dir() / kLastSaveProblemFileName; }

  void put_file(const std::string& content) {
    fs::create_directories(data_dir());
    std::ofstream(file(), std::ios::binary) << content;
  }

  test::TempDir temp_;
};

TEST_F(LastSaveProblem, RemembersAProblemForTheNextLaunch) {
  auto none = report_last(data_dir());
  ASSERT_TRUE(none) << none.error().code;
  EXPECT_FALSE(*none);

  ASSERT_TRUE(remember_save_problem(data_dir(), kProblem));
  auto last = report_last(data_dir());
  ASSERT_TRUE(last && *last);
  EXPECT_EQ(**last, kProblem);
  const auto entries = std::distance(fs::directory_iterator(data_dir()), {});
  EXPECT_EQ(entries, 1) << "no temporary file is left beside it";
}

TEST_F(LastSaveProblem, RefusesALongOrUnnamedProblemAndKeepsThePreviousOne) {
  ASSERT_TRUE(remember_save_problem(data_dir(), kProblem));
  types::ReportInput longest = kProblem;
  // 16,000 characters are the most that is accepted. The file made from them must also read back,
  // so it has to stay below the size at which report_last drops a file.
  longest.details.assign(16000, 'x');
  types::ReportInput too_long = kProblem;
  too_long.details.assign(16001, 'x');
  types::ReportInput not_an_id = kProblem;
  not_an_id.id = "../escape";

  // The earlier problem must survive each refusal, so the check has to come before the stored file
  // is touched.
  for (const auto& refused : {too_long, not_an_id}) {
    auto result = remember_save_problem(data_dir(), refused);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "report_invalid");
    EXPECT_EQ(**report_last(data_dir()), kProblem);
  }
  ASSERT_TRUE(remember_save_problem(data_dir(), longest));
  EXPECT_EQ(**report_last(data_dir()), longest);
}

TEST_F(LastSaveProblem, DeletesAFileTooLargeOrTooOldAndKeepsABrokenOne) {
  // Here the size decides: this file goes, while the small unreadable one at the end of the test
  // stays.
  put_file(std::string(20001, ' '));
  EXPECT_FALSE(*report_last(data_dir()));
  EXPECT_FALSE(fs::exists(file()));

  ASSERT_TRUE(remember_save_problem(data_dir(), kProblem));
  const auto now = fs::file_time_type::clock::now();
  // The five seconds make up for the time that passes before report_last reads the clock; at
  // exactly 30 days the file could already be too old.
  fs::last_write_time(file(), now - 30 * 24h + 5s);
  EXPECT_TRUE(*report_last(data_dir())) << "30 days old is still fresh";
  fs::last_write_time(file(), now + 24h);
  EXPECT_TRUE(*report_last(data_dir())) << "a time in the future is fresh";
  fs::last_write_time(file(), now - 30 * 24h - 1s);
  EXPECT_FALSE(*report_last(data_dir()));
  EXPECT_FALSE(fs::exists(file()));

  // The details are missing, so there is no problem to report, but the file is left in place.
  put_file(R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "stage": "commit"})");
  EXPECT_FALSE(*report_last(data_dir()));
  EXPECT_TRUE(fs::exists(file()));
}

TEST_F(LastSaveProblem, WithoutADataFolderStorageFails) {
  // A failed folder lookup is passed in as it is, and its own code is replaced by
  // report_storage_failed.
  const base::Result<fs::path> no_folder = base::fail("app_data_dir_unavailable");
  auto remembered = remember_save_problem(no_folder, kProblem);
  ASSERT_FALSE(remembered);
  EXPECT_EQ(remembered.error().code, "report_storage_failed");
  auto last = report_last(no_folder);
  ASSERT_FALSE(last);
  EXPECT_EQ(last.error().code, "report_storage_failed");
}

}  // namespace last_save_problem_test
}  // namespace wendle::services::reports
