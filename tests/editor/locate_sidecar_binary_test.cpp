/*
 * Pins down how the engine's path is chosen from an optional override text and an optional program
 * folder. The fixture builds a small tree of files, a folder and a link before each test, and the
 * tests pass both inputs as arguments. A readable override decides alone, for good or ill; the
 * program folder counts when the override is absent or is not UTF-8.
 */
#include "editor/sidecar/locate_sidecar_binary.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace fs = std::filesystem;

class LocateSidecarBinary : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program_dir() / "folder");
    std::ofstream(program_dir() / "kelvor_service") << "engine";
    std::ofstream(dir_.path() / "other_engine") << "engine";
    fs::create_symlink(dir_.path() / "other_engine", dir_.path() / "link_to_engine");
  }
  fs::path program_dir() const { return dir_.path() / "program"; }
  test::TempDir dir_;
};

TEST_F(LocateSidecarBinary, TakesTheEngineBesideTheProgramWithoutOverride) {
  EXPECT_EQ(locate_sidecar_binary_from(std::nullopt, program_dir()),
            program_dir() / "kelvor_service");
}

TEST_F(LocateSidecarBinary, OverrideThatNamesAFileWinsAndLinksAreFollowed) {
  auto other = (dir_.path() / "other_engine").string();
  EXPECT_EQ(locate_sidecar_binary_from(other, program_dir()), fs::path(other));
  auto link = (dir_.path() / "link_to_engine").string();
  EXPECT_EQ(locate_sidecar_binary_from(link, program_dir()), fs::path(link));
}

TEST_F(LocateSidecarBinary, OverrideThatNamesNoFileFailsWithoutTryingTheProgramFolder) {
  // Empty text, a folder and a path with nothing there. The engine beside the program exists in
  // all three cases, so a silent fallback would show as a success.
  for (std::string value :
       {std::string(), (program_dir() / "folder").string(), (dir_.path() / "none").string()}) {
    EXPECT_EQ(locate_sidecar_binary_from(value, program_dir()),
              std::unexpected(std::string("kelvor_service_binary_missing")))
        << "override '" << value << "'";
  }
}

TEST_F(LocateSidecarBinary, OverrideThatIsNotUtf8CountsAsUnset) {
  // The byte 0xff occurs in no UTF-8 text, so the program folder decides here.
  EXPECT_EQ(locate_sidecar_binary_from(std::string("/tmp/\xff"), program_dir()),
            program_dir() / "kelvor_service");
}

TEST_F(LocateSidecarBinary, NoProgramFolderOrNoEngineInItIsOnedirMissing) {
  auto missing = std::unexpected(std::string("kelvor_service_onedir_missing"));
  EXPECT_EQ(locate_sidecar_binary_from(std::nullopt, std::nullopt), missing);
  EXPECT_EQ(locate_sidecar_binary_from(std::nullopt, program_dir() / "folder"), missing);
  // A folder under the engine's name must not pass for the engine.
  fs::create_directories(dir_.path() / "dironly" / "kelvor_service");
  EXPECT_EQ(locate_sidecar_binary_from(std::nullopt, dir_.path() / "dironly"), missing);
}

}  // namespace
}  // namespace wendle::editor::sidecar
