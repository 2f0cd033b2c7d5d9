// The results that exist only as editor command answers. Each is written as compact text in
// declaration order, every member always present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

// Who handles PDF files by default, written as a bare name: "default", "other" or "unknown".
enum class DefaultPdfStatus {
  is_default,  // this application handles PDF files by default
  other,       // another application does
  unknown,     // the system could not tell
};

// The size of a file written by a save or an export.
struct EditorExportResult {
  std::uint64_t file_size = 0;
};

enum class FontDeletion {
  deleted,   // removed from the font library now
  deferred,  // still referenced; removed once no session references it
};

struct FontDeleteResult {
  FontDeletion status = FontDeletion::deleted;
};

// What a page output or merge output wrote.
struct PageOutputSummary {
  std::uint64_t output_count = 0;  // PDF files written
  std::uint64_t total_page_count = 0;
  std::uint64_t total_file_size = 0;
};

struct FontReferenceUpdate {
  // Library fonts whose deletion had been deferred and that were deleted now.
  std::vector<std::string> deleted_asset_ids;
};

}  // namespace wendle::types

namespace wendle::base {

template <>
struct JsonEnum<types::DefaultPdfStatus> {
  static constexpr auto spec = enumeration<types::DefaultPdfStatus>("default", "other", "unknown");
};

template <>
struct JsonEnum<types::FontDeletion> {
  static constexpr auto spec = enumeration<types::FontDeletion>("deleted", "deferred");
};

// clang-format off
template <>
struct JsonRecord<types::EditorExportResult> {
  using R = types::EditorExportResult;
  static constexpr auto spec = record<R>("EditorExportResult", UnknownKeys::ignore,
      required("fileSize", &R::file_size));
};

template <>
struct JsonRecord<types::FontDeleteResult> {
  using R = types::FontDeleteResult;
  static constexpr auto spec = record<R>("FontDeleteResult", UnknownKeys::ignore,
      required("status", &R::status));
};

template <>
struct JsonRecord<types::PageOutputSummary> {
  using R = types::PageOutputSummary;
  static constexpr auto spec = record<R>("PageOutputSummary", UnknownKeys::ignore,
      required("outputCount", &R::output_count),
      required("totalPageCount", &R::total_page_count),
      required("totalFileSize", &R::total_file_size));
};

template <>
struct JsonRecord<types::FontReferenceUpdate> {
  using R = types::FontReferenceUpdate;
  static constexpr auto spec = record<R>("FontReferenceUpdate", UnknownKeys::ignore,
      required("deletedAssetIds", &R::deleted_asset_ids));
};
// clang-format on

}  // namespace wendle::base
