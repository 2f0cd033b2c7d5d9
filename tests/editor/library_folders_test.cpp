/*
 * Checks where the font and image library folders are made, what survives a repeated call or a
 * clean-up, and which error codes come back when a folder cannot be made. The fixture points both
 * user folders into a temporary directory, so the tests work on paths below it.
 */
#include "editor/sidecar/library_folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "editor/sidecar/stop_sidecar_and_clean_images.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace fs = std::filesystem;

class LibraryFolders : public testing::Test {
 protected:
  // Names the two paths without creating them; the last test relies on this to put a plain file at
  // data.
  platform::UserFolders folders() const { return {dir_.path() / "home", dir_.path() / "data"}; }
  fs::path app_dir() const { return dir_.path() / "data" / "com.velmora.orvane.wendle"; }
  test::TempDir dir_;
};

TEST_F(LibraryFolders, FontLibraryIsMadeUnderTheApplicationDataFolderAndKeptAsItIs) {
  auto fonts = editor_font_library_dir(folders());
  ASSERT_TRUE(fonts) << fonts.error();
  EXPECT_EQ(*fonts, app_dir() / "fonts");
  EXPECT_TRUE(fs::is_directory(*fonts));
  // The temporary stream closes at the end of the statement, so the file exists before the second
  // call, which must return the same path and leave the content alone.
  std::ofstream(*fonts / "font-local-1.ttf") << "font";
  EXPECT_EQ(editor_font_library_dir(folders()), fonts);
  EXPECT_TRUE(fs::exists(*fonts / "font-local-1.ttf"));
}

TEST_F(LibraryFolders, ImageFolderBelongsToThisProcessAndComesBackAfterTheCleanUp) {
  auto images = editor_image_library_dir(folders());
  ASSERT_TRUE(images) << images.error();
  EXPECT_EQ(*images, app_dir() / "images" / std::to_string(::getpid()));
  std::ofstream(*images / "image-local-1.png") << "png";

  // No sidecar is passed, so this exercises the folder clean-up by itself.
  stop_sidecar_and_clean_images(std::nullopt, *images);
  EXPECT_FALSE(fs::exists(*images));
  EXPECT_TRUE(fs::exists(app_dir() / "images"));  // only this process's folder goes

  // The folder name is the process id, so a later call in the same process gives the same path and
  // has to create it again.
  EXPECT_EQ(editor_image_library_dir(folders()), images);
  EXPECT_TRUE(fs::is_directory(*images));
}

TEST_F(LibraryFolders, UnavailableWhenNoDataFolderResolvesOrItCannotBeMade) {
  EXPECT_EQ(editor_font_library_dir({}),
            std::unexpected(std::string("editor_font_library_unavailable")));
  EXPECT_EQ(editor_image_library_dir({}),
            std::unexpected(std::string("editor_image_library_unavailable")));
  // With a regular file at data, no directory can be created below it, so the paths resolve but
  // making them fails.
  std::ofstream(dir_.path() / "data") << "a file where the folder should be";
  EXPECT_EQ(editor_font_library_dir(folders()),
            std::unexpected(std::string("editor_font_library_unavailable")));
  EXPECT_EQ(editor_image_library_dir(folders()),
            std::unexpected(std::string("editor_image_library_unavailable")));
}

}  // namespace
}  // namespace wendle::editor::sidecar
