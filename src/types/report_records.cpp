// The operations on the report input that commands take as an argument, compiled once here.
#include "types/report_records.hpp"

template struct wendle::types::RecordIo<wendle::types::ReportInput>;
