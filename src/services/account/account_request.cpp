/*
 * Builds the account's URLs and sends its GET requests, turning transport failures into the
 * account's error codes. A caller gets its URL from account_url and hands it to
 * send_account_request; judging the reply's status and envelope is left to the caller.
 */
#include "services/account/account_request.hpp"

#include "services/maker_api/api_url.hpp"

namespace wendle::services::account {

using maker_api::HttpOutcome;

base::Result<std::string> account_url(const AccountApi& api, std::string_view path) {
  auto url = maker_api::join_api_url(api.base_url, path);
  if (!url) return base::fail(kAuthConfigurationInvalid, url.error().code);
  return url;
}

base::Result<maker_api::HttpReply> send_account_request(const AccountApi& api, std::string url,
                                                        std::optional<std::string_view> token) {
  maker_api::HttpRequest request{.url = std::move(url),
                                 .headers = {{"bundle", std::string(kAccountBundle)}}};
  if (token) request.headers.push_back({"Authorization", std::string(*token)});
  auto reply = api.client.send(request);
  switch (reply.outcome) {
    case HttpOutcome::not_sent:
    case HttpOutcome::no_response:
      return base::fail(kAuthNetworkFailed, std::move(reply.detail));
    case HttpOutcome::body_failed:
      return base::fail(kAuthResponseInvalid, std::move(reply.detail));
    // A refusing status passes as a reply here, so that a caller can tell a 404 from other
    // statuses.
    case HttpOutcome::status_only:
    case HttpOutcome::complete:
      break;
  }
  return reply;
}

}  // namespace wendle::services::account
