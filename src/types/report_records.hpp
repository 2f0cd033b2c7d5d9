// A save problem as the front end reports it, and the answer of the problem-report call.
#pragma once

#include <string>
#include <string_view>

#include "base/json_record.hpp"
#include "types/record_io.hpp"

namespace wendle::types {

// Also the content of the remembered last save problem.
struct ReportInput {
  std::string id;
  std::string stage;
  std::string details;
  friend bool operator==(const ReportInput&, const ReportInput&) = default;
};

struct ReportResult {
  std::string id;
  std::string attachment_status;
  friend bool operator==(const ReportResult&, const ReportResult&) = default;
};

// Read out of the reply value in object or array form. The value is used up: its strings move
// into the record.
[[nodiscard]] base::JsonResult<ReportResult> decode_report_result(base::JsonValue&& value);

// Reads the whole text of the remembered problem's file: one record, then only white space.
[[nodiscard]] base::JsonResult<ReportInput> parse_report_input(std::string_view text);

// Compact text: the remembered problem's file, and the submission's result.
std::string encode_report_input(const ReportInput& input);
std::string encode_report_result(const ReportResult& result);

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::ReportInput> {
  using R = types::ReportInput;
  static constexpr auto spec = record<R>("ReportInput", UnknownKeys::ignore,
      required("id", &R::id),
      required("stage", &R::stage),
      required("details", &R::details));
};

template <>
struct JsonRecord<types::ReportResult> {
  using R = types::ReportResult;
  static constexpr auto spec = record<R>("ReportResult", UnknownKeys::ignore,
      required("id", &R::id),
      required("attachmentStatus", &R::attachment_status));
};
// clang-format on

}  // namespace wendle::base

extern template struct wendle::types::RecordIo<wendle::types::ReportInput>;
