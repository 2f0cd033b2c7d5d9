// What the front end is told of a file it opens, so that it can tell later whether a file is still
// the one its unsaved edits were made on: the SHA-256 of its bytes, its size and when it was last
// modified. A size and a time alone would miss a file rewritten within the same second at the
// same size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/json_record.hpp"
#include "base/result.hpp"

namespace wendle::app {

struct FileFingerprint {
  std::string sha256;  // 64 lower-case hexadecimal characters
  std::uint64_t size = 0;
  std::int64_t modified_at_ms = 0;  // since the Unix epoch
  friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

// Reads the whole file. Errors: the system's text of the failed open, status read or read.
[[nodiscard]] base::Result<FileFingerprint> fingerprint_file(const std::filesystem::path& path);

// What changes when a file is written: which file the path names, its size and its modification
// time to the nanosecond.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// None when the path cannot be read.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

}  // namespace wendle::app

template <>
struct wendle::base::JsonRecord<wendle::app::FileFingerprint> {
  using R = wendle::app::FileFingerprint;
  static constexpr auto spec =
      record<R>("FileFingerprint", UnknownKeys::ignore, required("sha256", &R::sha256),
                required("size", &R::size), required("modifiedAt", &R::modified_at_ms));
};
