// The two folders the shell shares with the sidecar, as the application reaches them: through the
// desktop shell's path resolver, so that they sit in the folder the shell itself uses for the
// application's data.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace wendle::app {

class Application;

inline constexpr std::string_view kEditorFontLibraryUnavailable = "editor_font_library_unavailable";
inline constexpr std::string_view kEditorImageLibraryUnavailable =
    "editor_image_library_unavailable";

// <application data>/fonts, the font library that lasts across runs, created with its missing
// parents on every call (nothing is cached, so a folder removed meanwhile is made again), or
// "editor_font_library_unavailable". Any thread.
[[nodiscard]] base::Result<std::filesystem::path> editor_font_library_dir(Application& app);

// <application data>/images/<this process id>: the folder this process's sidecar works in,
// created the same way, or "editor_image_library_unavailable". Any thread.
[[nodiscard]] base::Result<std::filesystem::path> editor_image_library_dir(Application& app);

}  // namespace wendle::app
