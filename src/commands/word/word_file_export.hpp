// Taking one produced Word file out of the sidecar and onto the disk: the inputs checked, the
// bytes downloaded and compared with the digest the task lists, written whole through a temporary
// file beside the target, and the outcome recorded with the sidecar. Nothing is written unless the
// bytes are the listed file's; a failed write leaves any earlier file at the target as it was.
// Blocks on the sidecar and the file system: worker threads only.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_frame.hpp"
#include "types/word_export_result.hpp"

namespace wendle::commands {

struct WordFileExport {
  std::string_view session_id;
  std::string_view task_id;
  std::string_view file_id;
  std::string_view sha256;       // as the task lists it
  std::filesystem::path target;  // where the user chose to save it
};

// Checks, in this order: the session id with the task id and then with the file id (the shared
// output-id code), the digest (64 hexadecimal digits) and the target (absolute, extension "docx" in
// any letter case), both "conversion_export_invalid"; then downloads the file (the download's
// codes), compares its SHA-256 with the digest in any letter case ("conversion_digest_mismatch")
// and writes it (the codes of write_export_file). After every write attempt, and only then, the
// sidecar gets the export record, "succeeded" or "failed"; whether it took the record is the
// result's exportRecorded, never an error.
[[nodiscard]] base::Result<types::WordExportResult> export_word_file_to(
    const SidecarAccess& sidecar, const WordFileExport& file);

}  // namespace wendle::commands
