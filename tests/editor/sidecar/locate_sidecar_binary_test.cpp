/*
 * Checks how the engine's path is chosen from an optional override and an optional program folder.
 * The fixture lays out a program folder with an engine file, a second engine elsewhere and a link
 * to it, and each test passes its own pair of inputs. A readable override decides alone, even when
 * it fails; the program folder counts only without one. One test goes on to start the real engine
 * from the path it was given.
 */
#include "editor/sidecar/locate_sidecar_binary.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/editor/sidecar_test_support.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace fs = std::filesystem;

// The "found " prefix keeps a located path from being mistaken for an error code, and a failed
// check then shows which path was taken.
std::string code_of(const base::Result<fs::path>& located) {
  return located ? "found " + located->string() : located.error().code;
}

class LocateSidecarBinary : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program_dir() / "folder");
    // Plain text without execute permission is enough, since locating does not run the file.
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
  // The link's own path is returned, not the path of its target.
  EXPECT_EQ(locate_sidecar_binary_from(link, program_dir()), fs::path(link));
}

TEST_F(LocateSidecarBinary, OverrideThatNamesNoFileFailsWithoutTryingTheProgramFolder) {
  // The program folder holds an engine, so falling back to it would show up here as "found". An
  // empty override counts as set.
  for (std::string value :
       {std::string(), (program_dir() / "folder").string(), (dir_.path() / "none").string()}) {
    EXPECT_EQ(code_of(locate_sidecar_binary_from(value, program_dir())),
              "kelvor_service_binary_missing")
        << "override '" << value << "'";
  }
}

// The start runs the engine from its own folder, where a relative path would no longer lead to
// it: a relative override is made absolute against the current folder, and the engine it names
// starts.
TEST_F(LocateSidecarBinary, ARelativeOverrideWithAFolderIsMadeAbsoluteAndStarts) {
  fs::create_directories(dir_.path() / "bin");
  fs::create_symlink(test_support::kelvor_service(), dir_.path() / "bin" / "kelvor_service");
  const fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  auto located = locate_sidecar_binary_from("bin/kelvor_service", std::nullopt);
  // The current folder belongs to the whole process, so it is restored before an ASSERT can leave
  // the test. The path must then still work from elsewhere.
  fs::current_path(before);
  ASSERT_TRUE(located) << located.error().code;
  EXPECT_EQ(*located, dir_.path() / "bin" / "kelvor_service");

  SidecarStartOptions options;
  options.diagnostics = [](std::string_view) {};
  auto process = spawn_sidecar_process(*located, dir_.path() / "fonts", dir_.path() / "images",
                                       std::move(options));
  ASSERT_TRUE(process) << process.error().code;
  EXPECT_NE(process->handshake().port, 0);
}

TEST_F(LocateSidecarBinary, OverrideThatIsNotUtf8CountsAsUnset) {
  // The byte 0xff cannot occur in UTF-8. Unlike an empty override, this one falls back to the
  // program folder.
  EXPECT_EQ(locate_sidecar_binary_from(std::string("/tmp/\xff"), program_dir()),
            program_dir() / "kelvor_service");
}

TEST_F(LocateSidecarBinary, NoProgramFolderOrNoEngineInItIsOnedirMissing) {
  constexpr std::string_view missing = "kelvor_service_onedir_missing";
  EXPECT_EQ(code_of(locate_sidecar_binary_from(std::nullopt, std::nullopt)), missing);
  EXPECT_EQ(code_of(locate_sidecar_binary_from(std::nullopt, program_dir() / "folder")), missing);
  // A folder with the engine's name does not count as an engine.
  fs::create_directories(dir_.path() / "dironly" / "kelvor_service");
  EXPECT_EQ(code_of(locate_sidecar_binary_from(std::nullopt, dir_.path() / "dironly")), missing);
}

}  // namespace
}  // namespace wendle::editor::sidecar
