/*
 * Builds the font folder list from two fixed system paths plus whichever user folders are set,
 * without looking at the disk.
 */
#include "platform/system_font_folders.hpp"

namespace wendle::platform {

std::vector<std::filesystem::path> system_font_folders(const UserFolders& folders) {
  std::vector<std::filesystem::path> out{"/usr/share/fonts", "/usr/local/share/fonts"};
  if (folders.data_home) out.push_back(*folders.data_home / "fonts");
  if (folders.home) out.push_back(*folders.home / ".fonts");
  return out;
}

}  // namespace wendle::platform
