// The outputs written from the open document into new PDF files: an extract or a split, and a
// merge of pages from the open document and imported sources. All three records ignore unknown
// keys. Page numbers count from 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// Every combination decodes; the protocol's union branches decide which fields an operation and
// mode need. The command compares the reply's operation with this one.
struct PageOutputRequest {
  std::string operation;            // "extract" or "split"
  std::optional<std::string> mode;  // how a split divides the document
  std::optional<std::vector<std::uint64_t>> pages;
  std::optional<std::vector<std::uint64_t>> boundaries;  // pages after which a new file begins
  std::optional<std::uint64_t> pages_per_file;
  std::optional<std::uint64_t> bookmark_level;
  std::optional<std::uint64_t> target_bytes;  // size of each output file

  friend bool operator==(const PageOutputRequest&, const PageOutputRequest&) = default;
};

struct EditorMergeOutputPage {
  std::string source_id;   // issued by the sidecar at import; "current" is the open document
  std::uint64_t page = 0;  // within that source

  friend bool operator==(const EditorMergeOutputPage&, const EditorMergeOutputPage&) = default;
};

struct EditorMergeOutputRequest {
  std::vector<EditorMergeOutputPage> pages;  // in output order

  friend bool operator==(const EditorMergeOutputRequest&,
                         const EditorMergeOutputRequest&) = default;
};

}  // namespace wendle::types

// Fields that are none are left out, never written as null.
template <>
struct wendle::base::JsonRecord<wendle::types::PageOutputRequest> {
  using R = wendle::types::PageOutputRequest;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("PageOutputRequest", UnknownKeys::ignore,
      required("operation", &R::operation),
      optional("mode", &R::mode, kOmit),
      optional<ListCodec<SizeCodec>>("pages", &R::pages, kOmit),
      optional<ListCodec<SizeCodec>>("boundaries", &R::boundaries, kOmit),
      optional<SizeCodec>("pagesPerFile", &R::pages_per_file, kOmit),
      optional<SizeCodec>("bookmarkLevel", &R::bookmark_level, kOmit),
      optional("targetBytes", &R::target_bytes, kOmit));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorMergeOutputPage> {
  using R = wendle::types::EditorMergeOutputPage;
  // clang-format off
  static constexpr auto spec = record<R>("EditorMergeOutputPage", UnknownKeys::ignore,
                                         required("sourceId", &R::source_id),
                                         required<SizeCodec>("page", &R::page));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorMergeOutputRequest> {
  using R = wendle::types::EditorMergeOutputRequest;
  static constexpr auto spec =
      record<R>("EditorMergeOutputRequest", UnknownKeys::ignore, required("pages", &R::pages));
};

extern template struct wendle::types::RecordIo<wendle::types::PageOutputRequest>;
extern template struct wendle::types::RecordIo<wendle::types::EditorMergeOutputRequest>;
