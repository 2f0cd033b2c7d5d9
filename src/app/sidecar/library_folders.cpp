#include "app/sidecar/library_folders.hpp"

#include <system_error>

#include <unistd.h>

#include "app/application.hpp"

namespace wendle::app {

namespace {

// <application data>/<relative>, made with its missing parents on every call.
std::expected<std::filesystem::path, std::string> data_folder(Application& app, const std::filesystem::path& relative,
                                                              std::string_view unavailable) {
  auto data = app.shell().app_data_dir();
  if (!data) return std::unexpected(std::string(unavailable));
  std::filesystem::path folder = *data / relative;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return std::unexpected(std::string(unavailable));
  return folder;
}

}  // namespace

std::expected<std::filesystem::path, std::string> editor_font_library_dir(Application& app) {
  return data_folder(app, "fonts", kEditorFontLibraryUnavailable);
}

std::expected<std::filesystem::path, std::string> editor_image_library_dir(Application& app) {
  return data_folder(app, std::filesystem::path("images") / std::to_string(::getpid()), kEditorImageLibraryUnavailable);
}

}  // namespace wendle::app
