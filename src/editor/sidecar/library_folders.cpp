/*
 * Both public functions join a subfolder to the application data folder and hand it to
 * made_folder, each with its own error code, so a caller learns which library failed but not why.
 */
#include "editor/sidecar/library_folders.hpp"

#include <unistd.h>

#include <string_view>
#include <system_error>

#include "platform/app_data_dir.hpp"

namespace wendle::editor::sidecar {
namespace {

std::expected<std::filesystem::path, std::string> made_folder(const std::filesystem::path& folder,
                                                              std::string_view unavailable) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories reports no error for a folder that already exists, so repeated calls
  // succeed; the second test confirms that the path really is a folder.
  if (error || !std::filesystem::is_directory(folder, error)) {
    return std::unexpected(std::string(unavailable));
  }
  return folder;
}

}  // namespace

std::expected<std::filesystem::path, std::string> editor_font_library_dir(
    const platform::UserFolders& folders) {
  constexpr std::string_view unavailable = "editor_font_library_unavailable";
  auto data = platform::app_data_dir(folders);
  if (!data) return std::unexpected(std::string(unavailable));
  return made_folder(*data / "fonts", unavailable);
}

std::expected<std::filesystem::path, std::string> editor_image_library_dir(
    const platform::UserFolders& folders) {
  constexpr std::string_view unavailable = "editor_image_library_unavailable";
  auto data = platform::app_data_dir(folders);
  if (!data) return std::unexpected(std::string(unavailable));
  // The process id keeps two running copies of the program out of each other's image folder.
  return made_folder(*data / "images" / std::to_string(::getpid()), unavailable);
}

}  // namespace wendle::editor::sidecar
