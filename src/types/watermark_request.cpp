// The reading and writing of the watermark request, compiled once here.
#include "types/watermark_request.hpp"

namespace wendle::types {

base::JsonValue encode_watermark_request_value(const WatermarkRequest& request) {
  return base::encode_tagged_to_value(request);
}

base::JsonResult<WatermarkRequest> WatermarkRequestCodec::from_value(const base::JsonValue& value) {
  return base::decode_tagged_from_value<WatermarkRequest>(value);
}

}  // namespace wendle::types
