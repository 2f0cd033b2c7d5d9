// One renewal of a model ticket's lease: POST to the agent API's "/renew" with the login token as
// bearer and {"ticket": ticket}. Only a reply whose "code" is the JSON integer 0 renews, whatever
// its HTTP status.
#pragma once

#include <stop_token>
#include <string_view>

#include "services/maker_api/http_client.hpp"

namespace wendle::services::agent {

enum class RenewalOutcome { renewed, rejected, network_failed };

// "renewed", "rejected" or "network_failed", as the trace writes it.
std::string_view renewal_outcome_text(RenewalOutcome outcome);

// "network_failed" when the request could not be sent (a token holding a control character is
// never sent), got no response or was abandoned through `stop`; "rejected" for a body that cannot
// be read or is not JSON, or any code but 0. Blocks for the request: worker threads only.
RenewalOutcome send_lease_renewal(const maker_api::HttpClient& client, std::string_view url,
                                  std::string_view login_token, std::string_view ticket,
                                  std::stop_token stop = {});

}  // namespace wendle::services::agent
