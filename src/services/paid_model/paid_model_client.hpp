// The one client of the maker's metered model API: one HTTPS exchange per call, with a client of
// its own, the login token as a bearer credential, the reply envelope {"code", "data", "message"}
// unwrapped into its "data" or mapped to one "model_" code. Nothing is retried, logged or kept
// between calls. Every call blocks for up to 15 s: worker threads only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "services/maker_api/http_client_settings.hpp"
#include "services/maker_api/http_exchange.hpp"

namespace wendle::services::paid_model {

// The limits of a metered API request: 5 s to connect, 15 s for the whole exchange, a reply of at
// most 65,536 bytes, redirects not followed.
maker_api::HttpClientSettings paid_model_client_settings();

// Sends `method` to the API base (TARVO_API_BASE_URL, read now) followed by `path`, with `token`
// and, when given, `body` as compact JSON. The reply's "data" once the status is 2xx and "code"
// the integer 0, its numbers all safe integers. Errors: "model_paid_unavailable" (no client, or
// an error reply naming no service code), "model_network_failed" (not sent or not read whole),
// "model_login_required" (status 401, or an error reply with code 401), "model_response_invalid"
// (over 65,536 bytes, not JSON, no "data", unsafe numbers), or the service's own code.
[[nodiscard]] base::Result<base::JsonValue> send_paid_model_request(
    std::string_view method, std::string_view path, std::string_view token,
    const std::optional<base::JsonValue>& body);

// What send_paid_model_request makes of the reply that came: its "data", or the errors it gives
// for a reply.
[[nodiscard]] base::Result<base::JsonValue> unwrap_paid_model_reply(maker_api::HttpReply& reply);

// The whole body of a reply that came, as one JSON value, whatever its status. Errors:
// "model_network_failed" (nothing came, or the body was not read whole), "model_response_invalid"
// (a body over the client's cap, or not JSON), "model_login_required" (a status whose body the
// request did not read: a 401).
[[nodiscard]] base::Result<base::JsonValue> read_paid_model_reply(maker_api::HttpReply& reply);

// The same with the stored login token; without a usable one (unreadable, none, empty)
// "model_login_required" and nothing is sent.
[[nodiscard]] base::Result<base::JsonValue> call_paid_model_api(
    const account::AuthTokenStorage& storage, std::string_view method, std::string_view path,
    const std::optional<base::JsonValue>& body);

// As call_paid_model_api, and a successful reply counts only while the stored token is still the
// one it was sent with: a sign-out or a switch of account during the call gives
// "model_login_required" and the reply is dropped.
[[nodiscard]] base::Result<base::JsonValue> call_recharge_api(
    const account::AuthTokenStorage& storage, std::string_view method, std::string_view path,
    const std::optional<base::JsonValue>& body);

// The code of a parsed error reply (any JSON value): its "message" when that is one of the
// service's codes exactly, else "model_login_required" for the integer "code" 401, else
// "model_paid_unavailable".
std::string map_paid_model_error(const base::JsonValue& reply);

// "model_login_required" as a failed result.
[[nodiscard]] inline auto model_login_required_error() {
  return base::fail(std::string("model_login_required"));
}

}  // namespace wendle::services::paid_model
