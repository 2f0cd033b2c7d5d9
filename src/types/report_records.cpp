// The operations on the report input that commands take as an argument, and the reading of the
// report call's answer, compiled once here.
#include "types/report_records.hpp"

namespace wendle::types {

base::JsonResult<ReportResult> decode_report_result(base::JsonValue&& value) {
  return base::decode_from_value<ReportResult>(std::move(value));
}

}  // namespace wendle::types

template struct wendle::types::RecordIo<wendle::types::ReportInput>;
