// The envelope in which the maker's API answers: a status code and the reply's payload. Its shape
// is all the readers judge; what a non-zero code or a missing payload means is the caller's call.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json_record.hpp"
#include "types/account_records.hpp"
#include "types/telemetry_records.hpp"

namespace wendle::types {

template <class Data>
struct TeaResponse {
  std::int64_t code = 0;  // 0 is success
  std::optional<Data> data;
  friend bool operator==(const TeaResponse&, const TeaResponse&) = default;
};

// Each reads a whole reply body: one envelope, then only white space.
[[nodiscard]] base::JsonResult<TeaResponse<AccountInfo>> parse_tea_response_account_info(
    std::string_view body);
[[nodiscard]] base::JsonResult<TeaResponse<LoginResponse>> parse_tea_response_login_response(
    std::string_view body);
[[nodiscard]] base::JsonResult<TeaResponse<WechatLoginPayload>>
parse_tea_response_wechat_login_payload(std::string_view body);
[[nodiscard]] base::JsonResult<TeaResponse<BatchResponse>> parse_tea_response_batch_response(
    std::string_view body);

}  // namespace wendle::types

namespace wendle::base {

// Any other member, the server's "message" among them, is skipped.
// clang-format off
template <class Data>
struct JsonRecord<types::TeaResponse<Data>> {
  using R = types::TeaResponse<Data>;
  static constexpr auto spec = record<R>("TeaResponse", UnknownKeys::ignore,
      required("code", &R::code),
      optional("data", &R::data));
};
// clang-format on

}  // namespace wendle::base
