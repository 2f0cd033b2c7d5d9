// Where the account's requests go, from the account state.
#pragma once

#include "app/states/auth_state.hpp"
#include "base/result.hpp"
#include "services/account/account_request.hpp"

namespace wendle::app {

// The state's base URL and client. Errors: "auth_network_failed" when the client could not be
// built.
[[nodiscard]] inline base::Result<services::account::AccountApi> account_api(AuthState& auth) {
  if (!auth.http_client)
    return base::fail(services::account::kAuthNetworkFailed, auth.http_client.error().code);
  return services::account::AccountApi{.base_url = auth.api_base_url, .client = **auth.http_client};
}

}  // namespace wendle::app
