/*
 * Locates the font library folder under the shell's data directory, creating it on demand and
 * reporting every failure with the same code.
 */
#include "app/library_folders.hpp"

#include <system_error>

#include "app/application.hpp"

namespace wendle::app {

std::expected<std::filesystem::path, std::string> editor_font_library_dir(Application& app) {
  auto data = app.shell().app_data_dir();
  if (!data) return std::unexpected(std::string(kEditorFontLibraryUnavailable));
  std::filesystem::path folder = *data / "fonts";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An existing folder is no error for create_directories, so repeated calls succeed.
  if (error || !std::filesystem::is_directory(folder, error)) {
    return std::unexpected(std::string(kEditorFontLibraryUnavailable));
  }
  return folder;
}

}  // namespace wendle::app
