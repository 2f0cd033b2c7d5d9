/*
 * Asks the server whose token is stored and turns the answer into a session. The token is read,
 * its account fetched, and the token deleted only when the server has refused it.
 */
#include "services/account/account_session.hpp"

namespace wendle::services::account {

namespace {

constexpr std::string_view kTokenInfoPath = "/api/account/token/info";

}  // namespace

base::Result<types::AccountInfo> fetch_token_info(const AccountApi& api, std::string_view token) {
  auto url = account_url(api, kTokenInfoPath);
  if (!url) return base::fail(url.error());
  auto reply = send_account_request(api, std::move(*url), token);
  if (!reply) return base::fail(reply.error());
  return account_payload<types::AccountInfo>(*reply, types::parse_tea_response_account_info);
}

base::Result<types::AuthSession> check_account_session(const AuthTokenStorage& storage,
                                                       const AccountApi& api) {
  auto token = read_auth_token(storage);
  if (!token) return base::fail(token.error());
  if (token->empty()) return types::AuthSession{};
  auto account = fetch_token_info(api, *token);
  if (account) return types::AuthSession{.authenticated = true, .account = std::move(*account)};
  // Only this code is a verdict on the token: a status outside 200..299 or a non-zero envelope
  // code goes on to the deletion, while a timeout returns here and the token stays.
  if (account.error().code != kAuthRequestFailed) return base::fail(account.error());
  if (auto cleared = clear_auth_token(storage); !cleared) return base::fail(cleared.error());
  return types::AuthSession{};
}

}  // namespace wendle::services::account
