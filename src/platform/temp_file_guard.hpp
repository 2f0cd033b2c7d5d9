// Owns the temporary file of a write from the moment it was created: whatever way the write ends
// (a failure, the program's end cutting it short, or success after the file was renamed away),
// dropping the guard removes whatever the path still names.
#pragma once

#include <filesystem>
#include <utility>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

class TempFileGuard {
 public:
  // Arm it only with a file the caller itself has just created, so that nothing it did not make
  // is ever removed.
  explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
  ~TempFileGuard() { remove_temp_file_on_drop(); }
  TempFileGuard(TempFileGuard&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFileGuard& operator=(TempFileGuard&&) = delete;
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  // Removes the file at the path; every failure, a missing file included, is ignored.
  void remove_temp_file_on_drop() noexcept;

  std::filesystem::path path_;
};

// A temporary file just created, open for writing. The file is closed before the guard removes
// it (members end in reverse order).
struct OpenTempFile {
  TempFileGuard guard;
  UniqueFd fd;

  // Flushes what was written to storage and closes the file. Errors: the system's text.
  [[nodiscard]] base::Result<> sync_and_close();
};

// Creates a new file at `path` for writing only, readable by its owner alone (mode 0600, whatever
// it becomes later); fails when anything exists there already (links included), so an existing
// file is never opened, nor ever removed. The error is the system's text.
[[nodiscard]] base::Result<OpenTempFile> create_temp_file(std::filesystem::path path);

}  // namespace wendle::platform
