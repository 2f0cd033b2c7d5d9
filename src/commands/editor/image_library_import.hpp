// Bringing a picked image file into the image library: the checks the shell makes on the file
// (path, extension, size, leading signature) and the placing of its bytes under their digest.
// The sidecar judges the image itself. Blocking file work: worker threads only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::commands {

inline constexpr std::string_view kEditorImageFileUnavailable = "editor_image_file_unavailable";
inline constexpr std::string_view kEditorImageFileInvalid = "editor_image_file_invalid";
inline constexpr std::string_view kEditorImageFileSizeInvalid = "editor_image_file_size_invalid";
// Alone when the bytes could not be written; followed by ": " and the system's text when the
// finished file could not take its name.
inline constexpr std::string_view kEditorImageImportFailed = "editor_image_import_failed";

// The largest image the library takes: 20 MiB.
inline constexpr std::uint64_t kImageFileMaxBytes = 20 * 1024 * 1024;

struct PickedImage {
  std::string bytes;
  std::string extension;  // "png" or "jpg" ("jpeg" is stored as "jpg")
};

// Checks, in this order: the path names something ("editor_image_file_unavailable"); it is
// absolute, a regular file (links followed) with the extension png, jpg or jpeg in any letter
// case ("editor_image_file_invalid"); it holds 1 byte to 20 MiB
// ("editor_image_file_size_invalid"); it reads ("editor_image_file_unavailable") and what was
// read is as long as the file was and begins with the format's signature
// ("editor_image_file_invalid").
[[nodiscard]] base::Result<PickedImage> read_picked_image(std::string_view image_path);

// Gives `library_file` the bytes unless a file of that name is there already (the name is the
// bytes' digest, so it holds the same image). The bytes go to a new temporary file of their own,
// are synced and take the name only while it is free (platform::publish_new_file): nothing
// already there is ever replaced. Library files are readable by their owner alone.
// Whether this call created the file, which only then may take it back.
[[nodiscard]] base::Result<bool> place_library_image(const std::filesystem::path& library_file,
                                                     std::string_view bytes);

}  // namespace wendle::commands
