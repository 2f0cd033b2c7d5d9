// The account session as the maker's API confirms it: the stored token's account, asked anew on
// every call. A token the server refuses is deleted at once.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "services/account/account_request.hpp"
#include "services/account/auth_token.hpp"
#include "types/account_records.hpp"

namespace wendle::services::account {

// The account of `token` from "/api/account/token/info". Errors: those of account_payload and
// send_account_request, "auth_configuration_invalid".
[[nodiscard]] base::Result<types::AccountInfo> fetch_token_info(const AccountApi& api,
                                                                std::string_view token);

// Signed out, without a request, when no token is stored; signed in as the account when the server
// accepts the token; signed out once a refused token (any refusing status or code) is deleted. A
// network failure or an invalid reply leaves the token alone and is the error. Errors: those of
// read_auth_token and clear_auth_token, "auth_configuration_invalid", "auth_network_failed",
// "auth_response_invalid". Blocks for the exchange: worker threads only.
[[nodiscard]] base::Result<types::AuthSession> check_account_session(
    const AuthTokenStorage& storage, const AccountApi& api);

}  // namespace wendle::services::account
