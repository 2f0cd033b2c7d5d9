// The operations on the report input that commands take as an argument, the remembered problem's
// file, and the report call's answer, compiled once here.
#include "types/report_records.hpp"

namespace wendle::types {

base::JsonResult<ReportResult> decode_report_result(base::JsonValue&& value) {
  return base::decode_from_value<ReportResult>(std::move(value));
}

base::JsonResult<ReportInput> parse_report_input(std::string_view text) {
  return base::decode_from_text<ReportInput>(text);
}

std::string encode_report_input(const ReportInput& input) {
  return RecordIo<ReportInput>::to_text(input);
}

std::string encode_report_result(const ReportResult& result) {
  return base::encode_to_text(result);
}

}  // namespace wendle::types

template struct wendle::types::RecordIo<wendle::types::ReportInput>;
