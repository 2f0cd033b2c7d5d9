// What editor_word_export answers once a produced Word file is on disk: its size, and whether the
// sidecar took the record of the export. Made by the shell, never read.
#pragma once

#include <cstdint>
#include <string>

#include "base/json_record.hpp"

namespace wendle::types {

struct WordExportResult {
  std::uint64_t file_size = 0;   // the bytes written to the chosen file
  bool export_recorded = false;  // false: the file is saved, but the sidecar does not know it

  friend bool operator==(const WordExportResult&, const WordExportResult&) = default;
};

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::WordExportResult> {
  using R = wendle::types::WordExportResult;
  // clang-format off
  static constexpr auto spec = record<R>("WordExportResult", UnknownKeys::reject,
      required("fileSize", &R::file_size),
      required("exportRecorded", &R::export_recorded));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(const wendle::types::WordExportResult&);
