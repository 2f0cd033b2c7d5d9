// The envelope readers, compiled once here.
#include "types/tea_response.hpp"

namespace wendle::types {

// A non-zero code is no decoding error: {"code":7} gives code 7 and no data, so the caller must
// check both before using the payload.
base::JsonResult<TeaResponse<AccountInfo>> parse_tea_response_account_info(std::string_view body) {
  return base::decode_from_text<TeaResponse<AccountInfo>>(body);
}

base::JsonResult<TeaResponse<LoginResponse>> parse_tea_response_login_response(
    std::string_view body) {
  return base::decode_from_text<TeaResponse<LoginResponse>>(body);
}

base::JsonResult<TeaResponse<WechatLoginPayload>> parse_tea_response_wechat_login_payload(
    std::string_view body) {
  return base::decode_from_text<TeaResponse<WechatLoginPayload>>(body);
}

// {"code":0,"data":{}} gives a payload that is present with three empty lists, not an absent one.
base::JsonResult<TeaResponse<BatchResponse>> parse_tea_response_batch_response(
    std::string_view body) {
  return base::decode_from_text<TeaResponse<BatchResponse>>(body);
}

}  // namespace wendle::types
