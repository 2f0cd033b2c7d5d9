// Replacing a file whole: the content changes, the permissions and the group of the replaced file
// stay, a new file gets those of any new file of the user, and nothing is half written.
#include "platform/file_replacement.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fd_io.hpp"
#include "platform/file_permissions.hpp"
#include "tests/support/child_processes.hpp"
#include "tests/support/file_modes.hpp"
#include "tests/support/folder_files.hpp"

namespace wendle::platform {
namespace {

// Writes `bytes` over `target` through ".staged" beside it.
base::Result<> replace_with(const std::filesystem::path& target, std::string_view bytes) {
  auto replacement = FileReplacement::begin(target, target.parent_path() / ".staged");
  if (!replacement) return base::fail(replacement.error());
  if (auto written = write_all(replacement->fd(), bytes); !written) return written;
  if (auto finished = replacement->finish_writing(); !finished) return finished;
  return replacement->replace_target();
}

TEST(FileReplacement, TheReplacedFileKeepsItsPermissions) {
  for (const unsigned mode : {0600u, 0640u, 0604u, 0755u}) {
    SCOPED_TRACE(mode);
    test::TempDir dir;
    const auto target = dir.path() / "doc.pdf";
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(replace_with(target, "new"));
    EXPECT_EQ(test::file_contents(target), "new");
    EXPECT_EQ(test::permission_bits(target), mode);
    EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"doc.pdf"});
  }
}

TEST(FileReplacement, ANewFileGetsTheModeOfAnyNewFileUnderTheUmask) {
  for (const mode_t mask : {022u, 077u, 027u, 002u}) {
    SCOPED_TRACE(mask);
    const test::ScopedUmask umask(mask);
    EXPECT_EQ(new_file_mode(), 0666u & ~mask);
    test::TempDir dir;
    ASSERT_TRUE(replace_with(dir.path() / "new.pdf", "new"));
    EXPECT_EQ(test::permission_bits(dir.path() / "new.pdf"), 0666u & ~mask);
  }
}

// Root may give a file any group; anyone else only one of their own groups besides the primary.
TEST(FileReplacement, TheReplacedFileKeepsItsGroupWhereTheUserMaySetIt) {
  gid_t other = 0;
  if (::geteuid() == 0) {
    other = 4321;
  } else {
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    ::getgroups(static_cast<int>(groups.size()), groups.data());
    const auto found = std::ranges::find_if(groups, [](gid_t g) { return g != ::getegid(); });
    if (found == groups.end()) GTEST_SKIP() << "the user is in no second group";
    other = *found;
  }
  test::TempDir dir;
  const auto target = dir.path() / "shared.pdf";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), other), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
  ASSERT_TRUE(replace_with(target, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, other);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// Nobody else can open the file while it is written, even when it is to be readable by all: a
// descriptor opened then would keep its reading rights.
TEST(FileReplacement, TheTemporaryFileIsOwnerOnlyUntilItIsFinished) {
  test::TempDir dir;
  const auto target = dir.path() / "public.pdf";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  auto replacement = FileReplacement::begin(target, dir.path() / ".staged");
  ASSERT_TRUE(replacement) << replacement.error().code;
  ASSERT_TRUE(write_all(replacement->fd(), "new"));
  EXPECT_EQ(test::permission_bits(dir.path() / ".staged"), 0600u);
  ASSERT_TRUE(replacement->finish_writing());
  EXPECT_EQ(test::permission_bits(dir.path() / ".staged"), 0644u);
  EXPECT_EQ(test::file_contents(target), "old") << "nothing is in place before the rename";
}

TEST(FileReplacement, EveryWayOutShortOfTheRenameLeavesTheTargetAndNoTemporaryFile) {
  test::TempDir dir;
  const auto target = dir.path() / "kept.pdf";
  std::ofstream(target) << "old";
  {
    auto dropped = FileReplacement::begin(target, dir.path() / ".staged");
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(write_all(dropped->fd(), "half"));
  }
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"kept.pdf"});

  // A temporary name that is taken is never opened, nor removed.
  std::ofstream(dir.path() / ".staged") << "someone else's";
  EXPECT_FALSE(FileReplacement::begin(target, dir.path() / ".staged"));
  EXPECT_EQ(test::file_contents(dir.path() / ".staged"), "someone else's");
  std::filesystem::remove(dir.path() / ".staged");

  // A folder cannot be replaced by a file.
  const auto folder = dir.path() / "folder.pdf";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(replace_with(folder, "new"));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(test::sorted_names_in(dir.path()),
            (std::vector<std::string>{"folder.pdf", "kept.pdf"}));
  EXPECT_EQ(test::file_contents(target), "old");
}

}  // namespace
}  // namespace wendle::platform
