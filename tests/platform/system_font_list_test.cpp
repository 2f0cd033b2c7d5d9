// Finding, ordering and naming the system's fonts in real folders: what the scan keeps, the stem
// order, and the ids the shell and the engine both compute.
#include "platform/system_font_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/font_file_extension.hpp"
#include "platform/system_font_scan.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::platform::system_font_list_test {
namespace {

namespace fs = std::filesystem;

void write_font_stub(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "font";
}

std::vector<std::string> names_of(const std::vector<fs::path>& paths) {
  std::vector<std::string> names;
  for (const auto& path : paths) names.push_back(path.filename().string());
  return names;
}

TEST(FontFileExtension, IsOneOfTheFourInAnyAsciiCaseAfterTheLastDot) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/f/a.ttf", "ttf"},
      {"/f/A.TTF", "ttf"},
      {"/f/b.OtC", "otc"},
      {"/f/x.tar.ttc", "ttc"},
      {"/f/font.woff", {}},
      {"/f/font.tt", {}},
      {"/f/.ttf", {}},
      {"/f/ttf", {}},
      {"/f/a.ttf.bak", {}},
      {"/f/a.t\xc3\xbf", {}},
      {"/f/a.\xef\xbd\x94tf", {}},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(font_file_extension(path), expected) << path;
}

// One tree with every kind of entry: only regular font files and links to them are kept, and a
// link to a folder is listed as an entry but not walked into.
TEST(ScanSystemFontDirs, KeepsFontFilesAtAnyDepthAndLinksToThemButEntersNoLinkedFolder) {
  test::TempDir dir;
  const fs::path fonts = dir.path() / "fonts";
  write_font_stub(fonts / "top.ttf");
  write_font_stub(fonts / "deep" / "er" / "Nested.OTF");
  write_font_stub(fonts / "skip.woff");
  write_font_stub(fonts / ".ttf");
  fs::create_directories(fonts / "folder.ttf");
  write_font_stub(dir.path() / "elsewhere" / "linked-away.ttf");
  fs::create_directory_symlink(dir.path() / "elsewhere", fonts / "linked-folder");
  fs::create_symlink(fonts / "top.ttf", fonts / "alias.ttc");
  fs::create_symlink(fonts / "missing.ttf", fonts / "dangling.ttf");

  auto found = scan_system_font_dirs({dir.path() / "no-such-folder", fonts, fonts / "top.ttf"});
  auto names = names_of(found);
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Nested.OTF", "alias.ttc", "top.ttf"}));
  for (const auto& path : found) EXPECT_EQ(path.string().rfind(fonts.string() + "/", 0), 0u);
}

TEST(SortByFontStem, LowerCasesByTheFullUnicodeRulesComparesBytesAndKeepsTiesInOrder) {
  // "İ" lower-cases to "i" and a combining dot under the full rules, which sorts after "ib";
  // the simple mapping ("i") would put it first. "Ä" becomes "ä", whose bytes follow every ASCII
  // letter. Equal keys ("a" twice) keep their order, the shorter prefix ("ab") comes first.
  std::vector<fs::path> paths{"/2/b.ttf",
                              "/1/A.otf",
                              "/2/\xc3\x84.ttf",
                              "/1/\xc4\xb0"
                              "a.ttf",
                              "/1/ib.ttf",
                              "/2/a.ttf",
                              "/1/ABC.ttc",
                              "/1/ab.ttf",
                              "/1/.hidden.ttf"};
  sort_by_font_stem(paths);
  EXPECT_EQ(paths, (std::vector<fs::path>{"/1/.hidden.ttf", "/1/A.otf", "/2/a.ttf", "/1/ab.ttf",
                                          "/1/ABC.ttc", "/2/b.ttf", "/1/ib.ttf",
                                          "/1/\xc4\xb0"
                                          "a.ttf",
                                          "/2/\xc3\x84.ttf"}));
}

TEST(SystemFontId, IsTheDigestOfThePathTextWithIllFormedBytesReplaced) {
  EXPECT_EQ(system_font_id("/usr/share/fonts/truetype/a.ttf"),
            "system-120e0244994828f21caf242898d0dbad9b0ae699a6900c5f1fad5fe68a435d3f");
  EXPECT_EQ(system_font_id("/f/\xff.ttf"),
            "system-bb96d617307227158b6e95bcd1ab51f0b4c6c7c6c2cc88dee91c3100642af084");

  const std::vector<fs::path> fonts{"/f/a.ttf", "/f/b.ttf"};
  EXPECT_EQ(find_system_font_path(fonts, system_font_id("/f/b.ttf")), fs::path("/f/b.ttf"));
  EXPECT_EQ(find_system_font_path(fonts, "system-" + system_font_id("/f/b.ttf").substr(7, 63)),
            std::nullopt);
}

}  // namespace
}  // namespace wendle::platform::system_font_list_test
