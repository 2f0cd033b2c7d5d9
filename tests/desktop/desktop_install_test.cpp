// Wendle installed with `cmake --install` into a fresh prefix, as a desktop finds it there: the
// product's files alone, in the XDG layout; a desktop entry that the desktop's own validator
// accepts and that names the installed command; the program behind that command starting the
// engine beside it; and, once the user's desktop opens PDF documents with that entry, the default
// PDF application check answering "default".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "editor/sidecar/locate_sidecar_binary.hpp"
#include "editor/sidecar/spawn_sidecar_process.hpp"
#include "platform/default_pdf_app.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"
#include "tests/support/folder_files.hpp"
#include "tests/support/run_tool.hpp"

namespace wendle::desktop_install_test {
namespace {

namespace fs = std::filesystem;

// The files and links under `root`, relative to it and sorted; folders are not listed.
std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(root).string());
  }
  std::ranges::sort(files);
  return files;
}

class DesktopInstall : public testing::Test {
 protected:
  // The manifest of this install is written to the build folder under the component's name, so
  // that install_manifest.txt, the record of the developer's own install, is left alone. The
  // component is the default one, which holds every install rule.
  void SetUp() override {
    const fs::path log = dir_.path() / "install.log";
    ASSERT_TRUE(test::run_tool(build_paths::cmake_program(),
                               {"--install", build_paths::build_folder(), "--prefix",
                                prefix_.string(), "--component", "Unspecified"},
                               log))
        << test::file_contents(log);
  }

  fs::path entry() const { return prefix_ / "share/applications" / platform::kOwnDesktopId; }

  test::TempDir dir_;
  // A space in the prefix: the entry must quote the command's path.
  fs::path prefix_ = dir_.path() / "installed prefix";
};

TEST_F(DesktopInstall, PutsTheProductAloneUnderThePrefixWithAValidDesktopEntry) {
  EXPECT_EQ(files_under(prefix_),
            (std::vector<std::string>{
                "bin/wendle",
                "lib/wendle/kelvor_service",
                "lib/wendle/wendle",
                "share/applications/com.velmora.orvane.wendle.desktop",
                "share/icons/hicolor/scalable/apps/com.velmora.orvane.wendle.svg",
            }));
  EXPECT_EQ(fs::read_symlink(prefix_ / "bin/wendle"), "../lib/wendle/wendle");

  const fs::path report = dir_.path() / "validate.log";
  EXPECT_TRUE(test::run_tool("/usr/bin/desktop-file-validate", {entry().string()}, report));
  EXPECT_EQ(test::file_contents(report), "");  // no warning and no hint either

  // The desktop starts the installed command by its absolute path, whatever PATH holds, and
  // finds the icon in the prefix's icon theme by the entry's icon name.
  const std::string text = test::file_contents(entry());
  EXPECT_NE(text.find("\nExec=\"" + (prefix_ / "bin/wendle").string() + "\" %F\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nIcon=com.velmora.orvane.wendle\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=application/pdf;\n"), std::string::npos) << text;
}

// The program looks for the engine in the folder of the file it runs from, links followed
// (/proc/self/exe): here, the file the installed command links to.
TEST_F(DesktopInstall, TheInstalledCommandsProgramFindsAndStartsTheEngineBesideIt) {
  std::error_code error;
  const fs::path program = fs::canonical(prefix_ / "bin/wendle", error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(program, fs::canonical(prefix_) / "lib/wendle/wendle");

  auto engine = editor::sidecar::locate_sidecar_binary_from(std::nullopt, program.parent_path());
  ASSERT_TRUE(engine) << engine.error().code;
  EXPECT_EQ(*engine, program.parent_path() / "kelvor_service");

  editor::sidecar::SidecarStartOptions options;
  options.handshake_timeout = std::chrono::seconds(10);
  auto started = editor::sidecar::spawn_sidecar_process(*engine, dir_.path() / "fonts",
                                                        dir_.path() / "images", options);
  ASSERT_TRUE(started) << started.error().code;
  EXPECT_EQ(started->handshake().api_package, "kelvor.sidecar.v2");
}

// Which application the user's desktop opens PDF documents with, as `xdg-mime default` records
// it, beside another PDF reader installed for the user alone.
struct PdfChoice {
  const char* label;
  const char* desktop_id;
  const char* status;
};

const PdfChoice kPdfChoices[] = {
    {"the installed Wendle", "com.velmora.orvane.wendle.desktop", "default"},
    {"another reader", "org.example.Reader.desktop", "other"},
};

TEST_F(DesktopInstall, ChosenForPdfDocumentsTheInstalledEntryIsTheDefaultPdfApplication) {
  const fs::path data = dir_.path() / "data";
  const fs::path config = dir_.path() / "config";
  fs::create_directories(data / "applications");
  fs::create_directories(config);
  fs::create_directories(dir_.path() / "system-config");
  std::ofstream(data / "applications/org.example.Reader.desktop")
      << "[Desktop Entry]\nType=Application\nName=Reader\nExec=/bin/true %f\n"
         "MimeType=application/pdf;\n";
  // The prefix is the desktop's only system data folder; the test's own PATH, which does not
  // hold the prefix's bin folder, is kept.
  const std::vector<std::pair<std::string, std::string>> desktop = {
      {"XDG_DATA_DIRS", (prefix_ / "share").string()},
      {"XDG_DATA_HOME", data.string()},
      {"XDG_CONFIG_HOME", config.string()},
      {"XDG_CONFIG_DIRS", (dir_.path() / "system-config").string()},
      {"XDG_CURRENT_DESKTOP", ""},
  };

  for (const PdfChoice& choice : kPdfChoices) {
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=" << choice.desktop_id << "\n";
    const fs::path answer = dir_.path() / "answer.txt";
    EXPECT_TRUE(test::run_tool(build_paths::default_pdf_status_probe(), {}, answer, desktop))
        << choice.label;
    EXPECT_EQ(test::file_contents(answer), std::string(choice.status) + "\n") << choice.label;
  }
}

}  // namespace
}  // namespace wendle::desktop_install_test
