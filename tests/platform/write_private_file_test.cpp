// Writing secrets: a private folder, and files replaced whole or not at all.
#include "platform/write_private_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform_errors.hpp"
#include "platform/private_folder.hpp"
#include "platform/read_file_if_present.hpp"
#include "tests/support/child_processes.hpp"
#include "tests/support/folder_files.hpp"

namespace wendle::platform {
namespace {

// Gives 0 when the path cannot be read, which no test expects.
unsigned private_file_test_mode(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Files may grow to `limit` bytes while it lives; writing beyond fails with EFBIG (not SIGXFSZ).
class PrivateFileTestSizeLimit {
 public:
  // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft one
  // again without privileges. The limit holds for the whole process, so keep the object's scope
  // small.
  explicit PrivateFileTestSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit drops, because the default action of SIGXFSZ ends the process.
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the limit before the handler, so the default action is never in force while the limit
  // is low.
  ~PrivateFileTestSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_handler_{};
};

TEST(PrivateFolder, IsMadeWithItsParentsOrNarrowedToItsOwnerAndRefusesWhatIsNoFolder) {
  test::TempDir dir;
  const auto nested = dir.path() / "a" / "b";
  // Neither "a" nor "b" exists yet, so both modes below are those of newly made folders.
  ASSERT_TRUE(ensure_private_folder(nested));
  EXPECT_EQ(private_file_test_mode(dir.path() / "a"), 0700u);
  EXPECT_EQ(private_file_test_mode(nested), 0700u);

  // Open to its group and others, to its group only, to others only.
  for (const mode_t wider : {0755u, 0770u, 0705u, 0701u}) {
    ::chmod(nested.c_str(), wider);
    ASSERT_TRUE(ensure_private_folder(nested));
    EXPECT_EQ(private_file_test_mode(nested), 0700u) << std::oct << wider;
  }

  // The link points to a folder that is already 0700, so the refusal is about the link itself.
  std::filesystem::create_directory_symlink(nested, dir.path() / "link");
  EXPECT_FALSE(ensure_private_folder(dir.path() / "link"));
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_FALSE(ensure_private_folder(dir.path() / "file"));
}

// The old file is 0644, so the 0600 found afterwards shows that its mode is not carried over.
TEST(WritePrivateFile, ReplacesTheTargetWithAnOwnerOnlyFileAndLeavesNothingElse) {
  test::TempDir dir;
  const auto target = dir.path() / "secret";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0644);
  ASSERT_TRUE(write_private_file(target, "new"));
  EXPECT_EQ(test::file_contents(target), "new");
  EXPECT_EQ(private_file_test_mode(target), 0600u);
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"secret"});
}

TEST(WritePrivateFile, AFailedRenameLeavesTheOldEntryAndNoTemporaryFile) {
  test::TempDir dir;
  const auto target = dir.path() / "secret";
  // A file cannot be renamed over a directory, so the replacement fails at its last step.
  std::filesystem::create_directory(target);
  std::ofstream(target / "inside") << "old";
  EXPECT_FALSE(write_private_file(target, "new"));
  EXPECT_EQ(test::file_contents(target / "inside"), "old");
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"secret"});
}

TEST(WritePrivateFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  test::TempDir dir;
  const auto target = dir.path() / "secret";
  std::ofstream(target) << "old";
  {
    // The 64 bytes cannot fit under the limit of 8. The block ends before the checks, so they run
    // with the old limit.
    PrivateFileTestSizeLimit limit(8);
    EXPECT_FALSE(write_private_file(target, std::string(64, 'n')));
  }
  EXPECT_EQ(test::file_contents(target), "old");
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"secret"});
}

TEST(ReadFileIfPresent, TellsAMissingFileFromOnesItMustNotRead) {
  test::TempDir dir;
  // Absence is a success holding an empty optional, so the two checks look at different layers.
  auto missing = read_file_if_present(dir.path() / "none", 16);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);

  // One byte more than the 16 allowed.
  std::ofstream(dir.path() / "large") << std::string(17, 'x');
  auto large = read_file_if_present(dir.path() / "large", 16);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().code, kFileTooLarge);

  // A FIFO without a writer would block a plain open for reading, so the call must come back with
  // an error instead of hanging.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  auto fifo = read_file_if_present(dir.path() / "fifo", 16);
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().code, kNotARegularFile);
}

}  // namespace
}  // namespace wendle::platform
