// The update check's reader and writer, compiled once here.
#include "types/update_records.hpp"

namespace wendle::types {

base::JsonResult<CheckResponse> parse_check_response(std::string_view body) {
  return base::decode_from_text<CheckResponse>(body);
}

std::string encode_update_check_result(const UpdateCheckResult& result) {
  return base::encode_to_text(result);
}

}  // namespace wendle::types
