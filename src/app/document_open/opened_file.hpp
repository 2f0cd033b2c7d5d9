// A file opened for the document-open queue: its canonical path, its identity on disk (device and
// inode, so that hard links and other spellings of one file are recognised) and a read handle
// that stays open while the file is queued.
#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "platform/open_regular_file.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::app {

struct OpenedFile {
  std::filesystem::path canonical_path;  // absolute, symbolic links resolved
  platform::FileIdentity identity;
  platform::UniqueFd handle;
};

// Opens a PDF file to queue it. Failures, in the order they are checked:
//   "open_file_not_found"     the path cannot be resolved (missing, malformed, no access)
//   "open_invalid_file"       not a regular file, or the extension is not "pdf" (any ASCII case)
//   "open_permission_denied"  the file cannot be opened for reading or its identity read
[[nodiscard]] base::Result<OpenedFile> open_pdf_for_queue(const std::filesystem::path& path);

// Whether the name ends in a three-letter extension equal to "pdf", ignoring ASCII case.
bool has_pdf_extension(const std::filesystem::path& path);

}  // namespace wendle::app
