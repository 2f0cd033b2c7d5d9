// The reading of the record, compiled once here. There is no written form, so to_text and
// to_value are left out and a call to either does not link.
#include "types/iconify_request.hpp"

namespace wendle::types {

template base::JsonResult<IconifyRequest> RecordIo<IconifyRequest>::from_value(
    const base::JsonValue&);

}  // namespace wendle::types
