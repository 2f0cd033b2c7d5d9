// The names of split outputs and the check of output identifiers.
#include "editor/sidecar/output_names.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "editor/sidecar/output_ids.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

// Exercises how a stem and a page range become a PDF file name, and how a free path for it is then
// sought in a directory. Naming works on text alone, while the path search depends on what exists
// on disk, so these tests create files in a temporary directory and then ask. The identifier check
// at the end touches no files. Refusals are compared by error code.
TEST(PageOutputNames, OnePageAndARangeAreNamedAfterTheirPages) {
  EXPECT_EQ(page_output_name("x", {4, 7}), "x-4-7.pdf");
  EXPECT_EQ(page_output_name("x", {1, 1}), "x-1.pdf");
  EXPECT_EQ(page_output_name("报告", {12, 12}), "报告-12.pdf");
}

TEST(PageOutputNames, ATakenNameGetsTheFirstFreeNumberUntilNoneIsLeft) {
  test::TempDir dir;
  auto free = unique_page_output_path(dir.path(), "x-3.pdf");
  ASSERT_TRUE(free);
  EXPECT_EQ(*free, dir.path() / "x-3.pdf");

  std::ofstream(dir.path() / "x-3.pdf");
  std::ofstream(dir.path() / "x-3 (2).pdf");
  // A dangling link cannot be examined, so it counts as free here; the write never replaces it.
  std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "x-3 (3).pdf");
  EXPECT_EQ(unique_page_output_path(dir.path(), "x-3.pdf").value(), dir.path() / "x-3 (3).pdf");

  // Opening number 3 for writing goes through the dangling link and creates its target, so that
  // name counts as taken from here on. With 2 to 9999 all present, no number is left.
  for (int n = 3; n <= 9999; ++n)
    std::ofstream(dir.path() / ("x-3 (" + std::to_string(n) + ").pdf"));
  auto exhausted = unique_page_output_path(dir.path(), "x-3.pdf");
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error().code, "page_output_name_exhausted");
  // x-1.pdf is still free, but x-3.pdf has no number left, and one such range fails the whole
  // split.
  auto split = name_split_output(dir.path(), "x", std::vector<OutputPageRange>{{1, 1}, {3, 3}});
  ASSERT_FALSE(split);
  EXPECT_EQ(split.error().code, "page_output_name_exhausted");

  // The byte 0xff never occurs in UTF-8, so this name gets its own error code instead of a number.
  std::ofstream(dir.path() / "\xff-1.pdf");
  auto invalid = unique_page_output_path(dir.path(), "\xff-1.pdf");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().code, "page_output_name_invalid");
}

TEST(PageOutputNames, TheNextNameAfterATakenOneContinuesItsNumbering) {
  test::TempDir dir;
  struct Case {
    std::string taken;
    std::string next;
  };
  // A suffix is continued only when it is a number the search itself could have given: 41 becomes
  // 42, while 02, 1 and empty brackets count as part of the stem and get a fresh (2).
  const std::vector<Case> cases{
      {"x-3.pdf", "x-3 (2).pdf"},         {"x-3 (2).pdf", "x-3 (3).pdf"},
      {"x-3 (41).pdf", "x-3 (42).pdf"},   {"x-3 (02).pdf", "x-3 (02) (2).pdf"},
      {"x-3 (1).pdf", "x-3 (1) (2).pdf"}, {"x-3 ().pdf", "x-3 () (2).pdf"},
  };
  for (const auto& c : cases) {
    auto next = next_page_output_path(dir.path() / c.taken);
    ASSERT_TRUE(next) << c.taken;
    EXPECT_EQ(*next, dir.path() / c.next) << c.taken;
  }
  std::ofstream(dir.path() / "x-3 (2).pdf");
  EXPECT_EQ(next_page_output_path(dir.path() / "x-3.pdf").value(), dir.path() / "x-3 (3).pdf");
  auto last = next_page_output_path(dir.path() / "x-3 (9999).pdf");
  ASSERT_FALSE(last);
  EXPECT_EQ(last.error().code, "page_output_name_exhausted");
}

TEST(OutputIds, BothIdentifiersMustBeShortSafeNames) {
  const std::string longest(128, 'a');
  EXPECT_TRUE(validate_output_ids("session-1", "extract_A9"));
  EXPECT_TRUE(validate_output_ids(longest, "new"));
  const std::vector<std::pair<std::string, std::string>> refused{
      {"", "x"},    {"x", ""},     {longest + "a", "x"}, {"x", longest + "a"}, {"a.b", "x"},
      {"x", "a b"}, {"../x", "x"}, {"x", "é"},           {"x\n", "x"},
  };
  // Each pair has one bad half, so both positions are shown to be checked; 128 characters pass and
  // 129 do not.
  for (const auto& [first, second] : refused) {
    auto result = validate_output_ids(first, second);
    ASSERT_FALSE(result) << first << " / " << second;
    EXPECT_EQ(result.error().code, "agent_extract_id_invalid");
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
