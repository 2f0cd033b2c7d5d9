// Placing a library file under its name only while the name is free, written whole, owner-only.
#include "platform/publish_new_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_processes.hpp"
#include "tests/support/file_modes.hpp"
#include "tests/support/folder_files.hpp"

namespace wendle::platform {
namespace {

// The same name is published twice with different bytes, so the contents show which call wrote the
// file.
TEST(PublishNewFile, AFreeNameGetsTheBytesOwnerOnlyAndATakenOneIsLeftAlone) {
  test::TempDir dir;
  const auto target = dir.path() / "abc.ttf";
  auto published = publish_new_file(target, "font bytes");
  ASSERT_TRUE(published) << published.error().code << ": " << published.error().detail;
  EXPECT_EQ(*published, PublishOutcome::published);
  EXPECT_EQ(test::file_contents(target), "font bytes");
  EXPECT_EQ(test::permission_bits(target), 0600u);

  // A taken name is a successful result with its own outcome, not an error, so callers must look
  // at the value as well.
  auto again = publish_new_file(target, "other bytes");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, PublishOutcome::name_taken);
  EXPECT_EQ(test::file_contents(target), "font bytes");
  // The whole folder is compared after both calls, so a leftover from either the published or the
  // refused one would show.
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"abc.ttf"})
      << "no temporary file is left";
}

TEST(PublishNewFile, AFileThatCannotBeWrittenFailsWithTheSystemsText) {
  test::TempDir dir;
  // The parent folder does not exist and is not created. The error code is the fixed constant,
  // while the detail carries the system's text for ENOENT.
  auto unwritten = publish_new_file(dir.path() / "missing" / "abc.ttf", "bytes");
  ASSERT_FALSE(unwritten);
  EXPECT_EQ(unwritten.error().code, kNewFileNotWritten);
  EXPECT_EQ(unwritten.error().detail, "No such file or directory");
}

}  // namespace
}  // namespace wendle::platform
