// The font library folder as the application reaches it: through the desktop shell's path
// resolver, so that the folder is the one the shell itself uses for the application's data.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace wendle::app {

class Application;

inline constexpr std::string_view kEditorFontLibraryUnavailable = "editor_font_library_unavailable";
inline constexpr std::string_view kEditorImageLibraryUnavailable = "editor_image_library_unavailable";

// <application data>/fonts, created with its missing parents on every call (nothing is cached, so
// a folder removed meanwhile is made again), or "editor_font_library_unavailable". Any thread.
std::expected<std::filesystem::path, std::string> editor_font_library_dir(Application& app);

// <application data>/images/<this process id>: the folder this process's sidecar works in,
// created the same way, or "editor_image_library_unavailable". Any thread.
std::expected<std::filesystem::path, std::string> editor_image_library_dir(Application& app);

}  // namespace wendle::app
