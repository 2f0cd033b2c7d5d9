// The application's data folder made private with everything an earlier run left in it.
#include "platform/private_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_errors.hpp"
#include "tests/support/child_processes.hpp"
#include "tests/support/file_modes.hpp"

namespace wendle::platform {
namespace {

namespace fs = std::filesystem;

// The permission bits of `path` itself, a link's own when it is one.
unsigned own_bits(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

void write_with_mode(const fs::path& file, mode_t mode) {
  std::ofstream(file) << "kept for the user";
  ::chmod(file.c_str(), mode);
}

void make_folder_with_mode(const fs::path& folder, mode_t mode) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), mode);
}

// A tree as a run before private folders left it: folders 0755, storage files 0644, and worse.
TEST(PrivateTree, NarrowsEveryFolderAndFileAnEarlierRunLeftWithoutFollowingLinks) {
  test::TempDir dir;
  const auto data = dir.path() / "com.velmora.orvane.wendle";
  const auto storage = data / "webview" / "data" / "localstorage";
  make_folder_with_mode(storage, 0755);
  write_with_mode(storage / "app_0.localstorage-wal", 0644);
  write_with_mode(data / "settings.json", 0666);
  make_folder_with_mode(data / "images" / "4242", 0777);
  write_with_mode(data / "images" / "4242" / "logo.png", 0604);
  // A folder its owner closed even to itself still has its files narrowed.
  make_folder_with_mode(data / "closed", 0755);
  write_with_mode(data / "closed" / "draft", 0644);
  ::chmod((data / "closed").c_str(), 0);
  for (const auto& folder : {data / "webview", data / "webview" / "data", data, data / "images"})
    ::chmod(folder.c_str(), 0755);

  // Links to what lies outside: neither they nor what they name change.
  const auto outside = dir.path() / "outside";
  make_folder_with_mode(outside / "shared", 0755);
  write_with_mode(outside / "shared" / "public.txt", 0644);
  write_with_mode(outside / "notes.txt", 0644);
  fs::create_directory_symlink(outside / "shared", data / "linked folder");
  fs::create_symlink(outside / "notes.txt", storage / "linked file");

  ASSERT_TRUE(make_private_tree(data));

  const std::vector<std::pair<fs::path, unsigned>> expected{
      {data, 0700},
      {data / "settings.json", 0600},
      {data / "webview", 0700},
      {data / "webview" / "data", 0700},
      {storage, 0700},
      {storage / "app_0.localstorage-wal", 0600},
      {data / "images", 0700},
      {data / "images" / "4242", 0700},
      {data / "images" / "4242" / "logo.png", 0600},
      {data / "closed", 0700},
      {data / "closed" / "draft", 0600},
      {outside / "shared", 0755},
      {outside / "shared" / "public.txt", 0644},
      {outside / "notes.txt", 0644},
  };
  for (const auto& [path, mode] : expected)
    EXPECT_EQ(own_bits(path), mode) << path << " is " << std::oct << own_bits(path);
  EXPECT_TRUE(fs::is_symlink(data / "linked folder"));
  EXPECT_TRUE(fs::is_symlink(storage / "linked file"));

  // What any process makes there later, under a umask that would show it to everyone, is private
  // too, folders made in folders included.
  const test::ScopedUmask open_umask(0);
  std::ofstream(storage / "app_1.localstorage") << "kept";
  fs::create_directories(storage / "IndexedDB" / "v1");
  std::ofstream(storage / "IndexedDB" / "v1" / "IndexedDB.sqlite3") << "kept";
  for (const auto& [path, mode] : std::vector<std::pair<fs::path, unsigned>>{
           {storage / "app_1.localstorage", 0600},
           {storage / "IndexedDB", 0700},
           {storage / "IndexedDB" / "v1", 0700},
           {storage / "IndexedDB" / "v1" / "IndexedDB.sqlite3", 0600}})
    EXPECT_EQ(own_bits(path), mode) << path << " is " << std::oct << own_bits(path);
}

TEST(PrivateTree, AMissingFolderIsMadePrivateAndALinkInItsPlaceIsRefused) {
  test::TempDir dir;
  const auto data = dir.path() / "share" / "com.velmora.orvane.wendle";
  ASSERT_TRUE(make_private_tree(data));
  EXPECT_EQ(own_bits(data), 0700u);

  const auto elsewhere = dir.path() / "elsewhere";
  make_folder_with_mode(elsewhere, 0755);
  const auto linked = dir.path() / "linked";
  fs::create_directory_symlink(elsewhere, linked);
  EXPECT_FALSE(make_private_tree(linked));
  EXPECT_EQ(own_bits(elsewhere), 0755u);
}

// Another user's folders: the data folder itself is refused; one inside it is left as it is and
// not entered. Only root can give a folder to another user.
TEST(PrivateTree, AnotherUsersFolderIsRefusedAtTheTopAndLeftAloneInside) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  constexpr uid_t kOtherUser = 65534;
  test::TempDir dir;
  const auto data = dir.path() / "data";
  const auto theirs = data / "theirs";
  make_folder_with_mode(theirs, 0755);
  write_with_mode(theirs / "file", 0644);
  ASSERT_EQ(::chown((theirs / "file").c_str(), kOtherUser, kOtherUser), 0);
  // Root's own file in the other user's folder is not reached either: the folder is not entered.
  write_with_mode(theirs / "root's", 0644);
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);

  ASSERT_TRUE(make_private_tree(data));
  EXPECT_EQ(own_bits(theirs), 0755u);
  EXPECT_EQ(own_bits(theirs / "file"), 0644u);
  EXPECT_EQ(own_bits(theirs / "root's"), 0644u);

  ASSERT_EQ(::chown(data.c_str(), kOtherUser, kOtherUser), 0);
  auto refused = make_private_tree(data);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, kNotAPrivateFolder);
}

}  // namespace
}  // namespace wendle::platform
