// A Word conversion task as the conversion routes answer it (start, status, cancel) and as the
// Word commands hand it on: its stage, its produced files and its quality report. The shell reads
// only the files' ids, digests and suggested names (for the export); everything else passes
// through unread. Keys the records do not declare are skipped and not written again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

// One produced file of a conversion.
struct WordFile {
  std::string file_id;         // issued by the sidecar
  std::string suggested_name;  // the save dialog's proposed name; never a path
  std::string mime_type;
  std::uint64_t size = 0;
  std::string sha256;                       // as the sidecar lists it; the export checks the bytes
  std::vector<std::uint64_t> source_pages;  // from 1
  std::string export_status;                // "not_exported", "succeeded" or "failed"

  friend bool operator==(const WordFile&, const WordFile&) = default;
};

struct WordWarning {
  std::string code;
  std::uint64_t page = 0;  // 0: the style reference rather than a page
  std::string message;

  friend bool operator==(const WordWarning&, const WordWarning&) = default;
};

// Which source page or source a part of the output came from.
struct WordMapping {
  std::string source_id;  // issued by the application, never a disk path
  std::uint64_t source_page = 0;
  std::string strategy;

  friend bool operator==(const WordMapping&, const WordMapping&) = default;
};

struct WordQuality {
  std::string generation;
  std::string content;  // "pass", "failed" or "partial"
  std::string visual;   // "pass", "failed" or "unverified"
  std::string visual_reason;
  std::string mode;
  std::uint64_t raster_pages = 0;  // pages kept as images
  std::uint64_t editable_characters = 0;
  std::uint64_t known_characters = 0;
  std::vector<WordWarning> warnings;
  std::vector<WordMapping> source_mappings;
  std::string rule_version;

  friend bool operator==(const WordQuality&, const WordQuality&) = default;
};

struct WordTask {
  std::uint32_t schema_version = 0;
  std::string task_id;
  std::string output_set_id;
  std::string format;
  std::string mode;
  std::string artifact_revision_id;
  std::string source_sha256;
  std::vector<std::uint64_t> selected_pages;
  std::string stage;  // "queued", "parsing", "writing"; then "ready", "failed" or "cancelled"
  std::string generation;
  std::string export_status;
  std::vector<WordFile> files;
  std::uint64_t expires_in_seconds = 0;
  std::optional<std::string> reason_code;
  std::optional<WordQuality> quality;

  friend bool operator==(const WordTask&, const WordTask&) = default;
};

// A whole reply body: one value, white space around it only.
[[nodiscard]] base::JsonResult<WordTask> parse_word_task(std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::WordFile> {
  using R = wendle::types::WordFile;
  // clang-format off
  static constexpr auto spec = record<R>("WordFile", UnknownKeys::ignore,
      required("fileId", &R::file_id),
      required("suggestedName", &R::suggested_name),
      required("mimeType", &R::mime_type),
      required("size", &R::size),
      required("sha256", &R::sha256),
      required("sourcePages", &R::source_pages),
      required("exportStatus", &R::export_status));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::WordWarning> {
  using R = wendle::types::WordWarning;
  // clang-format off
  static constexpr auto spec = record<R>("WordWarning", UnknownKeys::ignore,
      required("code", &R::code),
      required("page", &R::page),
      required("message", &R::message));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::WordMapping> {
  using R = wendle::types::WordMapping;
  // clang-format off
  static constexpr auto spec = record<R>("WordMapping", UnknownKeys::ignore,
      required("sourceId", &R::source_id),
      required("sourcePage", &R::source_page),
      required("strategy", &R::strategy));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::WordQuality> {
  using R = wendle::types::WordQuality;
  // clang-format off
  static constexpr auto spec = record<R>("WordQuality", UnknownKeys::ignore,
      required("generation", &R::generation),
      required("content", &R::content),
      required("visual", &R::visual),
      required("visualReason", &R::visual_reason),
      required("mode", &R::mode),
      required("rasterPages", &R::raster_pages),
      required("editableCharacters", &R::editable_characters),
      required("knownCharacters", &R::known_characters),
      required("warnings", &R::warnings),
      required("sourceMappings", &R::source_mappings),
      required("ruleVersion", &R::rule_version));
  // clang-format on
};

// The reason code and the quality report may be absent (or null) in the object form and are then
// written as null; the array form needs all fifteen elements.
template <>
struct wendle::base::JsonRecord<wendle::types::WordTask> {
  using R = wendle::types::WordTask;
  // clang-format off
  static constexpr auto spec = record<R>("WordTask", UnknownKeys::ignore,
      required("schemaVersion", &R::schema_version),
      required("taskId", &R::task_id),
      required("outputSetId", &R::output_set_id),
      required("format", &R::format),
      required("mode", &R::mode),
      required("artifactRevisionId", &R::artifact_revision_id),
      required("sourceSha256", &R::source_sha256),
      required("selectedPages", &R::selected_pages),
      required("stage", &R::stage),
      required("generation", &R::generation),
      required("exportStatus", &R::export_status),
      required("files", &R::files),
      required("expiresInSeconds", &R::expires_in_seconds),
      optional("reasonCode", &R::reason_code),
      optional("quality", &R::quality));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(const wendle::types::WordTask&);
