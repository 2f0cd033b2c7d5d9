/*
 * Checks the web files embedded in the program and the application description built from them.
 * The real table is unpacked and compared with the built web folder on disk, so that folder must
 * be the one the program was built from. Lookup and unpacking edge cases run on kTable, a small
 * hand-made table whose entries share one stream. The last tests hand a table to
 * generate_app_context and read the result, or expect it to throw.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/shell_port.hpp"
#include "tests/support/build_paths.hpp"
#include "ui/app_context.hpp"
#include "ui/asset_table.hpp"
#include "ui/embedded_asset.hpp"

namespace wendle::ui {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The stream-buffer iterators copy each byte, whitespace included. A file that can't be opened
  // gives an empty string, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WebAssets, EveryFileOfTheWebFolderIsEmbeddedWithItsTypeAndUnpacksToItsBytes) {
  const fs::path root(wendle::build_paths::web_dist());
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Directories are skipped, and each name is made relative to the root with forward slashes,
    // the form the embedded paths have, such as chunks/shared.js.
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).generic_string());
  }
  std::set<std::string> embedded;
  for (const EmbeddedAsset& asset : web_assets()) {
    embedded.insert(std::string(asset.path));
    auto bytes = decompress_asset(asset);
    // Must stop the test here, since the next line dereferences the result.
    ASSERT_TRUE(bytes) << bytes.error().code;
    EXPECT_EQ(*bytes, read_file(root / asset.path)) << asset.path;
  }
  // Equal sets rule out both a missing file and a leftover one. A set hides duplicates, so the
  // count below is checked on the table itself: 1 + 1 + 15 + 1 + 1 + 169 + 16 = 204.
  EXPECT_EQ(embedded, files);
  // The page, its first script, the 15 chunks of the screens loaded later, its style sheet, the
  // pdf.js worker, 169 packed CMaps (with their licence) and 16 standard-font files (with their
  // two licences).
  EXPECT_EQ(web_assets().size(), 204u);
  struct Expected {
    std::string_view path;
    std::string_view mime;
  };
  for (const Expected& e :
       {Expected{"index.html", "text/html"}, Expected{"app.js", "text/javascript"},
        Expected{"app.css", "text/css"}, Expected{"pdf.worker.min.mjs", "text/javascript"},
        Expected{"chunks/SidePanel.js", "text/javascript"},
        Expected{"chunks/shared.js", "text/javascript"},
        Expected{"cmaps/UniGB-UCS2-H.bcmap", "application/octet-stream"},
        Expected{"standard_fonts/FoxitSerif.pfb", "application/x-font-type1"}}) {
    const EmbeddedAsset* asset = find_asset(web_assets(), e.path);
    ASSERT_NE(asset, nullptr) << e.path;
    EXPECT_EQ(asset->mime_type, e.mime) << e.path;
  }
}

// The five letters stand unpacked in the stream, 0x68 to 0x6f, so its unpacked size is 5.
std::string_view compressed_hello() noexcept {
  // "hello" as a Brotli stream.
  static constexpr unsigned char bytes[] = {0x0b, 0x02, 0x80, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x03};
  return {reinterpret_cast<const char*>(bytes), sizeof(bytes)};
}
std::string_view not_brotli() noexcept { return "plain text"; }

// Paths are in ascending order, as generate_app_context demands of a table. The third entry
// records 4 bytes for a stream of 5. The last records 10, the true length of "plain text", so its
// size can't be what gets it refused.
constexpr EmbeddedAsset kTable[] = {
    {"a/b.js", "text/javascript", 5, &compressed_hello},
    {"index.html", "text/html", 5, &compressed_hello},
    {"wrong-size.txt", "text/plain", 4, &compressed_hello},
    {"z.bin", "application/octet-stream", 10, &not_brotli},
};

TEST(AssetTable, RequestPathsNameAssetsExactly) {
  struct Case {
    std::string_view request;
    std::string_view found;  // empty: none
  };
  // An empty path or a lone slash means the start page, and one leading slash is optional. Nothing
  // else is adjusted: letter case counts, ".." is not resolved, a folder name finds nothing and a
  // second slash is not dropped.
  for (const Case& c :
       {Case{"/", "index.html"}, Case{"", "index.html"}, Case{"/index.html", "index.html"},
        Case{"index.html", "index.html"}, Case{"/a/b.js", "a/b.js"}, Case{"/INDEX.html", ""},
        Case{"/a/../index.html", ""}, Case{"/a", ""}, Case{"//index.html", ""}}) {
    const EmbeddedAsset* asset = find_asset(kTable, c.request);
    // A null result becomes an empty view, which matches the cases that expect no asset.
    EXPECT_EQ(asset ? asset->path : std::string_view(), c.found) << "request " << c.request;
  }
}

TEST(AssetTable, UnpacksOnlyWhatMatchesItsRecordedSize) {
  EXPECT_EQ(decompress_asset(kTable[1]), "hello");
  EXPECT_FALSE(decompress_asset(kTable[2])) << "a stream longer than recorded";
  EXPECT_FALSE(decompress_asset(kTable[3])) << "not a Brotli stream";
}

TEST(AppContext, DescribesTheApplicationAndItsMainWindow) {
  const AppContext context = generate_app_context(web_assets());
  EXPECT_EQ(context.identifier, "com.velmora.orvane.wendle");
  EXPECT_EQ(context.version, "4.2.1");
  const WindowConfig& window = context.main_window;
  EXPECT_EQ(window.label, "main");
  // Compared as one vector, so a failure prints all four sizes: width, height, then the two
  // minimums.
  EXPECT_EQ(std::vector<int>({window.width, window.height, window.min_width, window.min_height}),
            std::vector<int>({1360, 860, 960, 680}));
  EXPECT_FALSE(window.decorations);
  // Equal pointers show that the context refers to the given table and holds no copy of it.
  EXPECT_EQ(context.assets.data(), web_assets().data());

  // A permission depends on the window's label as well as its name: the same three are refused to
  // another label.
  for (auto permission : {kAppCommandsPermission, kDialogOpenPermission, kDialogSavePermission}) {
    EXPECT_TRUE(context.allows(app::kMainWindowLabel, permission)) << permission;
    EXPECT_FALSE(context.allows("other", permission)) << permission;
  }
  EXPECT_FALSE(context.allows(app::kMainWindowLabel, "shell:execute"));
}

TEST(AppContext, BrokenAssetTableStopsTheBuild) {
  // The start page is present here, so the order alone is at fault: "z.js" stands before
  // "index.html".
  constexpr EmbeddedAsset unsorted[] = {{"z.js", "text/javascript", 5, &compressed_hello},
                                        {"index.html", "text/html", 5, &compressed_hello}};
  EXPECT_THROW(generate_app_context(unsorted), std::logic_error);
  // A single entry can't be out of order, so only the missing index.html can cause the throw.
  constexpr EmbeddedAsset without_start[] = {{"a.js", "text/javascript", 5, &compressed_hello}};
  EXPECT_THROW(generate_app_context(without_start), std::logic_error);
}

}  // namespace
}  // namespace wendle::ui
