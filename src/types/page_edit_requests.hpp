// The requests that start page work: a page operation to preview (delete, reorder, insert a blank
// page, duplicate, rotate), a step of the page history, and the preview of deleting one element.
// All three ignore unknown keys, and none carries a request id or an expected revision: the
// router adds the session's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// Every combination of fields decodes; the protocol's union branches decide which an operation
// needs. Page numbers count from 1.
struct PageMutationRequest {
  std::string operation;  // "delete", "reorder", "insert_blank", "duplicate", "rotate"
  std::optional<std::vector<std::uint64_t>> pages;
  std::optional<std::vector<std::uint64_t>> order;  // the complete new page sequence
  std::optional<std::uint64_t> after_page;
  std::optional<std::int32_t> degrees;

  friend bool operator==(const PageMutationRequest&, const PageMutationRequest&) = default;
};

struct PageHistoryRequest {
  std::string action;  // "undo" or "redo", passed on unchanged

  friend bool operator==(const PageHistoryRequest&, const PageHistoryRequest&) = default;
};

struct DeletePreviewRequest {
  std::string element_id;  // valid for the current snapshot only

  friend bool operator==(const DeletePreviewRequest&, const DeletePreviewRequest&) = default;
};

}  // namespace wendle::types

// Fields that are none are left out, never written as null.
template <>
struct wendle::base::JsonRecord<wendle::types::PageMutationRequest> {
  using R = wendle::types::PageMutationRequest;
  static constexpr auto kOmit = WhenAbsent::omit;
  // clang-format off
  static constexpr auto spec = record<R>("PageMutationRequest", UnknownKeys::ignore,
      required("operation", &R::operation),
      optional<ListCodec<SizeCodec>>("pages", &R::pages, kOmit),
      optional<ListCodec<SizeCodec>>("order", &R::order, kOmit),
      optional<SizeCodec>("afterPage", &R::after_page, kOmit),
      optional("degrees", &R::degrees, kOmit));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::PageHistoryRequest> {
  using R = wendle::types::PageHistoryRequest;
  static constexpr auto spec =
      record<R>("PageHistoryRequest", UnknownKeys::ignore, required("action", &R::action));
};

template <>
struct wendle::base::JsonRecord<wendle::types::DeletePreviewRequest> {
  using R = wendle::types::DeletePreviewRequest;
  static constexpr auto spec =
      record<R>("DeletePreviewRequest", UnknownKeys::ignore, required("elementId", &R::element_id));
};

extern template struct wendle::types::RecordIo<wendle::types::PageMutationRequest>;
extern template struct wendle::types::RecordIo<wendle::types::PageHistoryRequest>;
extern template struct wendle::types::RecordIo<wendle::types::DeletePreviewRequest>;
