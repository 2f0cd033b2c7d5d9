// Opening a file for reading that must be a regular file, and telling files apart by identity.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

// Where a file lives on disk: two paths name one file (hard links, other spellings) exactly when
// their identities are equal.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct OpenRegularFile {
  UniqueFd fd;
  FileIdentity identity;
};

// Opens `path` read-only and checks, on the open descriptor, that it is a regular file: a path
// swapped for something else after an earlier check is caught here. The open does not block (a
// FIFO put in the file's place cannot hang it) and makes no controlling terminal. Errors:
// kNotARegularFile, else the system's text of the failed open or status read.
[[nodiscard]] base::Result<OpenRegularFile> open_regular_file(const std::filesystem::path& path);

}  // namespace wendle::platform
