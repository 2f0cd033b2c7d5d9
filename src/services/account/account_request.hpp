// One request of the account to the maker's API: GET, the product family in "bundle", the token
// (when there is one) in "Authorization" as it is, and the reply read as an envelope.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "services/account/account_client_settings.hpp"
#include "services/account/auth_errors.hpp"
#include "services/maker_api/http_client.hpp"
#include "types/tea_response.hpp"

namespace wendle::services::account {

// The maker's identifier of this product family.
inline constexpr std::string_view kAccountBundle = "com.velmora.brannock";

// Where the account's requests go and what carries them.
struct AccountApi {
  std::string_view base_url;  // as configured: trailing "/" are dropped before the path
  const maker_api::HttpClient& client;
};

// The base URL followed by `path`. Errors: "auth_configuration_invalid" unless it is absolute.
[[nodiscard]] base::Result<std::string> account_url(const AccountApi& api, std::string_view path);

// Sends the GET and waits for it. The reply is either a status outside 200..299 (status_only) or a
// success with its whole body (complete). Errors: "auth_network_failed" (nothing sent, no head),
// "auth_response_invalid" (the body failed).
[[nodiscard]] base::Result<maker_api::HttpReply> send_account_request(
    const AccountApi& api, std::string url, std::optional<std::string_view> token);

template <class Data>
using EnvelopeParser = base::JsonResult<types::TeaResponse<Data>> (*)(std::string_view);

// The payload of a reply: "auth_request_failed" for a refused status or a code other than 0,
// "auth_response_invalid" for a body that is not one envelope of `Data` or has no payload.
template <class Data>
[[nodiscard]] base::Result<Data> account_payload(const maker_api::HttpReply& reply,
                                                 EnvelopeParser<Data> parse) {
  if (reply.outcome != maker_api::HttpOutcome::complete)
    return base::fail(kAuthRequestFailed, "status " + std::to_string(reply.status));
  auto envelope = parse(reply.body);
  if (!envelope) return base::fail(kAuthResponseInvalid, "not an envelope of the payload");
  if (envelope->code != 0)
    return base::fail(kAuthRequestFailed, "code " + std::to_string(envelope->code));
  if (!envelope->data) return base::fail(kAuthResponseInvalid, "no payload");
  return std::move(*envelope->data);
}

}  // namespace wendle::services::account
