// Putting a finished file under a name only while the name is free, by rename and by its fallback.
#include "platform/publish_without_replacing.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/child_processes.hpp"
#include "tests/support/folder_files.hpp"

namespace wendle::platform {
namespace {

TEST(PublishWithoutReplacing, AFreeNameIsTakenAndATakenOneIsLeftAloneByBothWays) {
  using Publish =
      base::Result<PublishOutcome> (*)(const std::filesystem::path&, const std::filesystem::path&);
  // Both functions have the same signature, so one pointer type runs the same steps through each.
  // The loop body makes its own temporary folder, so the second way starts without files of the
  // first.
  for (Publish publish : {&publish_without_replacing, &publish_by_link}) {
    test::TempDir dir;
    const auto from = dir.path() / ".staged";
    const auto to = dir.path() / "out.pdf";
    std::ofstream(from) << "new";

    // The target is occupied first. The refusal must leave both files as they were, because the
    // same staged file is published again below.
    std::ofstream(to) << "someone else's";
    auto taken = publish(from, to);
    ASSERT_TRUE(taken) << taken.error().code;
    EXPECT_EQ(*taken, PublishOutcome::name_taken);
    EXPECT_EQ(test::file_contents(to), "someone else's");
    EXPECT_EQ(test::file_contents(from), "new") << "the staged file stays for the next name";

    // With the name free, the same call succeeds and the staged name disappears. For the link way
    // that means the old name is removed after the new one is made.
    std::filesystem::remove(to);
    auto free = publish(from, to);
    ASSERT_TRUE(free) << free.error().code;
    EXPECT_EQ(*free, PublishOutcome::published);
    EXPECT_EQ(test::file_contents(to), "new");
    EXPECT_FALSE(std::filesystem::exists(from));

    auto missing = publish(dir.path() / "gone", dir.path() / "other.pdf");
    EXPECT_FALSE(missing) << "a file that is not there is a failure, not a taken name";
  }
}

// A dangling link occupies the name too: publishing through it could create a file elsewhere.
TEST(PublishWithoutReplacing, ADanglingLinkCountsAsTaken) {
  test::TempDir dir;
  std::ofstream(dir.path() / ".staged") << "new";
  // The link's target is never created. A check that follows links would find nothing at out.pdf
  // and take the name for free.
  std::filesystem::create_symlink(dir.path() / "elsewhere.pdf", dir.path() / "out.pdf");
  auto outcome = publish_without_replacing(dir.path() / ".staged", dir.path() / "out.pdf");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, PublishOutcome::name_taken);
  // Still absent, so nothing was written through the link.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere.pdf"));
}

}  // namespace
}  // namespace wendle::platform
