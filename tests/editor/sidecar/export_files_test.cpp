// Writing exported files whole through a temporary file beside the target, and putting the files
// of a split output under names that were free, never over a file that appeared meanwhile.
#include "editor/sidecar/export_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "editor/sidecar/export_temp_names.hpp"
#include "editor/sidecar/output_names.hpp"
#include "tests/support/child_processes.hpp"
#include "tests/support/file_modes.hpp"
#include "tests/support/folder_files.hpp"

namespace wendle::editor::sidecar {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ExportTempName, IsTheStemThePidAndSixteenHexDigitsAndAlwaysFitsAFileName) {
  const std::array<std::uint8_t, 8> random{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  EXPECT_EQ(export_temp_name("report", 4242, random), ".report.4242.0123456789abcdef.tmp");

  EXPECT_EQ(temp_stem_of("/out/report.pdf", "document"), "report");
  EXPECT_EQ(temp_stem_of("/out/archive.tar.gz", "document"), "archive.tar");
  EXPECT_EQ(temp_stem_of("/out/.pdf", "document"), ".pdf");
  EXPECT_EQ(temp_stem_of("/", "document"), "document");
  EXPECT_EQ(temp_stem_of("/out/\xff.pdf", "image"), "image");

  // A stem that filled the name limit would make the temporary name too long: it is cut on a
  // character boundary (the three-byte "字" is never split).
  std::string long_stem;
  while (long_stem.size() < 254) long_stem += "字";
  const std::string name = export_temp_name(long_stem, 4194304, random);
  EXPECT_LE(name.size(), kFileNameMaxBytes);
  EXPECT_GE(name.size(), kFileNameMaxBytes - 2);
  EXPECT_TRUE(name.ends_with(".4194304.0123456789abcdef.tmp"));
  const std::string kept =
      name.substr(1, name.size() - 1 - std::string(".4194304.0123456789abcdef.tmp").size());
  EXPECT_TRUE(long_stem.starts_with(kept));
  EXPECT_EQ(kept.size() % 3, 0u);

  const auto uuid = base::Uuid::from_random_bytes({});
  EXPECT_EQ(artifact_export_temp_name(uuid), ".pdf-export-" + uuid.hex() + ".tmp");
}

TEST(WriteExportFile, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const auto target = dir.path() / "report.pdf";
  std::ofstream(target) << "old";
  auto written = write_export_file(target, bytes_of("%PDF-1.7 new"));
  ASSERT_TRUE(written) << written.error().code;
  EXPECT_EQ(*written, 12u);
  EXPECT_EQ(test::file_contents(target), "%PDF-1.7 new");
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"report.pdf"});

  // A stem at the name limit still gets a temporary file of its own.
  const auto long_target = dir.path() / (std::string(251, 'x') + ".pdf");
  auto long_written = write_export_file(long_target, bytes_of("long"));
  ASSERT_TRUE(long_written) << long_written.error().code;
  EXPECT_EQ(test::file_contents(long_target), "long");

  auto image = write_image_export_file(dir.path() / "empty.png", {});
  ASSERT_TRUE(image) << image.error().code;
  EXPECT_EQ(*image, 0u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "empty.png"));
  EXPECT_EQ(test::sorted_names_in(dir.path()).size(), 3u);
}

// Each failure has the code of its kind of file; none leaves a temporary file, and an earlier
// file at the target keeps its content.
TEST(WriteExportFile, FailuresLeaveTheTargetAndNoTemporaryFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "taken.pdf");
  std::ofstream(dir.path() / "taken.pdf" / "inside") << "keep";
  using Write =
      base::Result<std::uint64_t> (*)(const std::filesystem::path&, std::span<const std::uint8_t>);
  struct Case {
    std::filesystem::path target;
    Write write;
    std::string code;
  };
  const std::vector<Case> cases{
      {"/", write_export_file, "editor_export_directory_missing"},
      {"relative.pdf", write_export_file, "editor_export_directory_missing"},
      {"/", write_image_export_file, "editor_image_export_directory_missing"},
      {dir.path() / "missing" / "a.pdf", write_export_file, "editor_export_temp_create_failed"},
      {dir.path() / "missing" / "a.png", write_image_export_file,
       "editor_image_export_temp_create_failed"},
      {dir.path() / "taken.pdf", write_export_file, "editor_export_replace_failed"},
      {dir.path() / "taken.pdf", write_image_export_file, "editor_image_export_replace_failed"},
  };
  for (const auto& c : cases) {
    auto result = c.write(c.target, bytes_of("bytes"));
    ASSERT_FALSE(result) << c.target;
    EXPECT_EQ(result.error().code, c.code) << c.target;
  }
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"taken.pdf"});
  EXPECT_EQ(test::file_contents(dir.path() / "taken.pdf" / "inside"), "keep");
}

TEST(WriteSplitOutputFile, ANameTakenSinceItWasSettledMovesTheFileToTheNextNumber) {
  test::TempDir dir;
  std::ofstream(dir.path() / "x-3.pdf") << "earlier";
  const std::vector<OutputPageRange> outputs{{1, 2}, {3, 3}};
  auto names = name_split_output(dir.path(), "x", outputs);
  ASSERT_TRUE(names) << names.error().code;
  ASSERT_EQ(names->size(), 2u);
  EXPECT_EQ((*names)[0], dir.path() / "x-1-2.pdf");
  EXPECT_EQ((*names)[1], dir.path() / "x-3 (2).pdf");

  // Both settled names appear before the files are written.
  std::ofstream((*names)[0]) << "intruder 1";
  std::ofstream((*names)[1]) << "intruder 2";
  std::ofstream(dir.path() / "x-3 (3).pdf") << "intruder 3";

  auto first = write_split_output_file((*names)[0], bytes_of("pages 1-2"));
  ASSERT_TRUE(first) << first.error().code;
  EXPECT_EQ(first->path, dir.path() / "x-1-2 (2).pdf");
  EXPECT_EQ(first->size, 9u);
  auto second = write_split_output_file((*names)[1], bytes_of("page 3"));
  ASSERT_TRUE(second) << second.error().code;
  EXPECT_EQ(second->path, dir.path() / "x-3 (4).pdf");

  EXPECT_EQ(test::file_contents(first->path), "pages 1-2");
  EXPECT_EQ(test::file_contents(second->path), "page 3");
  EXPECT_EQ(test::file_contents((*names)[0]), "intruder 1");
  EXPECT_EQ(test::file_contents((*names)[1]), "intruder 2");
  EXPECT_EQ(test::file_contents(dir.path() / "x-3 (3).pdf"), "intruder 3");
  EXPECT_EQ(test::sorted_names_in(dir.path()).size(), 6u) << "no temporary file is left";

  // A free name is simply taken, by a file with the permissions of any new file of the user.
  const test::ScopedUmask umask(027);
  auto free = write_split_output_file(dir.path() / "y-1.pdf", bytes_of("y"));
  ASSERT_TRUE(free);
  EXPECT_EQ(free->path, dir.path() / "y-1.pdf");
  EXPECT_EQ(test::permission_bits(free->path), 0640u);
}

TEST(WriteSplitOutputFile, NoFreeNumberLeftFailsAndRemovesTheTemporaryFile) {
  test::TempDir dir;
  std::ofstream(dir.path() / "x-1 (9999).pdf") << "last";
  auto result = write_split_output_file(dir.path() / "x-1 (9999).pdf", bytes_of("y"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "page_output_name_exhausted");
  EXPECT_EQ(test::sorted_names_in(dir.path()), std::vector<std::string>{"x-1 (9999).pdf"});
}

}  // namespace
}  // namespace wendle::editor::sidecar
