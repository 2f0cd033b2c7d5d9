// The operations on the record, compiled once here: reading, and the value tree the command
// sends. There is no text form, so to_text is left out and a call to it does not link.
#include "types/watermark_addition_request.hpp"

namespace wendle::types {

template base::JsonResult<WatermarkAdditionRequest> RecordIo<WatermarkAdditionRequest>::from_value(
    const base::JsonValue&);
template base::JsonValue RecordIo<WatermarkAdditionRequest>::to_value(
    const WatermarkAdditionRequest&);

}  // namespace wendle::types
