#include "platform/system_font_scan.hpp"

#include <system_error>

#include "platform/font_file_extension.hpp"

namespace wendle::platform {
namespace {

namespace fs = std::filesystem;

constexpr auto kWalkOptions = fs::directory_options::skip_permission_denied;

// An explicit stack of open folders rather than recursion: a deep tree of folders cannot exhaust
// the thread's stack, only make the walk skip what it cannot open.
void walk_folder(const fs::path& root, std::vector<fs::path>& out) {
  std::error_code error;
  std::vector<fs::directory_iterator> open_folders;
  open_folders.emplace_back(root, kWalkOptions, error);
  if (error) return;
  while (!open_folders.empty()) {
    fs::directory_iterator& current = open_folders.back();
    if (current == fs::directory_iterator()) {
      open_folders.pop_back();
      continue;
    }
    const fs::directory_entry entry = *current;
    current.increment(error);
    // A folder whose listing breaks off keeps what was read of it.
    if (error) current = fs::directory_iterator();
    if (is_font_file_entry(entry.path())) out.push_back(entry.path());
    std::error_code status_error;
    if (entry.symlink_status(status_error).type() != fs::file_type::directory) continue;
    fs::directory_iterator subfolder(entry.path(), kWalkOptions, status_error);
    if (!status_error) open_folders.push_back(std::move(subfolder));
  }
}

}  // namespace

bool is_font_file_entry(const fs::path& path) {
  std::error_code error;
  // The name first: it spares a status read for every file that is no font.
  return font_file_extension(path).has_value() && fs::is_regular_file(path, error);
}

std::vector<fs::path> scan_system_font_dirs(const std::vector<fs::path>& folders) {
  std::vector<fs::path> out;
  for (const fs::path& folder : folders) {
    std::error_code error;
    if (fs::is_directory(folder, error)) walk_folder(folder, out);
  }
  return out;
}

}  // namespace wendle::platform
