// Sign-in by WeChat QR code: the maker's server hands out a ticket with its QR code, and answers
// the ticket with an account token once the code has been scanned. Neither request carries a
// token. Both block for the exchange: worker threads only.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "services/account/account_request.hpp"
#include "types/account_records.hpp"

namespace wendle::services::account {

// A new ticket and its QR code, as the server sent them. Errors: "auth_configuration_invalid",
// "auth_network_failed", "auth_request_failed", "auth_response_invalid".
[[nodiscard]] base::Result<types::WechatLoginPayload> request_wechat_login(const AccountApi& api);

// The login of `ticket` once it has happened; none while it is pending (status 404, or a code
// other than 0). A login whose token is empty (or only white space, which reads back as no token)
// is no login: "auth_response_invalid". Errors: "auth_configuration_invalid",
// "auth_network_failed", "auth_request_failed" (any other refusing status),
// "auth_response_invalid".
[[nodiscard]] base::Result<std::optional<types::LoginResponse>> poll_wechat_login(
    const AccountApi& api, std::string_view ticket);

}  // namespace wendle::services::account
