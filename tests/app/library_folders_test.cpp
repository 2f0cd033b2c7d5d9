/*
 * Checks where the font and image folders are placed, that they are made on demand, and which
 * error codes come back when they can't be. The data folder is a path inside a temporary folder
 * that does not exist at first, so the calls under test have to create it.
 */
#include "app/sidecar/library_folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/application.hpp"
#include "editor/sidecar/stop_sidecar_and_clean_images.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace {

namespace fs = std::filesystem;

class LibraryFolders : public ::testing::Test {
 protected:
  // This body runs after the members are initialised, so the application already exists when the
  // data folder is set; the folder is looked up when a library is asked for.
  LibraryFolders() { port.data_dir = data(); }
  fs::path data() const { return dir.path() / "data"; }

  wendle::test::TempDir dir;
  testing::FakeShellPort port;
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

TEST_F(LibraryFolders, FontLibraryIsMadeUnderTheApplicationDataFolderAndKeptAsItIs) {
  auto fonts = editor_font_library_dir(*app);
  ASSERT_TRUE(fonts) << fonts.error().code;
  EXPECT_EQ(*fonts, data() / "fonts");
  EXPECT_TRUE(fs::is_directory(*fonts));
  std::ofstream(*fonts / "font-local-1.ttf") << "font";
  // A second call must return the same folder without emptying it, which the file written above
  // proves.
  EXPECT_EQ(editor_font_library_dir(*app), fonts);
  EXPECT_TRUE(fs::exists(*fonts / "font-local-1.ttf"));
}

TEST_F(LibraryFolders, ImageFolderBelongsToThisProcessAndComesBackAfterTheCleanUp) {
  auto images = editor_image_library_dir(*app);
  ASSERT_TRUE(images) << images.error().code;
  EXPECT_EQ(*images, data() / "images" / std::to_string(::getpid()));
  std::ofstream(*images / "image-local-1.png") << "png";

  // No sidecar is passed, so this exercises the image clean-up alone.
  editor::sidecar::stop_sidecar_and_clean_images(std::nullopt, *images);
  EXPECT_FALSE(fs::exists(*images));
  EXPECT_TRUE(fs::exists(data() / "images"));  // only this process's folder goes

  // Asking again makes the removed folder anew under the same path.
  EXPECT_EQ(editor_image_library_dir(*app), images);
  EXPECT_TRUE(fs::is_directory(*images));
}

TEST_F(LibraryFolders, UnavailableWhenNoDataFolderResolvesOrItCannotBeMade) {
  const auto code_of = [](const base::Result<fs::path>& folder) {
    return folder ? std::string("made") : folder.error().code;
  };
  // Asks for both folders afresh on each use, so the two failures below are compared the same way.
  const auto codes = [&] {
    return std::pair{code_of(editor_font_library_dir(*app)),
                     code_of(editor_image_library_dir(*app))};
  };
  const std::pair<std::string, std::string> unavailable{"editor_font_library_unavailable",
                                                        "editor_image_library_unavailable"};
  port.data_dir.reset();
  EXPECT_EQ(codes(), unavailable);
  port.data_dir = data();
  // A regular file takes the data folder's path, so no folder can be made beneath it. The path is
  // still free because the calls above had no data folder to create.
  std::ofstream(data()) << "a file where the folder should be";
  EXPECT_EQ(codes(), unavailable);
}

}  // namespace
}  // namespace wendle::app
