// The PDF files imported for merging, as the merge import route answers and as
// editor_merge_import returns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

struct EditorMergeSource {
  std::string source_id;  // issued by the sidecar, not a disk path; later merge requests name it
  std::string name;       // shown to the user
  std::uint64_t page_count = 0;
  std::uint64_t file_size = 0;

  friend bool operator==(const EditorMergeSource&, const EditorMergeSource&) = default;
};

struct EditorMergeImportResult {
  std::vector<EditorMergeSource> sources;
  std::vector<std::string> skipped_duplicates;  // the entries skipped as duplicates

  friend bool operator==(const EditorMergeImportResult&, const EditorMergeImportResult&) = default;
};

[[nodiscard]] base::JsonResult<EditorMergeImportResult> parse_editor_merge_import_result(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::EditorMergeSource> {
  using R = wendle::types::EditorMergeSource;
  // clang-format off
  static constexpr auto spec = record<R>("EditorMergeSource", UnknownKeys::ignore,
      required("sourceId", &R::source_id),
      required("name", &R::name),
      required<SizeCodec>("pageCount", &R::page_count),
      required("fileSize", &R::file_size));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorMergeImportResult> {
  using R = wendle::types::EditorMergeImportResult;
  // clang-format off
  static constexpr auto spec = record<R>("EditorMergeImportResult", UnknownKeys::ignore,
      required("sources", &R::sources),
      required("skippedDuplicates", &R::skipped_duplicates));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(
    const wendle::types::EditorMergeImportResult&);
