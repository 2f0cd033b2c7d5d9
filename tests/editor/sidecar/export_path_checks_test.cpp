// The checks of export targets, merge inputs, split folders and base names.
#include "editor/sidecar/export_path_checks.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

using Check = std::function<base::Result<std::filesystem::path>(std::string_view)>;

// One row of a table for expect_cases. The code alone decides which way the row goes, so a row
// with an empty code must come back as a path and any other row must fail with exactly that code.
struct PathCase {
  std::string path;  // "$" stands for the test's folder
  std::string code;  // empty: accepted
};

// googletest builds a new fixture object for each test, so each test gets its own folder tree and
// a file left by one cannot change the answer of another.
class ExportPathChecks : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() / "out");
    // This is a folder despite its name. It shows that a merge input is judged by its kind on disk
    // as well as by its extension.
    std::filesystem::create_directory(dir_.path() / "x.pdf");
    std::ofstream(dir_.path() / "out" / "a.pdf") << "%PDF";
    std::ofstream(dir_.path() / "out" / "a.txt") << "text";
    // A second way into "out". Since expect_cases compares the returned path with the given one, a
    // check that replaced the link by its destination would fail these rows.
    std::filesystem::create_directory_symlink(dir_.path() / "out", dir_.path() / "link");
  }

  // Only a leading "$" is replaced, so "$/out/a.pdf" becomes the temporary folder followed by
  // "/out/a.pdf". Rows such as "out/a.pdf", "/" and "" pass through unchanged, which keeps the
  // relative and empty cases as written.
  std::string resolved(const std::string& path) const {
    return path.starts_with('$') ? dir_.path().string() + path.substr(1) : path;
  }

  // Runs each row through one check. A failed ASSERT returns from this helper only: the rows after
  // it are skipped, but the calling test goes on with its next statement.
  void expect_cases(const Check& check, const std::vector<PathCase>& cases) const {
    for (const auto& c : cases) {
      const std::string path = resolved(c.path);
      auto result = check(path);
      if (c.code.empty()) {
        ASSERT_TRUE(result) << c.path << ": " << result.error().code;
        // An accepted path must come back letter for letter, including the case of its extension
        // and any link in it.
        EXPECT_EQ(result->string(), path);
      } else {
        ASSERT_FALSE(result) << c.path;
        EXPECT_EQ(result.error().code, c.code) << c.path;
      }
    }
  }

  test::TempDir dir_;
};

// The target itself need not exist, only its folder. The rows also fix which code wins when
// several apply: "" is reported as not absolute before its missing extension is, and "/" as not a
// PDF rather than as a missing folder. A parent that is a regular file, as in "$/out/a.pdf/b.pdf",
// counts as a missing folder.
TEST_F(ExportPathChecks, ExportTargetsNeedAnAbsolutePdfPathInAnExistingFolder) {
  const std::string absolute = "editor_export_path_must_be_absolute";
  const std::string pdf = "editor_export_path_must_be_pdf";
  const std::string missing = "editor_export_directory_missing";
  expect_cases(validate_export_pdf_path, {
                                             {"$/out/a.PDF", ""},
                                             {"$/out/new.pdf", ""},
                                             {"$/link/new.Pdf", ""},
                                             {"$/out/a.pdf.tmp", pdf},
                                             {"$/out/apdf", pdf},
                                             {"$/out/.pdf", pdf},
                                             {"$/out/a.pdfx", pdf},
                                             {"$/out/a.", pdf},
                                             {"/", pdf},
                                             {"out/a.pdf", absolute},
                                             {"", absolute},
                                             {"$/missing/a.pdf", missing},
                                             {"$/out/a.pdf/b.pdf", missing},
                                             {"$/out/a.txt/b.pdf", missing},
                                         });
  // A NUL would cut the path short where the system reads it: "/etc/passwd" is no PDF target.
  auto cut = validate_export_pdf_path(std::string_view{"/etc/passwd\0.pdf", 16});
  // The length of 16 covers 11 bytes of "/etc/passwd", the NUL and 4 bytes of ".pdf"; without it
  // the view would end at the NUL. The refusal carries the code for a path that is not absolute,
  // although this one starts with a slash.
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().code, absolute);
}

TEST_F(ExportPathChecks, ImageTargetsNeedPngAndAnswerWithTheirOwnCodes) {
  expect_cases(validate_image_export_path,
               {
                   {"$/out/i.PNG", ""},
                   {"$/out/i.pdf", "editor_image_export_path_must_be_png"},
                   {"i.png", "editor_image_export_path_must_be_absolute"},
                   {"$/missing/i.png", "editor_image_export_directory_missing"},
               });
}

// Unlike an export target, a merge input is read, so it must already exist as a regular file. Each
// of the two checks has a single code for all its refusals, whether the path is relative, missing
// or of the wrong kind.
TEST_F(ExportPathChecks, MergeInputsAndSplitFoldersMustExistAsTheRightKind) {
  const std::string merge = "merge_input_path_invalid";
  expect_cases(validate_merge_input_path, {
                                              {"$/out/a.pdf", ""},
                                              {"$/link/a.pdf", ""},
                                              {"$/x.pdf", merge},
                                              {"$/out/a.txt", merge},
                                              {"$/out/none.pdf", merge},
                                              {"out/a.pdf", merge},
                                          });
  const std::string folder = "page_output_directory_invalid";
  expect_cases(validate_page_output_directory, {
                                                   {"$/out", ""},
                                                   {"$/link", ""},
                                                   {"$/out/a.pdf", folder},
                                                   {"$/missing", folder},
                                                   {"out", folder},
                                               });
}

// The returned name is the trimmed one, so callers must use the result and not the text they
// passed in. Trimming covers Unicode spaces too, here U+3000 in front and U+00A0 behind.
TEST(PageOutputBaseName, IsTrimmedAndRefusedWhenItCannotNameAFile) {
  EXPECT_EQ(validate_page_output_base_name("  report\t").value(), "report");
  EXPECT_EQ(validate_page_output_base_name("\u3000报告\u00a0").value(), "报告");
  EXPECT_EQ(validate_page_output_base_name(std::string(120, 'a')).value(), std::string(120, 'a'));
  // Forty Chinese characters are 120 bytes.
  std::string forty;
  // The limit counts bytes, not characters: 40 times 3 bytes is 120 and passes, while the same
  // name with one more "a" is 121 and is refused below.
  for (int i = 0; i < 40; ++i) forty += "字";
  EXPECT_TRUE(validate_page_output_base_name(forty));

  // " .. " is refused like "..", so padding does not hide a dot name. The NUL row needs its
  // explicit length of 3, or the string would be just "a", and "\xff" is not valid UTF-8.
  const std::vector<std::string> refused{"",          " \t ",
                                         ".",         "..",
                                         " .. ",      "a/b",
                                         "a\\b",      std::string(121, 'a'),
                                         forty + "a", std::string("a\0b", 3),
                                         "\xff"};
  for (const auto& text : refused) {
    auto result = validate_page_output_base_name(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().code, "page_output_base_name_invalid") << text;
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
