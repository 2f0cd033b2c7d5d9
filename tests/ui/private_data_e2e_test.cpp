// The data folder of the real program's window under the test display, driven through
// WebKitWebDriver: a text typed on the page and left unsaved lands in the web view's storage, and
// nothing under the data folder, whatever the program, WebKit or an earlier run wrote, is open to
// the group or others.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/build_paths.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

// The text as WebKit's local storage keeps a value: UTF-16, little-endian (ASCII `text` only).
std::string utf16_of(std::string_view text) {
  std::string wide;
  for (char letter : text) wide += {letter, '\0'};
  return wide;
}

bool some_file_holds(const fs::path& folder, const std::string& bytes) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (!entry.is_regular_file(ignored)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    if (content.find(bytes) != std::string::npos) return true;
  }
  return false;
}

// Every entry under `folder` (links not followed) whose mode lets the group or others in.
std::vector<std::string> open_to_others(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    if ((info.st_mode & 077) != 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
      found.push_back(fs::relative(entry.path(), folder).string() + " " + mode);
    }
  }
  return found;
}

class PrivateData : public WindowedWorkbenchTest {
 protected:
  const fs::path data_ = root_ / "data" / "com.velmora.orvane.wendle";
};

TEST_F(PrivateData, ADraftTypedAndEverythingElseInTheDataFolderIsTheUsersAlone) {
  // As a run before private folders left the folder: open to everyone who can list it.
  const fs::path storage = data_ / "webview" / "data" / "localstorage";
  fs::create_directories(storage);
  fs::create_directories(data_ / "telemetry");
  std::ofstream(data_ / "telemetry" / "queue.json") << "{}";
  for (const auto& path :
       {data_, data_ / "webview", data_ / "webview" / "data", storage, data_ / "telemetry"})
    fs::permissions(path, fs::perms(0755));
  fs::permissions(data_ / "telemetry" / "queue.json", fs::perms(0644));

  ASSERT_NO_FATAL_FAILURE(start(wendle::build_paths::wendle_program(), {document_.string()}));
  WORKBENCH_ASSERT_OK(page_->wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  click("[data-text-unit-id]");
  auto editor = page_->wait_for("textarea[data-text-editor]");
  WORKBENCH_ASSERT_OK(editor);
  const std::string typed = "Typed and never saved";
  WORKBENCH_ASSERT_OK(page_->replace_text(*editor, typed));

  // WebKit writes local storage a little after the page sets it; the draft on disk is the event.
  const auto given_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!some_file_holds(data_ / "webview", utf16_of(typed)) &&
         !some_file_holds(data_ / "webview", typed) && std::chrono::steady_clock::now() < given_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(some_file_holds(data_ / "webview", utf16_of(typed)) ||
              some_file_holds(data_ / "webview", typed))
      << "the draft never reached the web view's storage";

  EXPECT_EQ(open_to_others(data_), std::vector<std::string>{});
  struct stat top {};
  ASSERT_EQ(::stat(data_.c_str(), &top), 0);
  EXPECT_EQ(top.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace wendle::ui::testing
