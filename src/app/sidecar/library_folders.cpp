#include "app/sidecar/library_folders.hpp"

#include <unistd.h>

#include <string>

#include "app/application.hpp"
#include "platform/private_folder.hpp"

namespace wendle::app {

namespace {

// <application data>/<relative>, made private with its missing parents on every call.
[[nodiscard]] base::Result<std::filesystem::path> data_folder(Application& app,
                                                              const std::filesystem::path& relative,
                                                              std::string_view unavailable) {
  auto data = app.shell().app_data_dir();
  if (!data) return base::fail(unavailable);
  std::filesystem::path folder = *data / relative;
  // The libraries hold what the user brought in: theirs alone, like the rest of the folder.
  if (auto made = platform::ensure_private_folder(folder); !made)
    return base::fail(unavailable, made.error().code);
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
