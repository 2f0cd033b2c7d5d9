// A file opened for the document-open queue: its canonical path, its identity on disk (device and
// inode, so that hard links and other spellings of one file are recognised) and a read handle
// that stays open while the file is queued.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

namespace wendle::app {

// An owned file descriptor, closed on destruction.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct OpenedFile {
  std::filesystem::path canonical_path;  // absolute, symbolic links resolved
  FileIdentity identity;
  FileHandle handle;
};

// Opens a PDF file to queue it. Failures, in the order they are checked:
//   "open_file_not_found"     the path cannot be resolved (missing, malformed, no access)
//   "open_invalid_file"       not a regular file, or the extension is not "pdf" (any ASCII case)
//   "open_permission_denied"  the file cannot be opened for reading or its identity read
std::expected<OpenedFile, std::string> open_pdf_for_queue(const std::filesystem::path& path);

// Whether the name ends in a three-letter extension equal to "pdf", ignoring ASCII case.
bool has_pdf_extension(const std::filesystem::path& path);

}  // namespace wendle::app
