// Writing an exported file whole: the bytes go to a new temporary file beside the target, are
// flushed to stable storage and only then take the target's name. A failed write leaves the
// target as it was and removes its temporary file (best effort).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.hpp"
#include "platform/temp_file_guard.hpp"

namespace wendle::editor::sidecar {

// Replaces an existing target, whose permissions the new file keeps (platform::FileReplacement);
// a new target gets those of any new file of the user. The number of bytes written (the file's
// size), or
// "editor_export_directory_missing" (no parent folder), "editor_export_temp_create_failed",
// "editor_export_write_failed" (writing or flushing), "editor_export_replace_failed".
// Blocks on the file system; worker threads only.
[[nodiscard]] base::Result<std::uint64_t> write_export_file(const std::filesystem::path& target,
                                                            std::span<const std::uint8_t> bytes);

// The same for an exported image, with the "editor_image_export_" codes.
[[nodiscard]] base::Result<std::uint64_t> write_image_export_file(
    const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

struct WrittenOutput {
  std::filesystem::path path;
  std::uint64_t size = 0;
};

// Writes one file of a split output to the name settled for it (name_split_output) without ever
// replacing a file: a name taken since it was settled moves the file on to the next free number
// (next_page_output_path). The file gets the permissions of any new file of the user. The path it
// took and its size; the codes of write_export_file and those of next_page_output_path.
[[nodiscard]] base::Result<WrittenOutput> write_split_output_file(
    const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// A split file written beside the name settled for it and flushed to storage, not yet named.
// Dropping it removes the temporary file.
struct StagedSplitOutput {
  platform::OpenTempFile file;
  std::filesystem::path target;
  std::uint64_t size = 0;
};

// write_split_output_file in two halves, so that several files can be written and flushed before
// the first is named: the bytes in a new temporary file, flushed and closed
// ("editor_export_directory_missing", "editor_export_temp_create_failed",
// "editor_export_write_failed")...
[[nodiscard]] base::Result<StagedSplitOutput> stage_split_output(
    const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// ...then published as write_split_output_file does.
[[nodiscard]] base::Result<WrittenOutput> publish_split_output(StagedSplitOutput staged);

}  // namespace wendle::editor::sidecar
