#include "app/sidecar/library_folders.hpp"

#include <unistd.h>

#include <string>
#include <system_error>

#include "app/application.hpp"

namespace wendle::app {

namespace {

// <application data>/<relative>, made with its missing parents on every call.
[[nodiscard]] base::Result<std::filesystem::path> data_folder(Application& app,
                                                              const std::filesystem::path& relative,
                                                              std::string_view unavailable) {
  auto data = app.shell().app_data_dir();
  if (!data) return base::fail(unavailable);
  std::filesystem::path folder = *data / relative;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error))
    return base::fail(unavailable, error.message());
  return folder;
}

}  // namespace

[[nodiscard]] base::Result<std::filesystem::path> editor_font_library_dir(Application& app) {
  return data_folder(app, "fonts", kEditorFontLibraryUnavailable);
}

[[nodiscard]] base::Result<std::filesystem::path> editor_image_library_dir(Application& app) {
  return data_folder(app, std::filesystem::path("images") / std::to_string(::getpid()),
                     kEditorImageLibraryUnavailable);
}

}  // namespace wendle::app
